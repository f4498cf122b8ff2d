# SPDX-License-Identifier: GPL-2.0-or-later
# The picture-to-image converters: a small target of their own, so that the object model
# and the writer stay free of Qt.
add_library(lumivel_pdf_images STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PdfImages.h ${CMAKE_CURRENT_LIST_DIR}/PdfImages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PdfJpegImage.h ${CMAKE_CURRENT_LIST_DIR}/PdfJpegImage.cpp
)
target_link_libraries(lumivel_pdf_images PUBLIC lumivel_pdf lumivel_graphics)
