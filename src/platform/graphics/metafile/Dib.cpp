// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/Dib.h"

#include <algorithm>
#include <bit>

#include <QBuffer>
#include <QImageReader>

#include <string_view>

#include "graphics/Bitmap.h"
#include "graphics/JpegReader.h"
#include "graphics/PngReader.h"

#include "graphics/metafile/Limits.h"

namespace metafile {

// 32-bit pixels are copied in the machine's order.
static_assert(std::endian::native == std::endian::little, "bitmap pixels are little-endian");

namespace {

// Turns the bitmaps embedded in metafiles into QImages. Each decoder first reads and checks a
// header, then charges the pixel count to the caller's budget before it allocates the image, so a
// file with many bitmaps runs out of budget instead of memory. For a device-independent bitmap the
// header also fixes where the masks and colour table lie; embedded JPEG and PNG streams then go to
// the picture readers, run-length data is first expanded to one index per pixel, and plain rows
// are unpacked directly. A null image means failure, while pixel rows that end early leave the
// rest of the image at its fill colour.
constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4,
                        kBiPng = 5, kBiAlphaBitfields = 6;

// The header fields brought to one form, so that the decoding code need not care which header
// variant was stored. Width and Height are 64-bit so that negating the lowest 32-bit height cannot
// overflow.
struct TDibHeader {
    std::uint32_t HeaderSize = 0;
    std::int64_t Width = 0, Height = 0; // Height < 0: rows from the top
    int BitCount = 0;
    std::uint32_t Compression = kBiRgb;
    std::uint32_t ColorsUsed = 0;
    bool Core = false;                     // 12-byte header with 3-byte colour entries
    std::uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::size_t MaskBytes = 0;             // masks stored after a 40-byte header
    std::size_t PaletteCount = 0;          // entries in the colour table
    std::size_t EntrySize = 4;
};

// Fills h from either header form and returns false for other sizes or when the fixed fields do
// not fit in info. It doesn't judge dimensions or bit depth, and it doesn't check that the colour
// table is present; the callers do that.
bool ParseHeader(TByteReader info, bool palIndexes, TDibHeader& h) {
    if (!info.Has(0, 4)) return false;
    h.HeaderSize = info.LEOrZero<std::uint32_t>(0);
    if (h.HeaderSize == 12) {
        if (!info.Has(0, 12)) return false;
        h.Core = true;
        h.Width = info.LEOrZero<std::uint16_t>(4);
        h.Height = info.LEOrZero<std::uint16_t>(6);
        h.BitCount = info.LEOrZero<std::uint16_t>(10);
        // With palette indexes an entry is a 16-bit number instead of a colour, whichever header
        // form is used.
        h.EntrySize = palIndexes ? 2 : 3;
    } else if (h.HeaderSize >= 40 && h.HeaderSize <= 4096) {
        if (!info.Has(0, 40)) return false;
        h.Width = info.LEOrZero<std::int32_t>(4);
        h.Height = info.LEOrZero<std::int32_t>(8);
        h.BitCount = info.LEOrZero<std::uint16_t>(14);
        h.Compression = info.LEOrZero<std::uint32_t>(16);
        h.ColorsUsed = info.LEOrZero<std::uint32_t>(32);
        h.EntrySize = palIndexes ? 2 : 4;
        // The masks start at offset 40 in both layouts. After a 40-byte header they are extra data
        // and must be counted in MaskBytes, or the colour table would be sought too early; in a
        // longer header they are already part of HeaderSize. For example, a 40-byte header with
        // three masks puts the table at 52.
        if (h.Compression == kBiBitfields || h.Compression == kBiAlphaBitfields) {
            std::size_t count = h.Compression == kBiAlphaBitfields ? 4 : 3;
            std::size_t at = 40;
            if (h.HeaderSize == 40)
                h.MaskBytes = count * 4;
            else
                count = h.HeaderSize >= 56 ? 4 : 3;
            if (!info.HasArray(at, count, 4)) return false;
            for (std::size_t i = 0; i < count; ++i)
                h.Masks[i] = info.LEOrZero<std::uint32_t>(at + 4 * i);
        }
    } else {
        return false;
    }
    if (h.BitCount <= 8 && h.BitCount > 0) {
        std::size_t full = std::size_t(1) << h.BitCount;
        // A count of zero or one beyond the depth's range means a full table: at 8 bits, 16 gives
        // 16 entries, while 0 and 300 both give 256.
        h.PaletteCount = h.ColorsUsed && h.ColorsUsed < full ? h.ColorsUsed : full;
    } else if (h.ColorsUsed && h.ColorsUsed <= 65536) {
        h.PaletteCount = h.ColorsUsed; // an optional table that true-colour pixels ignore
    }
    return true;
}

// Also the offset of the pixel rows in a packed bitmap, so the optional table of a true-colour
// bitmap has to be included here although its colours aren't used.
std::size_t InfoBytes(const TDibHeader& h) {
    return h.HeaderSize + h.MaskBytes + h.PaletteCount * h.EntrySize;
}

// Returns one colour per table entry, or an empty vector above 8 bits per pixel. Entries are
// stored blue, green, red; a fourth byte, if there is one, is skipped by the step of EntrySize.
std::vector<QRgb> ReadPalette(TByteReader info, const TDibHeader& h, const TDibOptions& o) {
    std::vector<QRgb> palette;
    if (h.BitCount > 8) return palette;
    palette.assign(h.PaletteCount, qRgb(0, 0, 0));
    std::size_t at = h.HeaderSize + h.MaskBytes;
    for (std::size_t i = 0; i < h.PaletteCount; ++i, at += h.EntrySize) {
        if (!info.Has(at, h.EntrySize)) break; // a short table leaves black entries
        const std::uint8_t* e = info.Data() + at;
        // An index outside the logical palette, or any index when there is none, becomes a grey of
        // its low byte: 0x0180 gives grey 0x80.
        if (o.PaletteIndexes) {
            std::uint16_t index = std::uint16_t(e[0] | (e[1] << 8));
            if (o.LogicalPalette && index < o.LogicalPalette->size())
                palette[i] = (*o.LogicalPalette)[index];
            else
                palette[i] = qRgb(index & 0xFF, index & 0xFF, index & 0xFF);
        } else {
            palette[i] = qRgb(e[2], e[1], e[0]);
        }
    }
    return palette;
}

// Channel value of a pixel under a mask, widened to 8 bits.
struct TMaskChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;
    // Max is the largest value the shifted channel can take. Mask 0x7C00 gives Shift 10 and Max
    // 31, so a channel value of 16 widens to 16 * 255 / 31 = 131. A mask with gaps is scaled as if
    // they were filled: 0x5 gets Max 7. A zero mask leaves Max at 0, which Get must never divide
    // by.
    explicit TMaskChannel(std::uint32_t mask) : Mask(mask) {
        if (!mask) return;
        Shift = std::countr_zero(mask);
        Max = mask >> Shift;
        if (Max & (Max + 1))
            Max = std::uint32_t((1ULL << std::bit_width(Max)) - 1); // gaps in the mask
    }
    int Get(std::uint32_t pixel) const {
        if (!Mask) return 0;
        // 64 bits, because a wide mask times 255 doesn't fit in 32.
        std::uint64_t v = (pixel & Mask) >> Shift;
        return int(v * 255 / Max);
    }
};

// Decodes a JPEG or PNG stream that stands in place of pixel rows. The dimensions come from the
// stream itself, not from the bitmap header, so they are held to the limits here before the full
// decode.
QImage DecodeCompressed(TByteReader bits, const char* format) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bits.Data()), qsizetype(bits.Size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxDibSide || size.height() > kMaxDibSide ||
        std::uint64_t(size.width()) * std::uint64_t(size.height()) > kMaxDibPixels)
        return {};
    // Decoded by the program's own readers, which report damage as an error instead of
    // printing library messages.
    try {
        const bool png = std::string_view(format) == "png";
        std::unique_ptr<TGraphic> picture = png ? ReadPngPicture(bits.Data(), bits.Size())
                                                : ReadJpegPicture(bits.Data(), bits.Size());
        TBitmap bitmap;
        bitmap.Assign(*picture);
        return bitmap.Image().convertToFormat(QImage::Format_RGB32);
    } catch (const EInvalidGraphic&) {
        return {};
    }
}

