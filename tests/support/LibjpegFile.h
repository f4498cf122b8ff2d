// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// JPEG data made with libjpeg directly, for kinds of file our encoder never writes: CMYK
// (with or without Adobe's marker), progressive and arithmetic-coded files. Pixels are given
// as whole rows of samples; quality 95.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// Encodes the samples with libjpeg, handing over one row per call, and copies the finished data
// out of the buffer the library allocated. The settings build on one another, so their order
// matters: jpeg_set_defaults needs the input colour space and overwrites whatever was set before
// it, and the progressive script depends on the colour space chosen.
inline std::vector<std::uint8_t> LibjpegEncode(int width, int height, int components,
                                               J_COLOR_SPACE space,
                                               const std::vector<std::uint8_t>& samples,
                                               bool adobeMarker, bool progressive,
                                               bool arithmetic = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (space == JCS_CMYK) jpeg_set_colorspace(&info, JCS_CMYK);
    // Comes after jpeg_set_colorspace, which switches the marker on by itself for CMYK.
    info.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    if (progressive) jpeg_simple_progression(&info);
    info.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // With width 4 and 4 components, row 2 starts at sample 2 * 4 * 4 = 32.
        JSAMPROW row = const_cast<JSAMPROW>(
            &samples[std::size_t(info.next_scanline) * static_cast<std::size_t>(width) *
                     static_cast<std::size_t>(components)]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    // jpeg_mem_dest allocated this with malloc, and jpeg_destroy_compress does not free it.
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return out;
}
