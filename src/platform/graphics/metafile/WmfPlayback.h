// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include <QRect>

#include "graphics/ByteReader.h"
#include "graphics/metafile/Player.h"

// Windows metafiles (WMF), with or without the placeable header in front: the picture's
// size, and the playback of the records. libUEMF frames each record and reads its fields.
namespace metafile {

struct TWmfInfo {
    bool Placeable = false;
    QRect Box;    // the placeable header's bounding box, logical units
    int Inch = 0; // logical units per inch of the placeable header
    int Width = 0, Height = 0;
    TPlaybackFrame Playback;
    std::size_t HeaderSize = 0;
    std::uint64_t DrawingRecords = 0;
    bool Truncated = false; // the records stop before an end-of-file record
};

// Reads the headers and walks the records once. Throws EInvalidGraphic for a bad header, a
// picture too large or without any size, or a file without any valid record.
TWmfInfo ReadWmfInfo(TByteReader data);
void PlayWmf(TByteReader data, const TWmfInfo& info, TPlayer& player);

} // namespace metafile
