# SPDX-License-Identifier: GPL-2.0-or-later
find_package(ZLIB REQUIRED)
lumivel_add_gtest(graphics_layered_tests
    SOURCES FixtureBytes.h LayeredSupport.h LayeredSupport.cpp ReferenceDecoder.h ReferenceDecoder.cpp PsdReaderTest.cpp PspReaderTest.cpp PcdReaderTest.cpp
        LayeredFormatsTest.cpp
    LIBS lumivel_graphics ZLIB::ZLIB)