// Expands run-length coded rows (8 or 4 bits per index) into one index byte per pixel,
// bottom row first. Stops quietly at the first damaged code.
std::vector<std::uint8_t> ExpandRle(TByteReader bits, int width, int height, bool four) {
    // Zero-filled, so pixels that a delta or an early end of line skips keep index 0.
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height), 0);
    std::size_t at = 0;
    int x = 0, y = 0;
    // Drops pixels outside the bitmap but still advances x, so a literal run that crosses the
    // right edge is read to its end and the next code starts at the right byte.
    auto put = [&](std::uint8_t v) {
        if (x < width && y < height) out[std::size_t(y) * width + x] = v;
        ++x;
    };
    while (at + 1 < bits.Size() && y < height) {
        std::uint8_t count = bits.Data()[at], value = bits.Data()[at + 1];
        at += 2;
        if (count) {
            // An encoded run repeats one byte; with 4 bits its two halves alternate, high half
            // first. Count 3 with value 0x3A yields 3, 10, 3.
            for (int i = 0; i < count && x < width; ++i)
                put(four ? std::uint8_t((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            // The two bytes after the code move the position right and on to later rows. A move
            // past the last row ends the loop.
            if (at + 1 >= bits.Size()) break;
            x += bits.Data()[at];
            y += bits.Data()[at + 1];
            at += 2;
        } else { // a literal run of value indexes
            // Two 4-bit indexes share a byte, rounded up: a run of 5 takes 3 bytes, and the
            // padding below then advances by 4.
            std::size_t bytes = four ? (std::size_t(value) + 1) / 2 : value;
            if (!bits.Has(at, bytes)) break;
            for (int i = 0; i < value; ++i) {
                std::uint8_t b = bits.Data()[at + (four ? i / 2 : i)];
                put(four ? std::uint8_t((i & 1) ? b & 0x0F : b >> 4) : b);
            }
            at += (bytes + 1) & ~std::size_t(1); // runs are padded to 16 bits
        }
    }
    return out;
}

} // namespace

// The size follows from the header alone and may exceed the bytes in info, so a caller must
// compare the two before using it as an offset.
std::size_t DibInfoSize(TByteReader info, bool paletteIndexes) {
    TDibHeader h;
    if (!ParseHeader(info, paletteIndexes, h)) return 0;
    return InfoBytes(h);
}

QImage DecodeDib(TByteReader info, TByteReader bits, const TDibOptions& o, std::uint64_t& budget) {
    TDibHeader h;
    if (!ParseHeader(info, o.PaletteIndexes, h)) return {};
    std::int64_t width = h.Width;
    std::int64_t height = h.Height < 0 ? -h.Height : h.Height;
    bool topDown = h.Height < 0;
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return {};
    std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    if (pixels > kMaxDibPixels || pixels > budget) return {};
    // Charged before decoding, so a bitmap that fails further on still uses up its share.
    budget -= pixels;

    // Handled before the depth checks, since the stream describes its own pixel format.
    if (h.Compression == kBiJpeg || h.Compression == kBiPng)
        return DecodeCompressed(bits, h.Compression == kBiJpeg ? "jpeg" : "png");

    const int bpp = h.BitCount;
    bool rle = h.Compression == kBiRle8 || h.Compression == kBiRle4;
    // Each run-length coding works with one depth only, as ExpandRle unpacks either whole bytes or
    // half bytes.
    if (rle && bpp != (h.Compression == kBiRle8 ? 8 : 4)) return {};
    if (!rle && h.Compression != kBiRgb && h.Compression != kBiBitfields &&
        h.Compression != kBiAlphaBitfields)
        return {};
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};

    const int w = int(width), hgt = int(height);
    bool alpha = o.KeepAlpha && bpp == 32;
    QImage image(w, hgt, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) return {};
    // What missing rows will show: opaque black, or full transparency when alpha is kept.
    image.fill(alpha ? 0u : 0xFF000000u);
    std::vector<QRgb> palette = ReadPalette(info, h, o);
    // Pixels can hold indexes beyond a shortened table, such as 200 with 16 entries; those are
    // drawn black.
    auto colour = [&](std::uint32_t index) -> QRgb {
        return index < palette.size() ? palette[index] : qRgb(0, 0, 0);
    };

    if (rle) {
        std::vector<std::uint8_t> idx = ExpandRle(bits, w, hgt, bpp == 4);
        for (int y = 0; y < hgt; ++y) {
            // The expanded rows start at the bottom, so row 0 goes to the last scan line.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(hgt - 1 - y));
            const std::uint8_t* src = idx.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x)
                line[x] = colour(src[x]);
        }
        return image;
    }

    std::uint32_t masks[4] = {h.Masks[0], h.Masks[1], h.Masks[2], h.Masks[3]};
    // Without stored masks, 16-bit pixels have five bits per channel and 32-bit pixels eight. The
    // 24-bit case reads its bytes directly and needs no masks.
    if (h.Compression == kBiRgb) {
        if (bpp == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
            masks[3] = 0;
        } else if (bpp == 32) {
            masks[0] = 0xFF0000;
            masks[1] = 0xFF00;
            masks[2] = 0xFF;
            masks[3] = alpha ? 0xFF000000u : 0;
        }
    }
    TMaskChannel red(masks[0]), green(masks[1]), blue(masks[2]), alp(alpha ? masks[3] : 0);

    // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
    const std::uint64_t stride = ((std::uint64_t(w) * bpp + 31) / 32) * 4;
    // Only rows wholly present in the data are read, which keeps every access through src within
    // bits. The stride can't be zero, since width and depth are at least 1.
    const std::uint64_t rowsAvailable = std::min<std::uint64_t>(bits.Size() / stride, hgt);
    for (std::uint64_t r = 0; r < rowsAvailable; ++r) {
        const std::uint8_t* src = bits.Data() + r * stride;
        int y = topDown ? int(r) : hgt - 1 - int(r);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        switch (bpp) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const int perByte = 8 / bpp;
            const int mask = (1 << bpp) - 1;
            for (int x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives shift 4 and
                // x = 1 gives shift 0.
                int shift = (perByte - 1 - x % perByte) * bpp;
                line[x] = colour((src[x / perByte] >> shift) & mask);
            }
            break;
        }
        case 16:
            for (int x = 0; x < w; ++x) {
                std::uint32_t p = std::uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
                line[x] = qRgb(red.Get(p), green.Get(p), blue.Get(p));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                line[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                std::uint32_t p;
                std::memcpy(&p, src + 4 * x, 4);
                if (alpha)
                    line[x] =
                        qRgba(red.Get(p), green.Get(p), blue.Get(p), alp.Mask ? alp.Get(p) : 255);
                else
                    line[x] = qRgb(red.Get(p), green.Get(p), blue.Get(p));
            }
            break;
        }
    }
    if (alpha) {
        // Premultiplied data must not hold a colour brighter than its alpha.
        for (int y = 0; y < hgt; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                // With alpha 128 a red of 200 is cut to 128; colours already within their alpha
                // are unchanged.
                int a = qAlpha(line[x]);
                line[x] = qRgba(std::min(qRed(line[x]), a), std::min(qGreen(line[x]), a),
                                std::min(qBlue(line[x]), a), a);
            }
        }
    }
    return image;
}

