# SPDX-License-Identifier: GPL-2.0-or-later
# The JPEG picture type and the JPEG, PNG, GIF and TIFF readers, against the shared samples
# (ImageMagick's and GraphicsMagick's readings kept as reference pictures) and hand-made files.
find_package(JPEG REQUIRED)
lumivel_add_gtest(graphics_codec_tests
    SOURCES ReferenceDecoder.h ReferenceDecoder.cpp CodecSamplesTest.cpp CodecLimitsTest.cpp JpegImageTest.cpp
    LIBS lumivel_graphics JPEG::JPEG)
