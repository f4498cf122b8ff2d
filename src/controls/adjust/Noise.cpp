// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/adjust/Noise.h"

#include <cstdint>

#include "controls/adjust/PixelRules.h"
#include "core/Random.h"

// Replaces the layer with a new bitmap, then fills it with clamped random bytes; an empty size
// returns before a row is touched.
void FillNoiseLayer(TBitmap& layer, int width, int height, int amplitude, bool mono) {
    layer = TBitmap(width, height, TPixelFormat::pf24bit);
    if (width <= 0 || height <= 0) return;
    std::uint8_t* pixels = layer.ScanLine(0);
    const std::ptrdiff_t stride = layer.BytesPerLine();
    const int offset = amplitude / 2;
    auto draw = [&] { return static_cast<std::uint8_t>(ClampByte(Random(amplitude) - offset)); };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = pixels + y * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            if (mono) {
                p[0] = p[1] = p[2] = draw();
            } else {
                // Locals fix the draw order as red, green, blue although blue comes first in
                // memory. Drawing straight into p[0], p[1], p[2] would swap red and blue for the
                // same generator state.
                const std::uint8_t r = draw();
                const std::uint8_t g = draw();
                p[0] = draw();
                p[1] = g;
                p[2] = r;
            }
        }
    }
}
