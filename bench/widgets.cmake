# SPDX-License-Identifier: GPL-2.0-or-later
# Painting the picture viewer: from its scaled copy against scaling the picture every paint.
add_executable(widgets_bench ${CMAKE_CURRENT_LIST_DIR}/widgets/ViewerPaintBench.cpp)
target_link_libraries(widgets_bench PRIVATE lumivel_widgets benchmark::benchmark)
