# SPDX-License-Identifier: GPL-2.0-or-later
# The JPEG picture type and codec, and the JPEG, PNG, GIF and TIFF readers, each through the
# library made for its format.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(TIFF REQUIRED)
target_sources(lumivel_graphics PRIVATE
    ReaderLimits.h
    Orientation.h Orientation.cpp
    JpegCodec.h JpegCodec.cpp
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
if(LUMIVEL_FUZZ)
    # Keeps hostile headers within the fuzzer's memory limit.
    target_compile_definitions(lumivel_graphics PRIVATE LUMIVEL_READER_MAX_PIXELS=16000000LL)
endif()
