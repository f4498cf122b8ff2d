# SPDX-License-Identifier: GPL-2.0-or-later
# The outline tree and destinations.
target_sources(lumivel_pdf PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PdfOutlines.h ${CMAKE_CURRENT_LIST_DIR}/PdfOutlines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PdfDest.h ${CMAKE_CURRENT_LIST_DIR}/PdfDest.cpp
)
