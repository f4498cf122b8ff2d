// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// JPEG files given an EXIF block of our own making: an orientation tag and, when given, a
// JPEG preview in the second directory, as cameras write them. Big-endian TIFF layout:
//
//     FF D8 | FF E1 len "Exif\0\0" "MM\0*" 8 | IFD0: 1 entry (0112 orientation) next=IFD1 |
//     IFD1: 2 entries (0201 offset, 0202 length) next=0 | preview bytes | rest of the file

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace exifblock {

inline void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

inline void PutEntry(std::vector<std::uint8_t>& out, unsigned tag, unsigned type,
                     std::uint32_t value) {
    Put16(out, tag);
    Put16(out, type);
    Put32(out, 1);
    if (type == 3) { // SHORT: in the first two bytes of the value field
        Put16(out, value);
        Put16(out, 0);
    } else {
        Put32(out, value);
    }
}

} // namespace exifblock

// The JPEG file with an EXIF block inserted after its start marker.
inline std::vector<std::uint8_t> WithExifBlock(const std::vector<std::uint8_t>& jpeg,
                                               int orientation,
                                               const std::vector<std::uint8_t>& preview = {}) {
    using namespace exifblock;
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        throw std::invalid_argument("not a JPEG file");
    std::vector<std::uint8_t> tiff = {'M', 'M', 0, 42};
    Put32(tiff, 8);
    const std::uint32_t ifd1 = 8 + 2 + 12 + 4;
    Put16(tiff, 1);
    PutEntry(tiff, 0x0112, 3, static_cast<std::uint32_t>(orientation));
    Put32(tiff, preview.empty() ? 0 : ifd1);
    if (!preview.empty()) {
        Put16(tiff, 2);
        PutEntry(tiff, 0x0201, 4, ifd1 + 2 + 2 * 12 + 4);
        PutEntry(tiff, 0x0202, 4, static_cast<std::uint32_t>(preview.size()));
        Put32(tiff, 0);
        tiff.insert(tiff.end(), preview.begin(), preview.end());
    }
    const std::size_t length = 2 + 6 + tiff.size();
    if (length > 0xFFFF) throw std::invalid_argument("EXIF block too large");
    std::vector<std::uint8_t> out = {0xFF, 0xD8, 0xFF, 0xE1};
    Put16(out, static_cast<unsigned>(length));
    for (char c : {'E', 'x', 'i', 'f', '\0', '\0'})
        out.push_back(static_cast<std::uint8_t>(c));
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}
