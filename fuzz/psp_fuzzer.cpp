// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the Paint Shop Pro reader: it must return a picture or fail with the
// invalid-picture error, never crash, hang or run out of memory.
#include <cstddef>
#include <cstdint>

#include "graphics/PspReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto graphic = ReadPspPicture(data, size, kFuzzLimits);
        if (graphic->Width() <= 0 || graphic->Height() <= 0) __builtin_trap();
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
