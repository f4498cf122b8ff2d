// SPDX-License-Identifier: GPL-2.0-or-later
// The TGA reader on arbitrary bytes, then the conversion to 24 bits every loaded picture
// goes through. Only the invalid-picture error may come out.
#include <cstddef>
#include <cstdint>

#include "graphics/TgaReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        std::unique_ptr<TBitmap> bitmap = DecodeTga(data, size, kFuzzLimits);
        bitmap->SetPixelFormat(TPixelFormat::pf24bit);
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
