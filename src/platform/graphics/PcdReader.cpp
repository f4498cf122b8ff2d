// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/PcdReader.h"

#include <array>
#include <cmath>
#include <cstring>

#include "graphics/Bitmap.h"
#include "graphics/ByteReader.h"

namespace {

constexpr const char* kName = "Photo CD";

constexpr int kBaseWidth = 768;
constexpr int kBaseHeight = 512;
constexpr std::size_t kSignatureOffset = 0x800;
constexpr std::size_t kRotationOffset = 0xE02;
constexpr std::size_t kBaseOffset = 0x30000; // sector 96
// Each pair of rows: two rows of luma, then a half-width row of each chroma component.
constexpr std::size_t kPairBytes = kBaseWidth * 3;
constexpr std::size_t kBaseBytes = kPairBytes * (kBaseHeight / 2);

// PhotoYCC to RGB: luma and the two chroma differences scaled back to their coded ranges,
// then the whole range up to 346 (brighter than reference white) mapped onto 0..255.
void YccToRgb(double y, double c1, double c2, std::uint8_t* rgb) {
    double L = 1.3584 * y;
    double b = 2.2179 * (c1 - 156);
    double r = 1.8215 * (c2 - 137);
    double v[3] = {L + r, L - 0.194 * b - 0.509 * r, L + b};
    for (int i = 0; i < 3; ++i) {
        double s = v[i] * 255 / 346;
        rgb[i] = s <= 0 ? 0 : s >= 255 ? 255 : static_cast<std::uint8_t>(std::lround(s));
    }
}

} // namespace

std::unique_ptr<TGraphic> ReadPcdPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits) {
    if (size < kBaseOffset + kBaseBytes || std::memcmp(data + kSignatureOffset, "PCD_IPI", 7) != 0)
        FailPicture(kName, size < kBaseOffset + kBaseBytes ? "tronqué"
                                                           : "ce n'est pas un fichier Photo CD");
    const std::uint8_t* base = data + kBaseOffset;
    // Quarter turns counter-clockwise that show the scan upright.
    int turns = data[kRotationOffset] & 3;
    bool portrait = turns & 1;
    QImage image =
        NewImage(portrait ? kBaseHeight : kBaseWidth, portrait ? kBaseWidth : kBaseHeight,
                 QImage::Format_BGR888, limits, kName);

    constexpr int cw = kBaseWidth / 2, ch = kBaseHeight / 2;
    auto chroma = [&](int which, int cx, int cy) {
        cx = cx < cw ? cx : cw - 1;
        cy = cy < ch ? cy : ch - 1;
        return base[cy * kPairBytes + 2 * kBaseWidth + which * cw + cx];
    };
    for (int y = 0; y < kBaseHeight; ++y) {
        const std::uint8_t* luma = base + (y / 2) * kPairBytes + (y % 2) * kBaseWidth;
        int cy = y / 2, oy = y & 1;
        for (int x = 0; x < kBaseWidth; ++x) {
            // Chroma samples sit on the even rows and columns; between them they are
            // interpolated.
            int cx = x / 2, ox = x & 1;
            double c[2];
            for (int k = 0; k < 2; ++k)
                c[k] =
                    (chroma(k, cx, cy) * (2 - ox) * (2 - oy) +
                     chroma(k, cx + 1, cy) * ox * (2 - oy) + chroma(k, cx, cy + 1) * (2 - ox) * oy +
                     chroma(k, cx + 1, cy + 1) * ox * oy) /
                    4.0;
            std::uint8_t rgb[3];
            YccToRgb(luma[x], c[0], c[1], rgb);
            int dx = x, dy = y;
            switch (turns) {
            case 1:
                dx = y;
                dy = kBaseWidth - 1 - x;
                break;
            case 2:
                dx = kBaseWidth - 1 - x;
                dy = kBaseHeight - 1 - y;
                break;
            case 3:
                dx = kBaseHeight - 1 - y;
                dy = x;
                break;
            }
            std::uint8_t* dst = image.scanLine(dy) + 3 * dx;
            dst[0] = rgb[2];
            dst[1] = rgb[1];
            dst[2] = rgb[0];
        }
    }
    return std::make_unique<TBitmap>(image);
}
