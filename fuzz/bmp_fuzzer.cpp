// SPDX-License-Identifier: GPL-2.0-or-later
// The BMP reader on arbitrary bytes, then the conversion to 24 bits every loaded picture
// goes through. Only the invalid-picture error may come out.
#include <cstddef>
#include <cstdint>

#include "graphics/BmpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small limits keep each run fast; the size checks themselves are the same.
    const TDecodeLimits limits{4096, 1 << 22};
    try {
        std::unique_ptr<TBitmap> bitmap = DecodeBmp(data, size, limits);
        bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
