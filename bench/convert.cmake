# SPDX-License-Identifier: GPL-2.0-or-later
# The main window's save as PDF of a 24-megapixel picture, against libjpeg-turbo alone
# encoding the same pixels at quality 80.
find_package(JPEG REQUIRED)
add_executable(convert_bench ${CMAKE_CURRENT_LIST_DIR}/convert/SavePdfBench.cpp)
target_link_libraries(convert_bench PRIVATE lumivel_app JPEG::JPEG benchmark::benchmark)
target_compile_definitions(convert_bench PRIVATE LUMIVEL_SAMPLES_DIR="${LUMIVEL_SAMPLES_DIR}")
