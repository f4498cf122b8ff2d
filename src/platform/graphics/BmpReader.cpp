// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/BmpReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Decodes a BMP file held in memory into a TBitmap. ReadHeader reduces the Windows and OS/2 header
// variants to one THeader, whose offsets and compression the later steps rely on without testing
// them again. DecodeBmp then checks the size and chooses between the run-length path, which walks
// the data once before allocating and again to paint, and the uncompressed path, which picks a row
// decoder by bit depth and channel masks. File rows normally run from the bottom up, so the
// decoders place them through ImageRow. Unusable input is refused through FailPicture, which must
// not return.
constexpr const char* kName = "BMP";

enum : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitfields = 6,
    // OS/2 2.x numbers its RLE24 compression 4, the number JPEG data has in Windows headers;
    // it is kept under a number of its own.
    kRle24 = 0x100,
};
// In OS/2 headers these numbers mean something other than kBitfields and kJpeg, so they may only
// be compared once the header is known to be an OS/2 one.
constexpr std::uint32_t kOs2Huffman = 3, kOs2Rle24 = 4;

struct THeader {
    // The sides are 64-bit so that a negative height can be negated and the row sizes multiplied
    // without overflow. Both are above zero once ReadHeader returns.
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    // Set when the file gives a negative height: its first row is then the top one.
    bool TopDown = false;
    int BitCount = 0;
    std::uint32_t Compression = kRgb;
    // 0 means that the file declares the full table for its bit count.
    std::uint32_t ColorsUsed = 0;
    // Counted from the start of the file, after the info header and any masks that follow it.
    std::size_t PaletteOffset = 0;
    int PaletteEntrySize = 4;
    std::size_t BitsOffset = 0;
    // Filled only for the two bit-field compressions; for plain pixels they stay 0 and
    // DecodeUncompressed supplies the usual ones.
    std::uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
};

