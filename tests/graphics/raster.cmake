# SPDX-License-Identifier: GPL-2.0-or-later
# The BMP, Targa and PCX readers against the shared samples and hand-made fixtures;
# reference pixels are ImageMagick's (and GraphicsMagick's) readings, kept as pictures.
lumivel_add_gtest(graphics_raster_tests
    SOURCES ReferenceDecoder.h ReferenceDecoder.cpp FixtureBytes.h RasterSamplesTest.cpp RasterFixturesTest.cpp
    LIBS lumivel_graphics)
