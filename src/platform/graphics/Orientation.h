// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include <QImage>

// Orientation values as EXIF and TIFF write them: 1 is upright, 2 mirrored left to right,
// 3 turned half round, 4 mirrored top to bottom, 5 transposed, 6 to be turned a quarter
// clockwise, 7 transversed, 8 to be turned a quarter anticlockwise. Anything else counts as 1.

// Whether showing a picture of that orientation upright swaps its width and height.
inline bool OrientationSwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

// The orientation of a picture of that orientation shown turned by quarterTurns more
// quarters clockwise (negative: anticlockwise), so that one turn undoes both at once.
int TurnedOrientation(int orientation, int quarterTurns);

// The stored image turned upright; the pixel format and palette are kept.
QImage ApplyOrientation(const QImage& stored, int orientation);

// The orientation tag of an EXIF block (the APP1 payload starting with "Exif\0\0"), or 1
// when it has none or cannot be read. Reads nothing outside [data, data + size).
int ExifOrientation(const std::uint8_t* data, std::size_t size);

// The image turned by that many quarters clockwise (negative ones anticlockwise, any number:
// only the count modulo 4 matters); the pixel format and palette are kept.
QImage TurnedByQuarters(const QImage& image, int quarterTurns);
