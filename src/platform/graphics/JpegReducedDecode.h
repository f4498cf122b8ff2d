// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include <QImage>

// A JPEG picture decoded at a reduced size, for previews far smaller than the picture:
// libjpeg-turbo's scaled decoding leaves out most of the work of a full decode.
struct TReducedJpeg {
    QImage Pixels; // upright, reduced; Format_BGR888, or 8-bit grey for grey pictures
    int Width = 0; // the whole picture's upright size, as TJPEGImage shows it
    int Height = 0;
    int Reduction = 1; // 1, 2, 4 or 8: each side divided by it, rounded up
    // The pixels come from the preview the file's EXIF block carries (Reduction is then that
    // of the preview's decoding).
    bool FromPreview = false;
};

// Decodes at the strongest reduction of 1/2, 1/4 and 1/8 whose long side still keeps at
// least minLongSide pixels (at full size when none does). EXIF orientation is applied.
// Where the file's EXIF block carries a JPEG preview whose long side has at least
// minLongSide pixels and whose shape is the picture's within 2 % (width over height), the
// preview is decoded instead, far less work than even an eighth of a photograph; a preview
// that cannot be decoded is passed over. Throws EInvalidGraphic as DecodeJpeg does.
TReducedJpeg DecodeJpegReduced(const std::uint8_t* data, std::size_t size, int minLongSide);
