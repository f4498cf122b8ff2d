// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/TiffPixels.h"

#include <algorithm>
#include <cmath>

#include "graphics/TiffSamples.h"

namespace tiffread {
namespace {

// Turns unpacked TIFF samples into the pixels of a QImage. The colour model fixes the image format
// once, in the TPixelWriter constructor, and Write then branches on that format for each run of
// pixels. Indexed formats store the first sample directly and leave colour to the table built in
// the constructor; the others compute a colour per pixel, mostly through Colour. RawChannels and
// WideSamples tell the supplier of the samples which scale Colour and Write expect, so they must
// stay in step with both.
bool Indexed(const TColourModel& m) {
    return m.Alpha < 0 &&
           ((m.Kind == TColourKind::Palette && m.Bits <= 8) || m.Kind == TColourKind::Grey);
}

// Grey levels as stored serve as palette indexes.
bool StoredGrey(const TColourModel& m) {
    return m.Kind == TColourKind::Grey && m.Alpha < 0 && m.Unsigned && m.Bits <= 8;
}

QImage::Format FormatOf(const TColourModel& m) {
    // Grey without alpha is always indexed. One-bit grey that is not stored as is arrives scaled
    // to 8 bits and therefore needs Indexed8 rather than Mono.
    if (Indexed(m))
        return m.Bits == 1 && (m.Kind == TColourKind::Palette || StoredGrey(m))
                   ? QImage::Format_Mono
                   : QImage::Format_Indexed8;
    // This also takes palettes of more than 8 bits, whose indexes do not fit in a byte.
    if (m.Alpha < 0) return QImage::Format_BGR888;
    // A palette's colours cannot have been multiplied by each pixel's alpha.
    return m.Associated && m.Kind != TColourKind::Palette ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_ARGB32;
}

std::uint8_t Byte(int v) {
    return std::uint8_t(std::clamp(v, 0, 255));
}

} // namespace

// Only a pixel's first sample is ever raw; an alpha sample beside a palette index is still scaled.
std::uint32_t RawChannels(const TColourModel& m) {
    return m.Kind == TColourKind::Palette || StoredGrey(m) ? 1 : 0;
}

bool WideSamples(const TColourModel& m) {
    return m.Kind == TColourKind::Cmyk;
}

// Goes from L*a*b* to XYZ relative to the white point, then by matrix to linear RGB, then through
// the sRGB curve. For l8 = 255 and a = b = 0, all three f values are 1 and the result is white.
QRgb LabToRgb(int l8, int a, int b) {
    auto inverse = [](double t) {
        return t * t * t > 216.0 / 24389 ? t * t * t : (116 * t - 16) / (24389.0 / 27);
    };
    auto encode = [](double v) {
        v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        // Many Lab colours lie outside sRGB, so results below 0 or above 255 are clamped.
        return int(std::clamp(std::lround(v * 255), 0L, 255L));
    };
    const double l = l8 * 100.0 / 255;
    const double fy = (l + 16) / 116, fx = fy + a / 500.0, fz = fy - b / 200.0;
    const double x = 0.950456 * inverse(fx), y = inverse(fy), z = 1.088754 * inverse(fz);
    return qRgb(encode(3.2404542 * x - 1.5371385 * y - 0.4985314 * z),
                encode(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z),
                encode(0.0556434 * x - 0.2040259 * y + 1.0572252 * z));
}

TPixelWriter::TPixelWriter(const TColourModel& model, int width, int height)
    : FModel(model), FImage(width, height, FormatOf(model)) {
    // Callers have to test Image() for null before relying on the writer.
    if (FImage.isNull()) return;
    if (Indexed(model)) {
        QList<QRgb> table = model.Palette;
        if (model.Kind == TColourKind::Grey) {
            // Stored 4-bit grey gets 16 entries; scaled grey gets 256, one for each byte value.
            const int bits = StoredGrey(model) ? model.Bits : 8, count = 1 << bits;
            table.resize(count);
            for (int i = 0; i < count; ++i) {
                int v = int(ScaleSample(std::uint64_t(i), bits));
                // Inversion lives in the table, so Write stores indexes unchanged.
                if (model.MinIsWhite) v = 255 - v;
                table[i] = qRgb(v, v, v);
            }
        }
        FImage.setColorTable(table);
        FImage.fill(0);
    } else {
        FImage.fill(Qt::white);
    }
}

QRgb TPixelWriter::Colour(const std::uint16_t* v) const {
    switch (FModel.Kind) {
    case TColourKind::Grey: {
        const int g = FModel.MinIsWhite ? 255 - v[0] : v[0];
        return qRgb(g, g, g);
    }
    case TColourKind::Palette:
        return v[0] < FModel.Palette.size() ? FModel.Palette[v[0]] : qRgb(0, 0, 0);
    case TColourKind::Rgb:
        return qRgb(v[0], v[1], v[2]);
    case TColourKind::Cmyk: { // 16-bit inks
        // The share of light that black ink lets through; it scales the other three inks.
        const std::uint64_t k = 65535 - v[3];
        constexpr std::uint64_t kFull = 65535ULL * 65535;
        auto ink = [k](std::uint64_t c) {
            // Adding half the divisor rounds to nearest. The product exceeds 32 bits, hence the
            // 64-bit operands.
            return int((2 * (65535 - c) * k * 255 + kFull) / (2 * kFull));
        };
        return qRgb(ink(v[0]), ink(v[1]), ink(v[2]));
    }
    case TColourKind::Lab:
        return LabToRgb(v[0], int(v[1]) - 128, int(v[2]) - 128);
    }
    return 0;
}

void TPixelWriter::Write(std::uint32_t y, std::uint32_t x0, std::uint32_t count,
                         const std::uint16_t* v) {
    // A run may reach past the picture, as tiles at its edges do. Testing x0 first keeps the
    // subtraction below from wrapping: 16 pixels at x0 = 90 in a width of 100 become 10.
    if (y >= std::uint32_t(FImage.height()) || x0 >= std::uint32_t(FImage.width())) return;
    count = std::min(count, std::uint32_t(FImage.width()) - x0);
    std::uint8_t* line = FImage.scanLine(int(y));
    const std::size_t spp = std::size_t(FModel.Samples);
    switch (FImage.format()) {
    case QImage::Format_Mono:
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t x = x0 + i;
            // The leftmost pixel is the high bit: x = 10 is bit 0x20 of byte 1. The bit is set or
            // cleared alone because its neighbours may belong to another run.
            const std::uint8_t bit = std::uint8_t(0x80 >> (x % 8));
            if (v[i * spp] & 1)
                line[x / 8] |= bit;
            else
                line[x / 8] &= std::uint8_t(~bit);
        }
        break;
    case QImage::Format_Indexed8:
        for (std::uint32_t i = 0; i < count; ++i)
            line[x0 + i] = std::uint8_t(v[i * spp]);
        break;
    case QImage::Format_BGR888:
        // Plain RGB skips Colour and only reverses the channels into blue, green, red.
        if (FModel.Kind == TColourKind::Rgb) {
            std::uint8_t* p = line + 3 * std::size_t(x0);
            for (std::uint32_t i = 0; i < count; ++i, p += 3, v += spp) {
                p[0] = std::uint8_t(v[2]);
                p[1] = std::uint8_t(v[1]);
                p[2] = std::uint8_t(v[0]);
            }
            break;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const QRgb c = Colour(v + i * spp);
            std::uint8_t* p = line + 3 * std::size_t(x0 + i);
            p[0] = std::uint8_t(qBlue(c));
            p[1] = std::uint8_t(qGreen(c));
            p[2] = std::uint8_t(qRed(c));
        }
        break;
    default: { // ARGB32, plain or premultiplied
        auto* out = reinterpret_cast<QRgb*>(line) + x0;
        const bool premultiplied = FImage.format() == QImage::Format_ARGB32_Premultiplied;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint16_t* p = v + i * spp;
            const QRgb c = Colour(p);
            const int a = Byte(p[FModel.Alpha]);
            // Premultiplied pixels must not have a channel above their alpha, so red 120 at alpha
            // 100 is stored as 100.
            if (premultiplied)
                out[i] =
                    qRgba(std::min(qRed(c), a), std::min(qGreen(c), a), std::min(qBlue(c), a), a);
            else
                out[i] = qRgba(qRed(c), qGreen(c), qBlue(c), a);
        }
        break;
    }
    }
}

} // namespace tiffread
