# SPDX-License-Identifier: GPL-2.0-or-later
# Decoders of our own for the small raster formats: Windows/OS/2 bitmaps, Targa and PCX.
target_sources(lumivel_graphics PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RasterDecoding.h ${CMAKE_CURRENT_LIST_DIR}/RasterDecoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BmpReader.h ${CMAKE_CURRENT_LIST_DIR}/BmpReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TgaReader.h ${CMAKE_CURRENT_LIST_DIR}/TgaReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PcxReader.h ${CMAKE_CURRENT_LIST_DIR}/PcxReader.cpp
)
