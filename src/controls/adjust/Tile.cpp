// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/Tile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Works out tile sizes, shrinks a picture by interpolation and repeats the small copy over another
// picture. TileBitmap has ShrinkBitmap make one tile, after which it only copies bytes. TileLayout
// is pure arithmetic that TileBitmap does not call, so the tile size is the caller's to pass.
TTileLayout TileLayout(int width, int height, int count) {
    TTileLayout layout;
    if (count <= 0) return layout;
    layout.Count = count;
    layout.TileHeight = std::max(10, height / count);
    layout.TileWidth = std::max(10, width / count);
    // An 85 × 60 picture with count 20 gives 4 and 3, both raised to 10, so Count becomes 85 / 10
    // = 8.
    if (layout.TileWidth == 10 && layout.TileHeight == 10)
        layout.Count = std::max(width, height) / 10;
    return layout;
}

void ShrinkBitmap(const TBitmap& source, TBitmap& dest, int width, int height) {
    // dest is replaced before source is read, so the two must be different objects.
    dest = TBitmap(std::max(width, 0), std::max(height, 0), TPixelFormat::pf24bit);
    const int sw = source.Width(), sh = source.Height();
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return;
    TBitmap converted;
    const TBitmap* src = &source;
    // The conversion works on a copy because source is const and keeps its own format.
    if (source.PixelFormat() != TPixelFormat::pf24bit) {
        converted = source;
        converted.SetPixelFormat(TPixelFormat::pf24bit);
        src = &converted;
    }
    const std::uint8_t* in = src->ScanLine(0);
    const std::ptrdiff_t inStride = src->BytesPerLine();
    std::uint8_t* out = dest.ScanLine(0);
    const std::ptrdiff_t outStride = dest.BytesPerLine();

    // 64-bit: (S − 1) × 32768 passes 2^31 on wide pictures.
    const std::int64_t xs = (static_cast<std::int64_t>(sw) - 1) * 32768 / width;
    const std::int64_t ys = (static_cast<std::int64_t>(sh) - 1) * 32768 / height;
    struct TColumn {
        int C0, C1;
        std::int64_t Fx;
    };
    // Column positions do not depend on y, so they are worked out once. C0 and C1 are byte
    // offsets, already multiplied by 3.
    std::vector<TColumn> columns(width);
    for (int x = 0; x < width; ++x) {
        const std::int64_t sx = x * xs;
        // The steps are rounded down and x stays below width, so for sw > 1 c0 is at most sw − 2
        // and c0 + 1 is still inside the row. Rows follow the same rule.
        const int c0 = static_cast<int>(sx / 32768);
        columns[x] = {3 * c0, 3 * (sw == 1 ? c0 : c0 + 1), sx % 32768};
    }
    for (int y = 0; y < height; ++y) {
        const std::int64_t sy = y * ys;
        const int r0 = static_cast<int>(sy / 32768);
        const int r1 = sh == 1 ? r0 : r0 + 1;
        const std::int64_t fy = sy % 32768;
        const std::uint8_t* top = in + r0 * inStride;
        const std::uint8_t* bottom = in + r1 * inStride;
        std::uint8_t* d = out + y * outStride;
        for (int x = 0; x < width; ++x) {
            const TColumn& c = columns[x];
            // Only the right-hand weights are divided; the left ones take the remainder, so the
            // sum stays exactly 32768 and a flat colour is unchanged. With Fx = 16384 and fy =
            // 8192 the top weights are 12288 each and the bottom ones 4096 each.
            const std::int64_t wtr = (c.Fx * (32768 - fy)) / 32768;
            const std::int64_t wtl = (32768 - fy) - wtr;
            const std::int64_t wbr = (c.Fx * fy) / 32768;
            const std::int64_t wbl = fy - wbr;
            for (int k = 0; k < 3; ++k)
                d[3 * x + k] =
                    static_cast<std::uint8_t>((top[c.C0 + k] * wtl + top[c.C1 + k] * wtr +
                                               bottom[c.C0 + k] * wbl + bottom[c.C1 + k] * wbr) /
                                              32768);
        }
    }
}

void TileBitmap(TBitmap& picture, const TBitmap& source, int tileWidth, int tileHeight) {
    if (tileWidth <= 0 || tileHeight <= 0) return;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    const int width = picture.Width(), height = picture.Height();
    if (width <= 0 || height <= 0) return;
    TBitmap tile;
    // The tile is finished before any pixel of picture is overwritten.
    ShrinkBitmap(source, tile, tileWidth, tileHeight);
    std::uint8_t* pixels = picture.ScanLine(0);
    const std::ptrdiff_t stride = picture.BytesPerLine();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t tileBytes = static_cast<std::size_t>(tileWidth) * 3;
    // Each row of the tile is laid across the picture once, then copied to every picture
    // row that shows it.
    for (int ty = 0; ty < tileHeight && ty < height; ++ty) {
        std::uint8_t* first = pixels + ty * stride;
        const std::uint8_t* t = tile.ScanLine(ty);
        // The last copy is cut to what is left of the row: width 25 with tiles of 10 copies 30, 30
        // and 15 bytes.
        for (std::size_t at = 0; at < rowBytes; at += tileBytes)
            std::memcpy(first + at, t, std::min(tileBytes, rowBytes - at));
        for (int y = ty + tileHeight; y < height; y += tileHeight)
            std::memcpy(pixels + y * stride, first, rowBytes);
    }
}
