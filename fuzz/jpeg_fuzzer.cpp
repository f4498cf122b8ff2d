// SPDX-License-Identifier: GPL-2.0-or-later
// The JPEG reader on arbitrary bytes: headers, pixels, and for small pictures an encoding of
// the pixels read back again. Only the invalid-picture error may come out.
#include <cstddef>
#include <cstdint>

#include "graphics/JpegImage.h"
#include "graphics/JpegReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        std::unique_ptr<TGraphic> graphic = ReadJpegPicture(data, size, kFuzzLimits);
        auto& jpeg = dynamic_cast<TJPEGImage&>(*graphic);
        TBitmap pixels = jpeg.Bitmap();
        if (pixels.Width() * pixels.Height() <= 128 * 128) {
            TJPEGImage copy;
            copy.Assign(pixels);
            copy.SetCompressionQuality(static_cast<int>(size % 101));
            copy.SetGrayscale(size % 2 == 1);
            const std::vector<std::uint8_t>& bytes = copy.Data();
            ReadJpegPicture(bytes.data(), bytes.size(), kFuzzLimits);
        }
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
