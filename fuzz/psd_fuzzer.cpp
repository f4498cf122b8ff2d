// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the Photoshop reader: it must return a picture or fail with the
// invalid-picture error, never crash, hang or run out of memory.
#include <cstddef>
#include <cstdint>

#include "graphics/PsdReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto graphic = ReadPsdPicture(data, size, kFuzzLimits);
        if (graphic->Width() <= 0 || graphic->Height() <= 0) __builtin_trap();
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
