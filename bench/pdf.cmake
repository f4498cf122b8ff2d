# SPDX-License-Identifier: GPL-2.0-or-later
# Writing a document of large image streams, against memcpy of the same bytes.
add_executable(pdf_save_bench ${CMAKE_CURRENT_LIST_DIR}/PdfSaveBench.cpp)
target_link_libraries(pdf_save_bench PRIVATE lumivel_pdf benchmark::benchmark)
