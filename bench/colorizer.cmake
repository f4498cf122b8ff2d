# SPDX-License-Identifier: GPL-2.0-or-later
# A slider move on a large photo: the adjustment pass and the repaint of the pane.
add_executable(colorizer_bench ${CMAKE_CURRENT_LIST_DIR}/colorizer/SliderRepaintBench.cpp)
target_link_libraries(colorizer_bench PRIVATE lumivel_colorizer benchmark::benchmark)
