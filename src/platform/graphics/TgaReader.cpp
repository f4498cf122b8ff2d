// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/TgaReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Turns a Targa file held in memory into a bitmap. DecodeTga has ReadHeader validate the header
// and settle the alpha question, checks the size against the limits, then gets the pixels in file
// order from PixelBytes and writes them to their place in the image. One THeader carries the
// decisions between these steps. The pixels take one of three routes: 8-bit with a palette, direct
// copies of 15-, 16- or 24-bit colour, or 32-bit colours built one by one. Failures found here
// leave through FailPicture, with kName as the format name.
constexpr const char* kName = "Targa";

enum TKind { kMapped = 1, kTrueColor = 2, kGrey = 3 };

// Attribute types of the TGA 2.0 extension area.
enum TAlphaUse { kAlphaUnknown = -1, kNoAlpha = 0, kAlpha = 3, kPremultiplied = 4 };

// What ReadHeader learned, with its checks already passed: later code relies on Kind and Depth
// being a supported pair and on both dimensions being at least 1.
struct THeader {
    int Kind = 0;
    bool Rle = false;
    // The pixel index that the first stored map entry answers to; with 16 here, index 16 selects
    // entry 0.
    int CmapFirst = 0;
    int CmapLength = 0;
    int CmapBits = 0;
    std::size_t CmapOffset = 0;
    // 64-bit because two 16-bit dimensions can multiply to 65535 * 65535 = 4294836225, too large
    // for a 32-bit int.
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    int Depth = 0;
    int BytesPerPixel = 0;
    bool RightToLeft = false;
    bool TopDown = false;
    bool UseAlpha = false;
    bool Premultiplied = false;
    std::size_t PixelOffset = 0;
};

// Looks for the 26-byte footer at the end of the file: a 4-byte extension offset, 4 bytes skipped
// here, then the signature. kAlphaUnknown means there is no usable extension area, and the caller
// falls back on the header.
int ExtensionAttributes(const TByteReader& in) {
    static const char kSignature[] = "TRUEVISION-XFILE.";
    if (in.Size() < 18 + 26) return kAlphaUnknown;
    // The 18 bytes compared are the 17 visible characters plus the terminating zero of the
    // literal.
    if (std::memcmp(in.Bytes(in.Size() - 18, 18), kSignature, 18) != 0) return kAlphaUnknown;
    const std::uint32_t ext = in.U32LE(in.Size() - 26);
    // An offset below 18 would point into the header, and 0 falls under the same test. The area
    // must lie inside the file and state its own length as 495 before its last byte, at 494, is
    // used.
    if (ext < 18 || !in.Has(ext, 495) || in.U16LE(ext) != 495) return kAlphaUnknown;
    return in.U8(ext + 494);
}

