# SPDX-License-Identifier: GPL-2.0-or-later
# The TIFF reader on pictures of every sample layout written by the tests with libtiff,
# against the values written and ImageMagick's reading.
find_package(TIFF REQUIRED)
lumivel_add_gtest(graphics_tiff_tests
    SOURCES ReferenceDecoder.h ReferenceDecoder.cpp TiffLayoutsTest.cpp
    LIBS lumivel_graphics TIFF::TIFF)
