# SPDX-License-Identifier: GPL-2.0-or-later
# The picture-to-image converters, byte for byte.
lumivel_add_gtest(pdf_images_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PdfImagesTest.cpp
    LIBS lumivel_pdf_images)