THeader ReadHeader(const TByteReader& in) {
    if (in.Size() < 18) FailPicture(kName, "en-tête tronqué");
    THeader h;
    const int idLength = in.U8(0);
    const int cmapType = in.U8(1);
    const int type = in.U8(2);
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        FailPicture(kName, "type d'image non pris en charge");
    // Run-length types are the raw ones plus 8, so the mask maps 9, 10 and 11 to 1, 2 and 3, the
    // values of TKind.
    h.Kind = type & 7;
    h.Rle = type >= 9;
    if (cmapType > 1 || (h.Kind == kMapped && cmapType != 1))
        FailPicture(kName, "type de palette invalide");
    h.CmapFirst = in.U16LE(3);
    h.CmapLength = in.U16LE(5);
    h.CmapBits = in.U8(7);
    h.Width = in.U16LE(12);
    h.Height = in.U16LE(14);
    h.Depth = in.U8(16);
    // For example, 0x28 has bit 0x20 set, so rows start at the top, and 8 in the low four bits, so
    // the header announces alpha.
    const int descriptor = in.U8(17);
    h.RightToLeft = descriptor & 0x10;
    h.TopDown = descriptor & 0x20;

    std::size_t offset = 18 + static_cast<std::size_t>(idLength);
    // A true-colour or grey file may carry a map too. It is not used for colours, but its bytes
    // must still be stepped over to find the pixels, and its entry size is therefore not
    // restricted.
    if (cmapType == 1) {
        if (h.Kind == kMapped && h.CmapBits != 15 && h.CmapBits != 16 && h.CmapBits != 24 &&
            h.CmapBits != 32)
            FailPicture(kName, "taille d'entrée de palette invalide");
        const std::size_t bytes = static_cast<std::size_t>(h.CmapLength) * ((h.CmapBits + 7) / 8);
        in.Bytes(offset, bytes);
        h.CmapOffset = offset;
        offset += bytes;
    }
    h.PixelOffset = offset;

    bool depthOk = false;
    switch (h.Kind) {
    case kMapped:
        depthOk = h.Depth == 8 || h.Depth == 16;
        break;
    case kTrueColor:
        depthOk = h.Depth == 15 || h.Depth == 16 || h.Depth == 24 || h.Depth == 32;
        break;
    case kGrey:
        depthOk = h.Depth == 8 || h.Depth == 16;
        break;
    }
    if (!depthOk) FailPicture(kName, "profondeur de pixel non prise en charge");
    h.BytesPerPixel = (h.Depth + 7) / 8;
    if (h.Width < 1 || h.Height < 1) FailPicture(kName, "taille invalide");

    // The extension area, when present, has the last word on alpha; otherwise the
    // header's attribute bits do.
    const int attributes = ExtensionAttributes(in);
    if (attributes == kAlphaUnknown)
        h.UseAlpha = (descriptor & 0x0f) != 0;
    else
        h.UseAlpha = attributes == kAlpha || attributes == kPremultiplied;
    h.Premultiplied = attributes == kPremultiplied;
    return h;
}

// The pixels in file order (rows from the origin's edge), raw or decoded from runs.
// Runs may cross rows; a run past the last pixel is clipped.
const std::uint8_t* PixelBytes(const TByteReader& in, const THeader& h,
                               std::vector<std::uint8_t>& buffer) {
    const std::size_t bpp = static_cast<std::size_t>(h.BytesPerPixel);
    const std::size_t total = static_cast<std::size_t>(h.Width * h.Height) * bpp;
    // Raw pixels are not copied: the result points into the input and buffer stays empty. Decoded
    // runs are returned as a pointer into buffer, so the caller must keep both alive and leave
    // buffer unchanged while reading pixels.
    if (!h.Rle) return in.Bytes(h.PixelOffset, total);
    // Each packet of at most 128 pixels takes at least 1 + bpp bytes: refuse a file too
    // short to hold the picture before allocating for it.
    const std::size_t pixels = static_cast<std::size_t>(h.Width * h.Height);
    if ((pixels + 127) / 128 * (1 + bpp) > in.Size() - h.PixelOffset)
        FailPicture(kName, "données RLE tronquées");
    buffer.assign(total, 0);
    const std::uint8_t* data = in.Bytes(0, in.Size());
    const std::size_t end = in.Size();
    std::size_t p = h.PixelOffset, o = 0;
    while (o < total) {
        if (p >= end) FailPicture(kName, "données RLE tronquées");
        const std::uint8_t head = data[p++];
        const std::size_t n = (head & 0x7fu) + 1;
        // The low seven bits hold the count minus one: 0x82 repeats one pixel 3 times, 0x02 is
        // followed by 3 separate pixels. Since total and o are multiples of bpp, the clipped size
        // is too, and the copies below cannot run past the buffer.
        const std::size_t bytes = std::min(n * bpp, total - o);
        if (head & 0x80) {
            if (end - p < bpp) FailPicture(kName, "données RLE tronquées");
            for (std::size_t i = 0; i < bytes; i += bpp)
                std::memcpy(&buffer[o + i], data + p, bpp);
            p += bpp;
        } else {
            // Just the bytes still wanted have to be present, so a final packet that is clipped
            // may also be cut short in the file. The advance below is capped for the same reason,
            // keeping p at or below end.
            if (end - p < bytes) FailPicture(kName, "données RLE tronquées");
            std::memcpy(&buffer[o], data + p, bytes);
            p += std::min(n * bpp, end - p);
        }
        o += bytes;
    }
    return buffer.data();
}

