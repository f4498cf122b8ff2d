# SPDX-License-Identifier: GPL-2.0-or-later
# A report of 50 pages of 12-megapixel JPEG pictures, against writing the same JPEG bytes.
add_executable(report_bench ${CMAKE_CURRENT_LIST_DIR}/report/ReportBench.cpp)
target_link_libraries(report_bench PRIVATE lumivel_report benchmark::benchmark)
target_compile_definitions(report_bench PRIVATE LUMIVEL_SAMPLES_DIR="${LUMIVEL_SAMPLES_DIR}")
