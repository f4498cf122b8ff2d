# SPDX-License-Identifier: GPL-2.0-or-later
# The standard Type 1 fonts and their generated width tables (tools/gen_pdf_font_widths.py).
target_sources(lumivel_pdf PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PdfFonts.h ${CMAKE_CURRENT_LIST_DIR}/PdfFonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PdfFontWidths.h ${CMAKE_CURRENT_LIST_DIR}/PdfFontWidths.cpp
)