// ReadHeader takes every other length from 16 to 64 as an OS/2 2.x header, so this test decides
// how compression 3 and 4 are understood.
bool IsWindowsHeaderSize(std::uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

THeader ReadHeader(const TByteReader& in) {
    // 18 bytes cover the 14-byte file header and the 4-byte length that opens the info header,
    // which is all that is read before the variant is known.
    if (in.Size() < 18 || in.U8(0) != 'B' || in.U8(1) != 'M')
        FailPicture(kName, "ce n'est pas un fichier BMP");
    THeader h;
    h.BitsOffset = in.U32LE(10);
    const std::uint32_t infoSize = in.U32LE(14);
    // The info header starts here, and the field offsets below are relative to it.
    const std::size_t info = 14;
    if (infoSize == 12) {
        // OS/2 1.x: 16-bit unsigned sides, 3-byte colour table entries, no compression.
        h.Width = in.U16LE(info + 4);
        h.Height = in.U16LE(info + 6);
        if (in.U16LE(info + 8) != 1) FailPicture(kName, "nombre de plans invalide");
        h.BitCount = in.U16LE(info + 10);
        h.PaletteEntrySize = 3;
        h.PaletteOffset = info + 12;
    } else if ((infoSize >= 16 && infoSize <= 64) || infoSize == 108 || infoSize == 124) {
        in.Bytes(info, infoSize);
        const bool os2 = !IsWindowsHeaderSize(infoSize); // OS/2 2.x: any length up to 64
        const std::int32_t width = in.I32LE(info + 4);
        const std::int32_t height = in.I32LE(info + 8);
        if (in.U16LE(info + 12) != 1) FailPicture(kName, "nombre de plans invalide");
        h.BitCount = in.U16LE(info + 14);
        // A short OS/2 header may stop before these fields. Compression occupies bytes 16 to 19
        // and the colour count bytes 32 to 35, hence the minimum lengths 20 and 36; a missing
        // field gets its default.
        h.Compression = infoSize >= 20 ? in.U32LE(info + 16) : kRgb;
        h.ColorsUsed = infoSize >= 36 ? in.U32LE(info + 32) : 0;
        // This has to come before the JPEG and PNG test further down, which would otherwise take
        // OS/2 RLE24 for JPEG data.
        if (os2 && h.Compression == kOs2Rle24)
            h.Compression = kRle24;
        else if (os2 && h.Compression == kOs2Huffman)
            FailPicture(kName, "compression OS/2 Huffman non prise en charge");
        else if (os2 && h.Compression > kRle4)
            FailPicture(kName, "compression inconnue");
        h.Width = width;
        h.Height = height;
        if (height < 0) {
            h.TopDown = true;
            // Widened before the negation, because -2147483648 has no positive counterpart in 32
            // bits.
            h.Height = -static_cast<std::int64_t>(height);
        }
        h.PaletteOffset = info + infoSize;
        if (!os2 && (h.Compression == kBitfields || h.Compression == kAlphaBitfields)) {
            const int count = h.Compression == kAlphaBitfields ? 4 : 3;
            // A 52-byte header has room for three masks only, so alpha stays 0 there even with
            // kAlphaBitfields.
            if (infoSize >= 52) {
                // The masks are part of the header (alpha from 56 bytes on).
                for (int i = 0; i < 3; ++i)
                    h.Masks[i] = in.U32LE(info + 40 + 4 * i);
                if (infoSize >= 56) h.Masks[3] = in.U32LE(info + 52);
            } else {
                // Only the 40-byte header gets here; its masks lie between the header and the
                // colour table.
                for (int i = 0; i < count; ++i)
                    h.Masks[i] = in.U32LE(h.PaletteOffset + 4 * i);
                // The table starts after the masks: 14 + 40 = 54 becomes 66 with three masks and
                // 70 with four.
                h.PaletteOffset += 4 * count;
            }
        }
    } else {
        FailPicture(kName, "taille d'en-tête inconnue");
    }

    if (h.Compression == kJpeg || h.Compression == kPng)
        FailPicture(kName, "données JPEG ou PNG incluses non prises en charge");
    // A negative width is refused here, while a negative height has already been turned positive.
    if (h.Width <= 0 || h.Height <= 0) FailPicture(kName, "taille invalide");
    switch (h.BitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        FailPicture(kName, "nombre de bits non pris en charge");
    }
    // Each run-length scheme fixes the pixel size, and PlayRle depends on the match because it
    // takes its pixel layout from the compression alone.
    switch (h.Compression) {
    case kRgb:
        break;
    case kRle8:
        if (h.BitCount != 8) FailPicture(kName, "RLE8 demande 8 bits par pixel");
        break;
    case kRle4:
        if (h.BitCount != 4) FailPicture(kName, "RLE4 demande 4 bits par pixel");
        break;
    case kRle24:
        if (h.BitCount != 24) FailPicture(kName, "RLE24 demande 24 bits par pixel");
        break;
    case kBitfields:
    case kAlphaBitfields:
        if (h.BitCount != 16 && h.BitCount != 32)
            FailPicture(kName, "les champs de bits demandent 16 ou 32 bits");
        break;
    default:
        FailPicture(kName, "compression inconnue");
    }
    // ReadPalette and the pixel decoders subtract these offsets as unsigned numbers, so this
    // order, PaletteOffset <= BitsOffset <= file size, keeps them from wrapping around.
    if (h.BitsOffset < h.PaletteOffset || h.BitsOffset > in.Size())
        FailPicture(kName, "position des pixels hors du fichier");
    return h;
}

// The colour table, as many entries as the file declares and holds before the pixels.
QList<QRgb> ReadPalette(const TByteReader& in, const THeader& h) {
    QList<QRgb> table;
    // Deeper pixels carry their own colours; any table in such a file is ignored.
    if (h.BitCount > 8) return table;
    std::size_t declared = std::size_t{1} << h.BitCount;
    // The declared count can only shorten the table: at 8 bits, 20 gives 20 entries and 1000 still
    // gives 256.
    if (h.ColorsUsed != 0) declared = std::min<std::size_t>(declared, h.ColorsUsed);
    // With a 12-byte header the table starts at 26; if the pixels start at 74, the 48 bytes
    // between hold 16 entries of 3 bytes.
    const std::size_t room = (h.BitsOffset - h.PaletteOffset) / h.PaletteEntrySize;
    const std::size_t count = std::min(declared, room);
    if (count == 0) FailPicture(kName, "table des couleurs absente");
    const std::uint8_t* p = in.Bytes(h.PaletteOffset, count * h.PaletteEntrySize);
    table.reserve(static_cast<qsizetype>(count));
    // Entries are stored blue, green, red; the fourth byte of the longer form is skipped by the
    // step.
    for (std::size_t i = 0; i < count; ++i, p += h.PaletteEntrySize)
        table.push_back(qRgb(p[2], p[1], p[0]));
    return table;
}

int ImageRow(const THeader& h, std::int64_t fileRow) {
    // In a bottom-up file of 10 rows, file row 0 is image row 9 and file row 9 is image row 0.
    return static_cast<int>(h.TopDown ? fileRow : h.Height - 1 - fileRow);
}

// Indexes past the colour table read as black; the table grows to cover them.
void FinishIndexed(QImage& image, QList<QRgb> table) {
    // The highest index is looked up in the image itself, so the pixels must be complete before
    // this is called. If the highest index is 17, a table of 18 entries is asked for.
    raster::PadColorTable(table, raster::MaxIndex(image) + 1);
    image.setColorTable(table);
}

// Extracts one colour channel from a pixel word and scales it to a byte. The mask gives both the
// position and the range: 0x07e0 has Shift 5 and Max 63, so pixel 0x0400 yields 32 out of 63
// before scaling.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;
    explicit TChannel(std::uint32_t mask) : Mask(mask) {
        // A zero mask would give a shift of 32, which is undefined for a 32-bit value; the fields
        // keep their zeros instead.
        if (mask == 0) return;
        Shift = std::countr_zero(mask);
        Max = mask >> Shift;
    }
    std::uint8_t Get(std::uint32_t pixel) const {
        return raster::ScaleToByte((pixel & Mask) >> Shift, Max);
    }
};

