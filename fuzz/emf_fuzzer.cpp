// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the enhanced metafile reader and plays what it accepts: it must
// fail with the invalid-picture error or draw, never crash, hang or run out of memory.
#include "metafile_fuzzing.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlayInput(TMetafile::ReadEnhanced, data, size);
    return 0;
}