// Five bits each of red, green and blue from the top down, below one attribute bit: 0x7c00 is full
// red with that bit clear, so its alpha is 0 if alpha counts and 255 otherwise.
QRgb Color16(std::uint16_t v, bool alpha) {
    return qRgba(raster::Widen5((v >> 10) & 0x1f), raster::Widen5((v >> 5) & 0x1f),
                 raster::Widen5(v & 0x1f), alpha ? ((v & 0x8000) ? 255 : 0) : 255);
}

// One colour-map or pixel entry of 15, 16, 24 or 32 bits (blue, green, red, alpha).
QRgb Entry(const std::uint8_t* p, int bits, bool alpha) {
    switch (bits) {
    case 15:
        return Color16(static_cast<std::uint16_t>(p[0] | (p[1] << 8)), false);
    case 16:
        return Color16(static_cast<std::uint16_t>(p[0] | (p[1] << 8)), alpha);
    case 24:
        return qRgb(p[2], p[1], p[0]);
    default:
        return qRgba(p[2], p[1], p[0], alpha ? p[3] : 255);
    }
}

// Holds just the stored entries, so position 0 stands for index CmapFirst and callers must allow
// for that shift.
QList<QRgb> ColorMap(const TByteReader& in, const THeader& h, bool alpha) {
    const int entryBytes = (h.CmapBits + 7) / 8;
    const std::uint8_t* p =
        in.Bytes(h.CmapOffset, static_cast<std::size_t>(h.CmapLength) * entryBytes);
    QList<QRgb> map;
    map.reserve(h.CmapLength);
    bool anyAlpha = false;
    for (int i = 0; i < h.CmapLength; ++i, p += entryBytes) {
        map.push_back(Entry(p, h.CmapBits, alpha));
        anyAlpha = anyAlpha || qAlpha(map.back()) != 0;
    }
    // A map whose alpha is 0 everywhere has no real alpha.
    if (alpha && !anyAlpha)
        for (QRgb& c : map)
            c |= 0xff000000u;
    return map;
}

// Divides the colours by alpha, rounding to nearest: 64 at alpha 128 gives (16320 + 64) / 128 =
// 128. A colour larger than its alpha would exceed 255 and is capped; alpha 0 returns early
// because it cannot be a divisor.
QRgb Unpremultiplied(QRgb c) {
    const int a = qAlpha(c);
    if (a == 0) return 0;
    auto un = [a](int v) { return std::min(255, (v * 255 + a / 2) / a); };
    return qRgba(un(qRed(c)), un(qGreen(c)), un(qBlue(c)), a);
}

} // namespace

