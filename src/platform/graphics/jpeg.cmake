# SPDX-License-Identifier: GPL-2.0-or-later
# The JPEG picture type and codec, and the JPEG, PNG, GIF and TIFF readers, each through the
# library made for its format.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(TIFF REQUIRED)
target_sources(lumivel_graphics PRIVATE
    Orientation.h Orientation.cpp
    JpegCodec.h JpegCodec.cpp
    JpegMarkers.h JpegMarkers.cpp
    JpegReducedDecode.h JpegReducedDecode.cpp
    JpegImage.h JpegImage.cpp
    JpegReader.h JpegReader.cpp
    PngReader.h PngReader.cpp
    GifReader.h GifReader.cpp
    TiffReader.h TiffReader.cpp
    TiffSamples.h TiffSamples.cpp
    TiffPixels.h TiffPixels.cpp
)
target_link_libraries(lumivel_graphics PRIVATE JPEG::JPEG PNG::PNG GIF::GIF TIFF::TIFF)
