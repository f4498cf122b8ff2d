// SPDX-License-Identifier: GPL-2.0-or-later
// Hostile headers: each reader refuses a picture larger than the limit from its header,
// before it allocates the pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/GifReader.h"
#include "graphics/JpegImage.h"
#include "graphics/JpegReader.h"
#include "graphics/PngReader.h"
#include "graphics/TiffReader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, the order PNG uses: 13 becomes 00 00 00 0D.
void Be32(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<std::uint8_t>(v >> shift));
}
// Least significant byte first, as GIF and the II form of TIFF store numbers. Only the low 16 bits
// survive: 65501 (0xFFDD) becomes DD FF, but 65537 would come out as 1.
void Le16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Le32(Bytes& b, std::uint32_t v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The term 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Lengths and checksums are correct, so that a reader gets as far as the claimed size instead of
// stopping at a damaged chunk.
Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Be32(b, 13);
    // Kept as an index because later inserts may move the vector's storage. The checksum covers
    // the chunk's type and data, not its length field.
    const std::size_t type = b.size();
    b.insert(b.end(), {'I', 'H', 'D', 'R'});
    Be32(b, width);
    Be32(b, height);
    b.insert(b.end(), {8, 2, 0, 0, 0});
    Be32(b, Crc32(&b[type], b.size() - type));
    // libpng reads on to the first image data before it hands over the header.
    for (const Bytes& chunk : {Bytes{'I', 'D', 'A', 'T', 0x78, 0x9C}, Bytes{'I', 'E', 'N', 'D'}}) {
        // The length counts data only, so the four type letters come off: 2 for IDAT, 0 for IEND.
        Be32(b, static_cast<std::uint32_t>(chunk.size() - 4));
        b.insert(b.end(), chunk.begin(), chunk.end());
        Be32(b, Crc32(chunk.data(), chunk.size()));
    }
    return b;
}

// The size goes in twice, for the screen and for the image on it, so the two agree. The data bytes
// stay the same whatever the size.
Bytes GifHeader(unsigned width, unsigned height) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Le16(b, width);
    Le16(b, height);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // two-entry global palette
    b.push_back(0x2C);
    Le16(b, 0);
    Le16(b, 0);
    Le16(b, width);
    Le16(b, height);
    b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B});
    return b;
}

// One directory at offset 8 and a single strip. The entry count, nine 12-byte entries and the
// next-directory offset end at 8 + 2 + 108 + 4 = 122, clear of the strip's one byte at offset 200.
Bytes TiffHeader(std::uint32_t width, std::uint32_t height) {
    Bytes b = {'I', 'I', 42, 0};
    Le32(b, 8);
    const std::uint16_t tags[][3] = {{256, 4, 0}, {257, 4, 1}, {258, 3, 8},
                                     {259, 3, 1}, {262, 3, 1}, {273, 4, 2},
                                     {277, 3, 1}, {278, 4, 3}, {279, 4, 4}};
    Le16(b, 9);
    for (const auto& tag : tags) {
        Le16(b, tag[0]);
        Le16(b, tag[1]);
        Le32(b, 1);
        // A 0 in the third column stands for the width; the other LONG entries are chosen by tag
        // number, and the SHORT ones use the column as written. Rows per strip equals the height,
        // so one strip covers the picture.
        const std::uint32_t value = tag[2] == 0     ? width
                                    : tag[0] == 257 ? height
                                    : tag[0] == 273 ? 200
                                    : tag[0] == 278 ? height
                                    : tag[0] == 279 ? 1
                                                    : tag[2];
        // A 16-bit value fills the first half of the four-byte field, and the rest is padding.
        if (tag[1] == 3) {
            Le16(b, value);
            Le16(b, 0);
        } else {
            Le32(b, value);
        }
    }
    Le32(b, 0);
    b.resize(201, 0);
    return b;
}

