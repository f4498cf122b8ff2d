# SPDX-License-Identifier: GPL-2.0-or-later
# Standard fonts, outlines, and whole documents checked by real PDF readers.
lumivel_add_gtest(pdf_fonts_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PdfFontsTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PdfOutlinesTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PdfReadersTest.cpp
    LIBS lumivel_pdf)
