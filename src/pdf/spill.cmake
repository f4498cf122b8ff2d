# SPDX-License-Identifier: GPL-2.0-or-later
# Large stream data kept on disk until the document is written.
target_sources(lumivel_pdf PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PdfSpill.h ${CMAKE_CURRENT_LIST_DIR}/PdfSpill.cpp
)
