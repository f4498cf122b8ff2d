# SPDX-License-Identifier: GPL-2.0-or-later
# Decoding and encoding a large photograph through TJPEGImage against libjpeg-turbo alone.
find_package(JPEG REQUIRED)
add_executable(jpeg_bench ${CMAKE_CURRENT_LIST_DIR}/jpeg/JpegBench.cpp)
target_link_libraries(jpeg_bench PRIVATE lumivel_graphics JPEG::JPEG benchmark::benchmark)
target_compile_definitions(jpeg_bench PRIVATE LUMIVEL_SAMPLES_DIR="${LUMIVEL_SAMPLES_DIR}")
