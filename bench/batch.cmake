# SPDX-License-Identifier: GPL-2.0-or-later
# The batch window's thumbnails of a folder of photographs, against decoding the same files
# whole on one thread.
add_executable(thumbnail_bench ${CMAKE_CURRENT_LIST_DIR}/batch/ThumbnailBench.cpp)
target_link_libraries(thumbnail_bench PRIVATE lumivel_app benchmark::benchmark)
target_compile_definitions(thumbnail_bench PRIVATE LUMIVEL_SAMPLES_DIR="${LUMIVEL_SAMPLES_DIR}")
