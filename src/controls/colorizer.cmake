# SPDX-License-Identifier: GPL-2.0-or-later
# The adjustable picture control: the fitted view painting the adjusted copy of its source.
add_library(lumivel_colorizer STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ImageColorizer.h ${CMAKE_CURRENT_LIST_DIR}/ImageColorizer.cpp
)
target_link_libraries(lumivel_colorizer PUBLIC lumivel_widgets lumivel_adjust Qt6::Widgets)
list(APPEND LUMIVEL_CONTROLS_PARTS lumivel_colorizer)
