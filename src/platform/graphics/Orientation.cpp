// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/Orientation.h"

#include <cstring>

#include <QTransform>

#include "graphics/ByteReader.h"

QImage ApplyOrientation(const QImage& stored, int orientation) {
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.mirrored(true, true);
    case 4:
        return stored.mirrored(false, true);
    // Qt turns clockwise for positive angles, rows running downwards.
    case 5:
        return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return stored.transformed(QTransform().rotate(90));
    case 7:
        return stored.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

QImage TurnedByQuarters(const QImage& image, int quarterTurns) {
    // As the orientations that ask for a quarter, a half and three quarters clockwise.
    static constexpr int kOrientations[4] = {1, 6, 3, 8};
    return ApplyOrientation(image, kOrientations[((quarterTurns % 4) + 4) % 4]);
}

int TurnedOrientation(int orientation, int quarterTurns) {
    // One quarter clockwise after each orientation: the upright picture's right column is
    // what was its top row.
    static constexpr int kTurned[9] = {6, 6, 7, 8, 5, 2, 3, 4, 1};
    if (orientation < 1 || orientation > 8) orientation = 1;
    for (int turns = ((quarterTurns % 4) + 4) % 4; turns > 0; --turns)
        orientation = kTurned[orientation];
    return orientation;
}

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
    // A damaged block counts as upright: the reader's failure is caught here.
    try {
        TByteReader tiff(data + 6, size - 6, "EXIF");
        bool bigEndian = tiff.U8(0) == 'M' && tiff.U8(1) == 'M';
        if (!bigEndian && !(tiff.U8(0) == 'I' && tiff.U8(1) == 'I')) return 1;
        if (tiff.U16(2, bigEndian) != 42) return 1;
        const std::uint32_t ifd = tiff.U32(4, bigEndian);
        const unsigned count = tiff.U16(ifd, bigEndian);
        for (unsigned i = 0; i < count; ++i) {
            const std::uint64_t entry = std::uint64_t(ifd) + 2 + 12 * std::uint64_t(i);
            if (tiff.U16(entry, bigEndian) != 0x0112) continue;
            // SHORT, one value, stored in the first two bytes of the value field.
            if (tiff.U16(entry + 2, bigEndian) != 3) return 1;
            const unsigned value = tiff.U16(entry + 8, bigEndian);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    } catch (const EInvalidGraphic&) {
    }
    return 1;
}
