# SPDX-License-Identifier: GPL-2.0-or-later
# The printable picture item of the print report.
add_library(lumivel_qrimage STATIC
    ${CMAKE_CURRENT_LIST_DIR}/QRImageAdapter.h ${CMAKE_CURRENT_LIST_DIR}/QRImageAdapter.cpp
)
target_link_libraries(lumivel_qrimage PUBLIC lumivel_widgets lumivel_printing lumivel_report
    lumivel_graphics lumivel_core Qt6::Gui)
list(APPEND LUMIVEL_CONTROLS_PARTS lumivel_qrimage)
