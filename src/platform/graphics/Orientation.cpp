// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/Orientation.h"

#include <cstring>

#include <QTransform>

QImage ApplyOrientation(const QImage& stored, int orientation) {
    switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    // Qt turns clockwise for positive angles, rows running downwards.
    case 5: return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return stored.transformed(QTransform().rotate(90));
    case 7: return stored.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8: return stored.transformed(QTransform().rotate(270));
    default: return stored;
    }
}

namespace {

// Reads 16- and 32-bit numbers of a TIFF structure in its own byte order, with bounds.
struct TiffBytes {
    const std::uint8_t* Data;
    std::size_t Size;
    bool BigEndian;

    bool U16(std::size_t at, unsigned& value) const {
        if (at > Size || Size - at < 2) return false;
        const std::uint8_t* p = Data + at;
        value = BigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
        return true;
    }
    bool U32(std::size_t at, std::uint32_t& value) const {
        if (at > Size || Size - at < 4) return false;
        const std::uint8_t* p = Data + at;
        value = BigEndian ? (std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
                          : (std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
        return true;
    }
};

} // namespace

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
    TiffBytes tiff{data + 6, size - 6, false};
    if (tiff.Data[0] == 'M' && tiff.Data[1] == 'M') tiff.BigEndian = true;
    else if (!(tiff.Data[0] == 'I' && tiff.Data[1] == 'I')) return 1;
    unsigned magic = 0, count = 0;
    std::uint32_t ifd = 0;
    if (!tiff.U16(2, magic) || magic != 42 || !tiff.U32(4, ifd) || !tiff.U16(ifd, count)) return 1;
    for (unsigned i = 0; i < count; ++i) {
        std::size_t entry = std::size_t(ifd) + 2 + 12 * std::size_t(i);
        unsigned tag = 0, type = 0, value = 0;
        if (!tiff.U16(entry, tag)) return 1;
        if (tag != 0x0112) continue;
        // SHORT, one value, stored in the first two bytes of the value field.
        if (!tiff.U16(entry + 2, type) || type != 3 || !tiff.U16(entry + 8, value)) return 1;
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}
