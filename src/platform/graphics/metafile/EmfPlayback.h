// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include <QRect>

#include "graphics/ByteReader.h"
#include "graphics/metafile/Player.h"

// Enhanced metafiles (EMF): the header, the picture's size, and the playback of the records.
// libUEMF checks each record against its own declared size before we read it.
namespace metafile {

struct TEmfInfo {
    QRect Bounds; // rclBounds, device pixels (inclusive)
    QRect Frame;  // rclFrame, 0.01 mm (inclusive)
    int Width = 0, Height = 0;
    TPlaybackFrame Playback;
    std::size_t HeaderSize = 0;
    std::size_t End = 0; // the bytes that hold records
    std::uint64_t DrawingRecords = 0;
    bool Truncated = false; // the records stop before an end-of-file record
};

// Reads the header and walks the records once. Throws EInvalidGraphic for a bad header, a
// picture too large, or a file without any valid record.
TEmfInfo ReadEmfInfo(TByteReader data);
void PlayEmf(TByteReader data, const TEmfInfo& info, TPlayer& player);

} // namespace metafile
