// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A small multi-page TIFF file written on the spot: little-endian, one uncompressed strip of
// 8-bit grey per directory, each directory a page of one grey level. A directory may be
// marked as a reduced-resolution copy, as scanners mark the previews they add.

#include <cstdint>
#include <string>
#include <vector>

struct TGreyTiffPage {
    int Width = 1;
    int Height = 1;
    std::uint8_t Grey = 0;
    bool Reduced = false; // NewSubfileType 1: a reduced-resolution copy
};

inline std::string GreyTiff(const std::vector<TGreyTiffPage>& pages) {
    std::string file = "II*";
    file += '\0';
    auto put16 = [&file](std::size_t at, std::uint32_t v) {
        file[at] = static_cast<char>(v & 0xff);
        file[at + 1] = static_cast<char>(v >> 8 & 0xff);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xffff);
        put16(at + 2, v >> 16);
    };
    file.resize(8);
    std::size_t link = 4; // where the offset of the next directory goes
    for (const TGreyTiffPage& page : pages) {
        const auto pixels = static_cast<std::uint32_t>(page.Width * page.Height);
        const std::size_t strip = file.size();
        file.append(pixels, static_cast<char>(page.Grey));
        if (file.size() % 2) file += '\0';
        const std::size_t directory = file.size();
        put32(link, static_cast<std::uint32_t>(directory));
        // Tag, type (3 short, 4 long), value; entries in rising tag order.
        const std::uint32_t entries[][3] = {
            {254, 4, page.Reduced ? 1u : 0u},
            {256, 4, static_cast<std::uint32_t>(page.Width)},
            {257, 4, static_cast<std::uint32_t>(page.Height)},
            {258, 3, 8},
            {259, 3, 1},
            {262, 3, 1},
            {273, 4, static_cast<std::uint32_t>(strip)},
            {277, 3, 1},
            {278, 4, static_cast<std::uint32_t>(page.Height)},
            {279, 4, pixels},
        };
        const std::size_t count = sizeof entries / sizeof entries[0];
        file.resize(directory + 2 + 12 * count + 4, '\0');
        put16(directory, static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = directory + 2 + 12 * i;
            put16(at, entries[i][0]);
            put16(at + 2, entries[i][1]);
            put32(at + 4, 1);
            if (entries[i][1] == 3)
                put16(at + 8, entries[i][2]);
            else
                put32(at + 8, entries[i][2]);
        }
        link = directory + 2 + 12 * count;
    }
    return file;
}
