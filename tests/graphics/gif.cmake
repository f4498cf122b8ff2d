# SPDX-License-Identifier: GPL-2.0-or-later
# The GIF reader on pictures built byte by byte in the tests, against ImageMagick's reading.
lumivel_add_gtest(graphics_gif_tests
    SOURCES ReferenceDecoder.h ReferenceDecoder.cpp GifFixturesTest.cpp
    LIBS lumivel_graphics)
