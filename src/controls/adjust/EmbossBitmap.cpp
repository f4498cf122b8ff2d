// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/EmbossBitmap.h"

#include <cstdint>
#include <vector>

namespace {

// (a + 255 − b) div 2 is the floor average of a and 255 − b = ~b, done in bytes.
inline std::uint8_t Embossed(std::uint8_t a, std::uint8_t b) {
    // Gives a bitmap a relief look by averaging each byte with the inverse of one from a
    // neighbouring row. Rows are handled from the top down, so each row is compared with a lower
    // one that is still unchanged.
    std::uint8_t nb = static_cast<std::uint8_t>(~b);
    // With a = 100 and b = 40, nb is 215 and the result is 68 + 89 = 157, the floor of 315 / 2,
    // without needing a wider type.
    return static_cast<std::uint8_t>((a & nb) + ((a ^ nb) >> 1));
}

void EmbossRow(std::uint8_t* __restrict row, const std::uint8_t* __restrict below, int width) {
    // At width 10, shifted is 21: bytes 0 to 20 read 9 further on, up to byte 29, the last of the
    // row.
    const int shifted = width >= 3 ? 3 * (width - 3) : 0;
    const int bytes = 3 * width;
    for (int i = 0; i < shifted; ++i)
        row[i] = Embossed(row[i], below[i + 9]);
    for (int i = shifted; i < bytes; ++i)
        row[i] = Embossed(row[i], below[i]);
}

} // namespace

void EmbossBitmap(TBitmap& bitmap) {
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    const int width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0) return;
    std::uint8_t* pixels = bitmap.ScanLine(0);
    const std::ptrdiff_t stride = bitmap.BytesPerLine();
    auto row = [&](int y) { return pixels + y * stride; };
    for (int y = 0; y + 1 < height; ++y)
        EmbossRow(row(y), row(y + 1), width);
    if (height >= 2) {
        EmbossRow(row(height - 1), row(height - 2), width);
    } else {
        // EmbossRow's __restrict pointers must not overlap, so a single row needs a separate copy
        // to compare with.
        std::vector<std::uint8_t> copy(row(0), row(0) + 3 * width);
        EmbossRow(row(0), copy.data(), width);
    }
}