// Passes the whole block as info, since the header itself tells where its tables end, and
// everything after them as pixel rows.
QImage DecodePackedDib(TByteReader packed, const TDibOptions& o, std::uint64_t& budget) {
    std::size_t infoSize = DibInfoSize(packed, o.PaletteIndexes);
    if (!infoSize || !packed.Has(0, infoSize)) return {};
    return DecodeDib(packed, packed.PartOrEmpty(infoSize, packed.Size() - infoSize), o, budget);
}

// Rows run from the top, each WidthBytes long, right after the 10-byte header. There is no colour
// table: a set bit is white and a clear one black.
QImage DecodeBitmap16(TByteReader bm, std::uint64_t& budget) {
    // Type, Width, Height, WidthBytes (16 bits each), Planes, BitsPixel (8 bits each).
    if (!bm.Has(0, 10)) return {};
    int width = bm.LEOrZero<std::int16_t>(2), height = bm.LEOrZero<std::int16_t>(4);
    int widthBytes = bm.LEOrZero<std::int16_t>(6);
    int planes = bm.Data()[8], bitsPixel = bm.Data()[9];
    if (width <= 0 || height <= 0 || widthBytes <= 0 || planes != 1) return {};
    if (bitsPixel != 1 && bitsPixel != 24 && bitsPixel != 32) return {};
    // A row must hold all its pixels, or the loop below would read past it: 10 pixels of 24 bits
    // need at least 30 bytes.
    if (std::int64_t(widthBytes) * 8 < std::int64_t(width) * bitsPixel) return {};
    std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    if (pixels > budget) return {};
    budget -= pixels;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(0xFF000000u);
    const std::size_t base = 10;
    for (int y = 0; y < height; ++y) {
        std::size_t row = base + std::size_t(y) * std::size_t(widthBytes);
        if (!bm.Has(row, std::size_t(widthBytes))) break;
        const std::uint8_t* src = bm.Data() + row;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bitsPixel == 1) {
                line[x] = (src[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            } else {
                const std::uint8_t* p = src + x * (bitsPixel / 8);
                line[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
    return image;
}

} // namespace metafile