// The rows of an uncompressed picture as the file stores them.
struct TFileRows {
    // Points into the file data and owns nothing, so the data must outlive the decoding.
    const std::uint8_t* Bits;
    std::int64_t Stride;
    std::int64_t Used; // bytes of pixels in a row, without the padding
    int Width;
    // Rows are numbered as in the file, and ImageRow gives the matching image row. In the last row
    // only the first Used bytes are sure to exist, so decoders must not copy a whole Stride.
    const std::uint8_t* Row(std::int64_t r) const { return Bits + r * Stride; }
};

std::unique_ptr<TBitmap> DecodeIndexed(const TByteReader& in, const THeader& h,
                                       const TFileRows& rows, const TDecodeLimits& limits) {
    // Read before the image is created, so a file without a table is refused before that memory is
    // taken.
    QList<QRgb> table = ReadPalette(in, h);
    if (h.BitCount == 1) {
        QImage image = NewImage(h.Width, h.Height, QImage::Format_Mono, limits, kName);
        // Format_Mono also keeps the leftmost pixel in the high bit, so packed rows can be copied
        // without unpacking.
        for (std::int64_t r = 0; r < h.Height; ++r)
            std::memcpy(image.scanLine(ImageRow(h, r)), rows.Row(r),
                        static_cast<std::size_t>(rows.Used));
        // Pixels can be 0 or 1 whatever the table holds, so two entries are always asked for.
        raster::PadColorTable(table, 2);
        image.setColorTable(table);
        return std::make_unique<TBitmap>(image);
    }
    // 2- and 4-bit pixels are widened to one byte each; 8-bit rows are copied as they are.
    QImage image = NewImage(h.Width, h.Height, QImage::Format_Indexed8, limits, kName);
    const int bpp = h.BitCount;
    const int perByte = 8 / bpp;
    const std::uint8_t mask = static_cast<std::uint8_t>((1 << bpp) - 1);
    for (std::int64_t r = 0; r < h.Height; ++r) {
        const std::uint8_t* src = rows.Row(r);
        std::uint8_t* dst = image.scanLine(ImageRow(h, r));
        if (bpp == 8) {
            std::memcpy(dst, src, static_cast<std::size_t>(rows.Width));
            continue;
        }
        for (int x = 0; x < rows.Width; ++x) {
            // The leftmost pixel sits in the highest bits. At 4 bits the shifts are 4 and 0, so
            // byte 0xA7 gives 10 and then 7; at 2 bits they are 6, 4, 2 and 0.
            const int shift = 8 - bpp * (x % perByte + 1);
            dst[x] = static_cast<std::uint8_t>((src[x / perByte] >> shift) & mask);
        }
    }
    FinishIndexed(image, table);
    return std::make_unique<TBitmap>(image);
}

