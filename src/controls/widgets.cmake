# SPDX-License-Identifier: GPL-2.0-or-later
# The picture viewer, the labelled slider and the caption hider.
add_library(lumivel_widgets STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PaintRect.h ${CMAKE_CURRENT_LIST_DIR}/PaintRect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BoxReduce.h ${CMAKE_CURRENT_LIST_DIR}/BoxReduce.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScaledPicture.h ${CMAKE_CURRENT_LIST_DIR}/ScaledPicture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FittedPictureView.h ${CMAKE_CURRENT_LIST_DIR}/FittedPictureView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImageAdapter.h ${CMAKE_CURRENT_LIST_DIR}/ImageAdapter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExTrackBar.h ${CMAKE_CURRENT_LIST_DIR}/ExTrackBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TitleBar.h ${CMAKE_CURRENT_LIST_DIR}/TitleBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpContexts.h
)
target_link_libraries(lumivel_widgets PUBLIC lumivel_graphics lumivel_core Qt6::Widgets)
list(APPEND LUMIVEL_CONTROLS_PARTS lumivel_widgets)
