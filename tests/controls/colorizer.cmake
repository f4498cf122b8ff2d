# SPDX-License-Identifier: GPL-2.0-or-later
# The adjustable picture control.
lumivel_add_gtest(colorizer_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/colorizer/ImageColorizerTest.cpp
    LIBS lumivel_colorizer lumivel_test_support Qt6::Test)