std::unique_ptr<TBitmap> DecodeBgr24(const THeader& h, const TFileRows& rows,
                                     const TDecodeLimits& limits) {
    QImage image = NewImage(h.Width, h.Height, QImage::Format_BGR888, limits, kName);
    // Format_BGR888 has the byte order of the file, so whole rows are copied. Only Width * 3 bytes
    // are taken, since the last row may lack its padding.
    for (std::int64_t r = 0; r < h.Height; ++r)
        std::memcpy(image.scanLine(ImageRow(h, r)), rows.Row(r),
                    static_cast<std::size_t>(rows.Width) * 3);
    return std::make_unique<TBitmap>(image);
}

// 5-5-5 and 5-6-5 words, as Qt stores them.
std::unique_ptr<TBitmap> DecodeRgb16(const THeader& h, const TFileRows& rows, bool is555,
                                     const TDecodeLimits& limits) {
    QImage image = NewImage(h.Width, h.Height, is555 ? QImage::Format_RGB555 : QImage::Format_RGB16,
                            limits, kName);
    for (std::int64_t r = 0; r < h.Height; ++r) {
        const std::uint8_t* src = rows.Row(r);
        auto* dst = reinterpret_cast<std::uint16_t*>(image.scanLine(ImageRow(h, r)));
        for (int x = 0; x < rows.Width; ++x) {
            std::uint16_t v = static_cast<std::uint16_t>(src[2 * x] | (src[2 * x + 1] << 8));
            // The top bit of a 5-5-5 word carries no colour and is cleared: 0xffff is stored as
            // 0x7fff.
            dst[x] = is555 ? static_cast<std::uint16_t>(v & 0x7fff) : v;
        }
    }
    return std::make_unique<TBitmap>(image);
}

// The file's bytes are already blue, green, red, (alpha).
std::unique_ptr<TBitmap> DecodeBgra32(const THeader& h, const TFileRows& rows, bool alpha,
                                      const TDecodeLimits& limits) {
    QImage image = NewImage(h.Width, h.Height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32,
                            limits, kName);
    for (std::int64_t r = 0; r < h.Height; ++r) {
        const std::uint8_t* src = rows.Row(r);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(ImageRow(h, r)));
        for (int x = 0; x < rows.Width; ++x) {
            const std::uint8_t* p = src + 4 * x;
            // Without an alpha mask the fourth byte has no meaning, so the pixel is made opaque
            // whatever the file holds there.
            dst[x] = qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
        }
    }
    raster::DropAlphaIfAllZero(image);
    return std::make_unique<TBitmap>(image);
}

// Any other bit fields: each channel scaled from its own width to 8 bits.
std::unique_ptr<TBitmap> DecodeBitFields(const THeader& h, const TFileRows& rows,
                                         const std::uint32_t (&masks)[4],
                                         const TDecodeLimits& limits) {
    const TChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const bool hasAlpha = masks[3] != 0;
    // Alpha needs ARGB32. Without it, 32-bit files stay at 32 bits, while 16-bit ones become
    // 24-bit, which has room for the 8 bits each channel is scaled to.
    QImage::Format format = hasAlpha           ? QImage::Format_ARGB32
                            : h.BitCount == 32 ? QImage::Format_RGB32
                                               : QImage::Format_BGR888;
    QImage image = NewImage(h.Width, h.Height, format, limits, kName);
    for (std::int64_t r = 0; r < h.Height; ++r) {
        const std::uint8_t* src = rows.Row(r);
        std::uint8_t* dst = image.scanLine(ImageRow(h, r));
        for (int x = 0; x < rows.Width; ++x) {
            std::uint32_t v;
            if (h.BitCount == 16) {
                v = static_cast<std::uint32_t>(src[2 * x] | (src[2 * x + 1] << 8));
            } else {
                const std::uint8_t* p = src + 4 * x;
                // Assembled from little-endian bytes; each is widened first, since shifting a
                // promoted int by 24 could reach its sign bit.
                v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                    (static_cast<std::uint32_t>(p[2]) << 16) |
                    (static_cast<std::uint32_t>(p[3]) << 24);
            }
            if (format == QImage::Format_BGR888) {
                dst[3 * x] = blue.Get(v);
                dst[3 * x + 1] = green.Get(v);
                dst[3 * x + 2] = red.Get(v);
            } else {
                reinterpret_cast<QRgb*>(dst)[x] =
                    qRgba(red.Get(v), green.Get(v), blue.Get(v), hasAlpha ? alpha.Get(v) : 255);
            }
        }
    }
    raster::DropAlphaIfAllZero(image);
    return std::make_unique<TBitmap>(image);
}

