// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Pixel helpers shared by the decoders of our own (BMP, Targa, PCX); their bytes are read
// through TByteReader and their images allocated through NewImage.

#include <cstddef>
#include <cstdint>
#include <string>

#include <QImage>
#include <QRgb>

#include "graphics/Bitmap.h"
#include "graphics/ByteReader.h"
#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

namespace raster {

// Scales an n-bit channel value (0..maxValue) to 0..255, rounding to nearest.
inline std::uint8_t ScaleToByte(std::uint32_t value, std::uint32_t maxValue) {
    if (maxValue == 0) return 0;
    if (maxValue == 255) return static_cast<std::uint8_t>(value);
    return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) * 255 + maxValue / 2) /
                                     maxValue);
}

// A 5-bit channel widened to 8 bits the way the platform widens 5-5-5 pixels.
inline std::uint8_t Widen5(std::uint32_t v) {
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}

// Pads a colour table with opaque black up to count entries (pixels whose index lies
// past the file's palette show black, as on Windows).
void PadColorTable(QList<QRgb>& table, int count);

// The largest pixel index used in an 8-bit image.
int MaxIndex(const QImage& indexed8);

// When an ARGB32 image has no pixel with a non-zero alpha, its alpha is taken as unused
// (writers often leave the byte at 0) and the image becomes opaque RGB32.
void DropAlphaIfAllZero(QImage& image);

} // namespace raster
