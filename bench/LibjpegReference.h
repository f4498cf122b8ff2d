// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the JPEG benchmarks measure against: libjpeg-turbo alone.

#include <cstdlib>

#include <QImage>

#include <jpeglib.h>

// Encodes blue-green-red rows (Format_BGR888) into memory at the quality with the library's
// defaults (baseline, 4:2:0), as the program's own encoder is asked to; returns the size.
inline unsigned long EncodeWithLibjpeg(const QImage& pixels, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(pixels.width());
    info.image_height = static_cast<JDIMENSION>(pixels.height());
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::free(out);
    return size;
}
