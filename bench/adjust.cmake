# SPDX-License-Identifier: GPL-2.0-or-later
# The adjustment pass on 24 megapixels against memcpy of the same bytes, and each filter.
add_executable(adjust_bench ${CMAKE_CURRENT_LIST_DIR}/adjust/AdjustBench.cpp)
target_link_libraries(adjust_bench PRIVATE lumivel_adjust benchmark::benchmark)