std::unique_ptr<TBitmap> DecodeUncompressed(const TByteReader& in, const THeader& h,
                                            const TDecodeLimits& limits) {
    const std::int64_t rowBits = h.Width * h.BitCount;
    // Rows are padded to 4 bytes. For 5 pixels of 24 bits, the 120 bits take 15 used bytes and a
    // stride of 16.
    const std::int64_t stride = (rowBits + 31) / 32 * 4;
    const std::int64_t used = (rowBits + 7) / 8;
    // The padding of the last row may be missing; everything else must be there.
    if (static_cast<std::uint64_t>(stride * (h.Height - 1) + used) > in.Size() - h.BitsOffset)
        FailPicture(kName, "pixels tronqués");
    const TFileRows rows{
        in.Bytes(h.BitsOffset, static_cast<std::size_t>(stride * (h.Height - 1) + used)), stride,
        used, static_cast<int>(h.Width)};

    if (h.BitCount <= 8) return DecodeIndexed(in, h, rows, limits);
    if (h.BitCount == 24) return DecodeBgr24(h, rows, limits);

    // Copied because the header is const and the masks may still be replaced or trimmed.
    std::uint32_t masks[4];
    std::copy(std::begin(h.Masks), std::end(h.Masks), masks);
    if (h.Compression == kRgb) {
        // Plain 16 bits are 5-5-5, plain 32 bits have an unused fourth byte.
        if (h.BitCount == 16) {
            masks[0] = 0x7c00;
            masks[1] = 0x03e0;
            masks[2] = 0x001f;
        } else {
            masks[0] = 0xff0000;
            masks[1] = 0xff00;
            masks[2] = 0xff;
        }
        masks[3] = 0;
    }
    // A 16-bit pixel has no higher bits, so stray ones in a mask are dropped. They would otherwise
    // inflate the channel's Max and hide a match with the common layouts below.
    if (h.BitCount == 16)
        for (std::uint32_t& mask : masks)
            mask &= 0xffff;

    // These two layouts match Qt's 16-bit formats exactly and keep their depth. A 16-bit picture
    // with an alpha mask, such as 0x8000, goes on to DecodeBitFields.
    if (h.BitCount == 16 && masks[3] == 0 && masks[2] == 0x1f &&
        ((masks[0] == 0x7c00 && masks[1] == 0x3e0) || (masks[0] == 0xf800 && masks[1] == 0x7e0)))
        return DecodeRgb16(h, rows, masks[0] == 0x7c00, limits);
    // Here the masks describe bytes stored blue, green, red and then alpha or filler, so no
    // scaling is needed.
    if (h.BitCount == 32 && masks[0] == 0xff0000 && masks[1] == 0xff00 && masks[2] == 0xff &&
        (masks[3] == 0 || masks[3] == 0xff000000u))
        return DecodeBgra32(h, rows, masks[3] != 0, limits);
    return DecodeBitFields(h, rows, masks, limits);
}

