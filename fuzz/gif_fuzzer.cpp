// SPDX-License-Identifier: GPL-2.0-or-later
// The GIF reader on arbitrary bytes, then the conversion to 24 bits every loaded picture
// goes through. Only the invalid-picture error may come out.
#include <cstddef>
#include <cstdint>

#include "graphics/Bitmap.h"
#include "graphics/GifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        std::unique_ptr<TGraphic> graphic = ReadGifPicture(data, size, kFuzzLimits);
        dynamic_cast<TBitmap&>(*graphic).SetPixelFormat(TPixelFormat::pf24bit);
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