std::unique_ptr<TBitmap> DecodeTga(const std::uint8_t* data, std::size_t size,
                                   const TDecodeLimits& limits) {
    TByteReader in(data, size, kName);
    const THeader h = ReadHeader(in);
    // Must come before PixelBytes, which allocates a buffer of the full picture size for
    // run-length data.
    CheckPictureSize(h.Width, h.Height, limits, kName);
    std::vector<std::uint8_t> buffer;
    const std::uint8_t* pixels = PixelBytes(in, h, buffer);
    const int width = static_cast<int>(h.Width);
    const std::size_t bpp = static_cast<std::size_t>(h.BytesPerPixel);
    const std::size_t fileStride = static_cast<std::size_t>(width) * bpp;
    auto imageRow = [&](std::int64_t r) {
        return static_cast<int>(h.TopDown ? r : h.Height - 1 - r);
    };
    auto imageX = [&](int c) { return h.RightToLeft ? width - 1 - c : c; };

    // 8-bit output: colour-mapped with 8-bit indexes and a map that fits, or greyscale
    // without alpha (of a 16-bit grey pixel the first byte is the grey).
    const bool mappedIndexed =
        h.Kind == kMapped && h.Depth == 8 && h.CmapFirst + h.CmapLength <= 256;
    // An 8-bit grey pixel has no second byte to hold alpha, so it takes this route whatever
    // UseAlpha says.
    const bool greyIndexed = h.Kind == kGrey && (h.Depth == 8 || !h.UseAlpha);
    if (mappedIndexed || greyIndexed) {
        QImage image = NewImage(h.Width, h.Height, QImage::Format_Indexed8, limits, kName);
        for (std::int64_t r = 0; r < h.Height; ++r) {
            const std::uint8_t* src = pixels + static_cast<std::size_t>(r) * fileStride;
            std::uint8_t* dst = image.scanLine(imageRow(r));
            for (int c = 0; c < width; ++c)
                dst[imageX(c)] = src[c * bpp];
        }
        QList<QRgb> table;
        if (greyIndexed) {
            for (int i = 0; i < 256; ++i)
                table.push_back(qRgb(i, i, i));
        } else {
            // Index i shows map entry i - first; those below the first entry are black.
            raster::PadColorTable(table, h.CmapFirst);
            table.append(ColorMap(in, h, h.UseAlpha));
            // Needs the finished pixels, since the table is extended to the highest index in use:
            // with 20 entries and a pixel of 40, it is asked to reach 41.
            raster::PadColorTable(table, raster::MaxIndex(image) + 1);
        }
        image.setColorTable(table);
        return std::make_unique<TBitmap>(image);
    }

    if (h.Kind == kTrueColor && !h.UseAlpha && h.Depth <= 24) {
        const bool words = h.Depth <= 16;
        QImage image =
            NewImage(h.Width, h.Height, words ? QImage::Format_RGB555 : QImage::Format_BGR888,
                     limits, kName);
        for (std::int64_t r = 0; r < h.Height; ++r) {
            const std::uint8_t* src = pixels + static_cast<std::size_t>(r) * fileStride;
            std::uint8_t* dst = image.scanLine(imageRow(r));
            for (int c = 0; c < width; ++c) {
                const std::uint8_t* p = src + c * bpp;
                const int x = imageX(c);
                if (words) {
                    // The word is put together from bytes, low one first, so the result does not
                    // depend on the machine's byte order. The mask clears the attribute bit, which
                    // RGB555 does not use.
                    reinterpret_cast<std::uint16_t*>(dst)[x] =
                        static_cast<std::uint16_t>((p[0] | (p[1] << 8)) & 0x7fff);
                } else {
                    // The file stores blue, green, red, the byte order of BGR888, so no swap is
                    // needed.
                    std::memcpy(dst + 3 * x, p, 3);
                }
            }
        }
        return std::make_unique<TBitmap>(image);
    }

    // Everything else goes through 32-bit colours: pictures with alpha, 32-bit colour,
    // 16-bit indexes or maps larger than an 8-bit palette.
    const bool alphaOut = h.UseAlpha;
    QImage image = NewImage(h.Width, h.Height,
                            alphaOut ? QImage::Format_ARGB32 : QImage::Format_RGB32, limits, kName);
    QList<QRgb> map;
    if (h.Kind == kMapped) map = ColorMap(in, h, h.UseAlpha);
    for (std::int64_t r = 0; r < h.Height; ++r) {
        const std::uint8_t* src = pixels + static_cast<std::size_t>(r) * fileStride;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(imageRow(r)));
        for (int c = 0; c < width; ++c) {
            const std::uint8_t* p = src + c * bpp;
            QRgb color;
            if (h.Kind == kMapped) {
                // With CmapFirst 100, a pixel of 103 picks entry 3. Pixels below the first entry
                // or beyond the last become black instead of reading outside the map.
                const int index = (h.Depth == 8 ? p[0] : p[0] | (p[1] << 8)) - h.CmapFirst;
                color = index >= 0 && index < map.size() ? map[index] : qRgb(0, 0, 0);
            } else if (h.Kind == kGrey) {
                // Grey gets this far just as 16 bits with alpha, greyIndexed having taken the
                // rest, so p[1] exists and is the alpha.
                color = qRgba(p[0], p[0], p[0], p[1]);
            } else {
                color = Entry(p, h.Depth, alphaOut);
            }
            if (!alphaOut)
                color |= 0xff000000u;
            else if (h.Premultiplied)
                color = Unpremultiplied(color);
            dst[imageX(c)] = color;
        }
    }
    // Has to follow the loop, as whether alpha is 0 everywhere is known once the last pixel is
    // written.
    raster::DropAlphaIfAllZero(image);
    return std::make_unique<TBitmap>(image);
}

std::unique_ptr<TGraphic> ReadTgaPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits) {
    return DecodeTga(data, size, limits);
}