// RLE8, RLE4 and RLE24: runs and absolute runs of pixels (palette indexes of a byte or a
// half byte, or colours of three bytes, blue, green and red), with end-of-line,
// end-of-bitmap and delta escapes. Runs past the right edge are clipped. Without an image
// the stream is only walked, to refuse one that ends early before anything is allocated.
void PlayRle(const TByteReader& in, const THeader& h, QImage* image) {
    const bool rle4 = h.Compression == kRle4;
    const std::size_t pixel = h.Compression == kRle24 ? 3 : 1; // bytes of a pixel
    const std::size_t end = in.Size();
    const std::uint8_t* data = in.Bytes(0, end);
    // ReadHeader made sure that this lies within the data. Every advance below is preceded by a
    // length check or limited to what is left, so p never passes end and end - p cannot wrap
    // around.
    std::size_t p = h.BitsOffset;
    std::int64_t x = 0, y = 0;
    std::uint8_t* row = image ? image->scanLine(ImageRow(h, 0)) : nullptr;
    auto put = [&](const std::uint8_t* value) {
        // x keeps counting past the right edge while nothing is written, so a long run is cut off
        // and does not spill into the next row.
        if (row && x < h.Width)
            std::memcpy(row + static_cast<std::size_t>(x) * pixel, value, pixel);
        ++x;
    };
    auto putIndex = [&](std::uint8_t index) { put(&index); };
    auto moveTo = [&](std::int64_t newY) {
        y = newY;
        // When y leaves the picture, row still points to the old line; the loop then ends before
        // it can be used.
        if (image && y < h.Height) row = image->scanLine(ImageRow(h, y));
    };
    bool finished = false;
    // Decoding stops at the end-of-bitmap escape or once y has passed the last row, so a stream
    // that closes each row but lacks the final escape is accepted.
    while (!finished && y < h.Height) {
        if (end - p < 2) FailPicture(kName, "données RLE tronquées");
        const std::uint8_t count = data[p], value = data[p + 1];
        if (count > 0) {
            // An RLE24 run takes four bytes, the count and three for the colour, so the two-byte
            // check above is not enough for it.
            if (end - p < 1 + pixel) FailPicture(kName, "données RLE tronquées");
            const std::uint8_t* colour = data + p + 1;
            p += 1 + pixel;
            // When only walking, there is nothing to paint; what counts is that p and y move
            // exactly as they do in the painting pass.
            if (!row) {
                x += count;
                continue;
            }
            for (int i = 0; i < count; ++i) {
                if (rle4)
                    putIndex(static_cast<std::uint8_t>(i % 2 ? value & 0x0f : value >> 4));
                else
                    put(colour);
            }
            continue;
        }
        // A zero count makes the second byte an escape: 0, 1 and 2 have fixed meanings, and from 3
        // up it is the number of literal pixels that follow.
        p += 2;
        switch (value) {
        case 0:
            x = 0;
            moveTo(y + 1);
            break;
        case 1:
            finished = true;
            break;
        case 2:
            if (end - p < 2) FailPicture(kName, "données RLE tronquées");
            // A delta moves right and down relative to the current place, and the pixels it jumps
            // over are not written.
            x += data[p];
            moveTo(y + data[p + 1]);
            p += 2;
            break;
        default: {
            // Five RLE4 pixels take 3 bytes, and the stream advances by 4; three RLE24 pixels take
            // 9 and advance by 10. The pad byte may be missing at the very end of the data, the
            // pixels may not.
            const std::size_t bytes = rle4 ? (value + 1u) / 2 : value * pixel;
            if (end - p < bytes) FailPicture(kName, "données RLE tronquées");
            for (int i = 0; row && i < value; ++i) {
                if (rle4) {
                    const std::uint8_t b = data[p + i / 2];
                    putIndex(static_cast<std::uint8_t>(i % 2 ? b & 0x0f : b >> 4));
                } else {
                    put(data + p + static_cast<std::size_t>(i) * pixel);
                }
            }
            // Absolute runs are padded to a 16-bit boundary.
            p += std::min<std::size_t>((bytes + 1) & ~std::size_t{1}, end - p);
            break;
        }
        }
    }
}

std::unique_ptr<TBitmap> DecodeRle(const TByteReader& in, const THeader& h,
                                   const TDecodeLimits& limits) {
    if (h.Compression == kRle24) {
        // The first pass fails on truncated data before the image is allocated; the second reads
        // the same bytes in the same way and paints.
        PlayRle(in, h, nullptr);
        QImage image = NewImage(h.Width, h.Height, QImage::Format_BGR888, limits, kName);
        PlayRle(in, h, &image);
        return std::make_unique<TBitmap>(image);
    }
    QList<QRgb> table = ReadPalette(in, h);
    PlayRle(in, h, nullptr);
    // RLE4 pixels also get a byte each, because PlayRle writes one index per byte.
    QImage image = NewImage(h.Width, h.Height, QImage::Format_Indexed8, limits, kName);
    PlayRle(in, h, &image);
    FinishIndexed(image, table);
    return std::make_unique<TBitmap>(image);
}

} // namespace

std::unique_ptr<TBitmap> DecodeBmp(const std::uint8_t* data, std::size_t size,
                                   const TDecodeLimits& limits) {
    TByteReader in(data, size, kName);
    const THeader h = ReadHeader(in);
    // Comes before any decoder runs, so a header with huge sides is turned away before memory is
    // requested for its pixels.
    CheckPictureSize(h.Width, h.Height, limits, kName);
    if (h.Compression == kRle8 || h.Compression == kRle4 || h.Compression == kRle24)
        return DecodeRle(in, h, limits);
    return DecodeUncompressed(in, h, limits);
}

std::unique_ptr<TGraphic> ReadBmpPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits) {
    // The same decoder, with ownership of the result passed on as the base type TGraphic.
    return DecodeBmp(data, size, limits);
}
