# SPDX-License-Identifier: GPL-2.0-or-later
# The metafile graphic: playback of metafiles written in the tests, and the shared samples
# against independent converters' renderings (emf2svg-conv, rsvg-convert, ImageMagick with
# libwmf), kept as reference pictures.
lumivel_add_gtest(graphics_metafile_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReferenceDecoder.h ${CMAKE_CURRENT_LIST_DIR}/ReferenceDecoder.cpp
            ${CMAKE_CURRENT_LIST_DIR}/MetafileTestSupport.h ${CMAKE_CURRENT_LIST_DIR}/MetafileTestSupport.cpp
            ${CMAKE_CURRENT_LIST_DIR}/MetafilePlaybackTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MetafileSamplesTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/MetafileFidelityTest.cpp ${CMAKE_CURRENT_LIST_DIR}/MetafileTextTest.cpp
    LIBS lumivel_graphics Qt6::Gui)
