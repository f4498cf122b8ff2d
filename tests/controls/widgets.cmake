# SPDX-License-Identifier: GPL-2.0-or-later
# The picture viewer, the labelled slider and the caption hider.
lumivel_add_gtest(widgets_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/widgets/PaintRectTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/widgets/BoxReduceTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/widgets/ImageAdapterTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/widgets/ExTrackBarTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/widgets/TitleBarTest.cpp
    LIBS lumivel_widgets lumivel_test_support Qt6::Test
    THREADS "BoxReduceBgr.*")

# Not a test: the window that tools/widgets-screenshot.sh photographs under Xvfb.
add_executable(widgets_showcase ${CMAKE_CURRENT_LIST_DIR}/widgets/WidgetsShowcase.cpp)
target_link_libraries(widgets_showcase PRIVATE lumivel_widgets lumivel_help)
add_dependencies(widgets_showcase lumivel_help_file)
