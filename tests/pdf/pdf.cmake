# SPDX-License-Identifier: GPL-2.0-or-later
lumivel_add_gtest(pdf_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PdfTypesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PdfDocTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PdfCanvasTest.cpp
    LIBS lumivel_pdf)
