// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Pixels of a TIFF picture made from its unpacked samples: grey, palette, RGB, CMYK and
// L*a*b*, each with or without an alpha channel.

#include <cstdint>

#include <QImage>
#include <QList>
#include <QRgb>

namespace tiffread {

enum class TColourKind { Grey, Palette, Rgb, Cmyk, Lab };

struct TColourModel {
    TColourKind Kind = TColourKind::Grey;
    int Samples = 1; // per pixel, extra samples included
    int Bits = 8;
    int Alpha = -1;          // the channel of the alpha samples; -1 without
    bool Associated = false; // colours already multiplied by alpha
    bool MinIsWhite = false; // grey: 0 is white
    bool Unsigned = true;    // integer samples without sign
    QList<QRgb> Palette;     // palette pictures: an entry for every index
};

// Channels of the samples handed over as stored rather than scaled to 8 bits: palette
// indexes, and unsigned grey of up to 8 bits without alpha (which keeps a palette of its
// levels).
std::uint32_t RawChannels(const TColourModel& model);
// Whether the colours are computed from samples scaled to 16 bits (CMYK).
bool WideSamples(const TColourModel& model);

// Writes the pixels of one row run into an image of the kind NewImage makes.
class TPixelWriter {
public:
    // The image the model's pixels go into, all white (palette pictures: index 0);
    // a null image when memory is short.
    TPixelWriter(const TColourModel& model, int width, int height);

    QImage& Image() { return FImage; }
    bool HasAlpha() const { return FModel.Alpha >= 0; }
    void Write(std::uint32_t y, std::uint32_t x0, std::uint32_t count, const std::uint16_t* values);

private:
    QRgb Colour(const std::uint16_t* v) const;

    TColourModel FModel;
    QImage FImage;
};

// 8-bit CIE L*a*b* (L* as 0..255, a* and b* from -128) to sRGB with the D65 white point.
QRgb LabToRgb(int l, int a, int b);

} // namespace tiffread