// A real small JPEG whose frame header is rewritten to the given size.
Bytes JpegHeader(unsigned width, unsigned height) {
    TJPEGImage small;
    small.Assign(TBitmap(8, 8));
    Bytes b = small.Data();
    // After the first FF C0 pair come a two-byte length and a one-byte precision, so the height
    // starts at i + 5 and the width at i + 7, high byte first.
    for (std::size_t i = 0; i + 8 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 5] = static_cast<std::uint8_t>(height >> 8);
            b[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
            b[i + 7] = static_cast<std::uint8_t>(width >> 8);
            b[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
            break;
        }
    return b;
}

struct TLimitCase {
    const char* Name;
    std::function<std::unique_ptr<TGraphic>(const Bytes&)> Read;
    Bytes Huge;  // 60000 × 60000: past the pixel limit
    Bytes Small; // the same header at a size the readers accept
};

} // namespace

TEST(CodecLimits, HeadersAskingForTooManyPixelsAreRefusedBeforeDecoding) {
    auto reader = [](auto fn) {
        return [fn](const Bytes& b) { return fn(b.data(), b.size(), TDecodeLimits{}); };
    };
    const TLimitCase cases[] = {
        {"png", reader(ReadPngPicture), PngHeader(60000, 60000), PngHeader(4, 4)},
        {"gif", reader(ReadGifPicture), GifHeader(60000, 60000), GifHeader(4, 4)},
        {"tiff", reader(ReadTiffPicture), TiffHeader(60000, 60000), TiffHeader(4, 4)},
        {"jpeg", reader(ReadJpegPicture), JpegHeader(60000, 60000), JpegHeader(16, 16)},
    };
    for (const TLimitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Read(c.Huge);
            ADD_FAILURE() << "a 60000 x 60000 picture was read";
        } catch (const EPictureTooLarge& e) {
            EXPECT_EQ(e.Message(),
                      "Image trop grande : 60000 × 60000 pixels (au plus 268 435 456 pixels)");
        }
        // The same header at a small size gets past the size check (and may fail later on
        // the missing pixel data, with another message).
        try {
            c.Read(c.Small);
        } catch (const EInvalidGraphic& e) {
            // The general error is caught and its real type tested: only a refusal for size fails
            // here, and a read that succeeds passes too.
            EXPECT_EQ(dynamic_cast<const EPictureTooLarge*>(&e), nullptr) << e.Message();
        }
    }
}

// A side longer than a JPEG frame holds is refused with that limit, not the pixel budget,
// however few pixels the picture has.
TEST(CodecLimits, SidesLongerThanAJpegHoldsAreRefusedWithThatLimit) {
    // These pictures are far below the pixel budget, 65501 × 2 being 131 002 pixels, so only the
    // side can be refused. GIF stores sides in 16 bits, hence 65501 there and not 65537.
    const struct {
        const char* Name;
        std::function<void(const Bytes&)> Read;
        Bytes Header;
        const char* Message;
    } cases[] = {
        {"png 1 x 65537", [](const Bytes& b) { ReadPngPicture(b.data(), b.size(), {}); },
         PngHeader(1, 65537),
         "Image trop grande : 1 × 65537 pixels (au plus 65 500 pixels de côté)"},
        {"tiff 65537 x 1", [](const Bytes& b) { ReadTiffPicture(b.data(), b.size(), {}); },
         TiffHeader(65537, 1),
         "Image trop grande : 65537 × 1 pixels (au plus 65 500 pixels de côté)"},
        {"gif 65501 x 2", [](const Bytes& b) { ReadGifPicture(b.data(), b.size(), {}); },
         GifHeader(65501, 2),
         "Image trop grande : 65501 × 2 pixels (au plus 65 500 pixels de côté)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Read(c.Header);
            ADD_FAILURE() << "read";
        } catch (const EPictureTooLarge& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    // At 65500 a side the pixel budget is what is passed.
    const Bytes square = PngHeader(65500, 65500);
    // The product, 4 290 250 000, still fits an unsigned 32-bit number but not a signed one.
    try {
        ReadPngPicture(square.data(), square.size(), {});
        ADD_FAILURE() << "read";
    } catch (const EPictureTooLarge& e) {
        EXPECT_EQ(e.Message(),
                  "Image trop grande : 65500 × 65500 pixels (au plus 268 435 456 pixels)");
    }
}
