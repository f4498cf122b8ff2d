// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/PcxReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Decodes a PCX image held in memory into a bitmap. DecodePcx checks the header, settles one of
// five pixel layouts and refuses oversized or too short files before it allocates the image. One
// TRleReader then serves the whole picture, handing out one scan line of all planes at a time, and
// each line is rearranged into rows of the chosen QImage format. The colour table, for layouts
// that use one, is attached last.
constexpr const char* kName = "PCX";
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kVgaPaletteSize = 769; // marker 0x0c and 256 RGB triples

// The 16 colours of the EGA default palette, for files that carry none.
constexpr QRgb kEgaColors[16] = {
    0xff000000, 0xff0000aa, 0xff00aa00, 0xff00aaaa, 0xffaa0000, 0xffaa00aa, 0xffaa5500, 0xffaaaaaa,
    0xff555555, 0xff5555ff, 0xff55ff55, 0xff55ffff, 0xffff5555, 0xffff55ff, 0xffffff55, 0xffffffff,
};

// Scan-line bytes from the RLE stream: a byte of 0xc0 or more repeats the next byte
// (its low six bits times). Runs may go on into the next row or plane.
class TRleReader {
public:
    // begin and end are offsets into data. Nothing from end onwards is taken, which keeps a
    // palette stored after the pixels out of the stream.
    TRleReader(const std::uint8_t* data, std::size_t begin, std::size_t end, bool encoded)
        : FData(data), FPos(begin), FEnd(end), FEncoded(encoded) {}

    // Fills exactly count bytes or fails. What is left of a run stays in FRun and FValue for the
    // next call: with the bytes 0xc5 0x20 and a count of 3, three bytes of 0x20 are written and
    // the next call begins with the other two.
    void Read(std::uint8_t* out, std::size_t count) {
        std::size_t o = 0;
        while (o < count) {
            if (FRun > 0) {
                const std::size_t n = std::min<std::size_t>(FRun, count - o);
                std::memset(out + o, FValue, n);
                FRun -= n;
                o += n;
                continue;
            }
            if (FPos >= FEnd) FailPicture(kName, "pixels tronqués");
            const std::uint8_t b = FData[FPos++];
            // In encoded data a literal of 0xc0 or more has to be written as a run of one, such as
            // 0xc1 0xff. A run of zero (0xc0) uses up its two bytes and yields nothing. Raw data
            // takes every value as it is.
            if (FEncoded && b >= 0xc0) {
                if (FPos >= FEnd) FailPicture(kName, "pixels tronqués");
                FValue = FData[FPos++];
                FRun = b & 0x3fu;
            } else {
                out[o++] = b;
            }
        }
    }

private:
    const std::uint8_t* FData;
    std::size_t FPos, FEnd;
    bool FEncoded;
    std::size_t FRun = 0;
    std::uint8_t FValue = 0;
};

QList<QRgb> HeaderPalette(const TByteReader& in, int count) {
    QList<QRgb> table;
    // The 48 bytes hold 16 RGB triples, so count must not exceed 16.
    const std::uint8_t* p = in.Bytes(16, 48);
    for (int i = 0; i < count; ++i)
        table.push_back(qRgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    return table;
}

} // namespace

std::unique_ptr<TBitmap> DecodePcx(const std::uint8_t* data, std::size_t size,
                                   const TDecodeLimits& limits) {
    TByteReader in(data, size, kName);
    // The size is tested first, so that the fixed header offsets read from here on lie inside the
    // buffer.
    if (size < kHeaderSize || in.U8(0) != 0x0a) FailPicture(kName, "ce n'est pas un fichier PCX");
    const int version = in.U8(1);
    const int encoding = in.U8(2);
    const int bits = in.U8(3);
    if (version != 0 && version != 2 && version != 3 && version != 4 && version != 5)
        FailPicture(kName, "version inconnue");
    if (encoding > 1) FailPicture(kName, "codage inconnu");
    const int xMin = in.U16LE(4), yMin = in.U16LE(6), xMax = in.U16LE(8), yMax = in.U16LE(10);
    if (xMax < xMin || yMax < yMin) FailPicture(kName, "fenêtre invalide");
    // The window includes both of its edges: 0 to 639 is 640 pixels.
    const std::int64_t width = std::int64_t{xMax} - xMin + 1;
    const std::int64_t height = std::int64_t{yMax} - yMin + 1;
    const int planes = in.U8(65);
    const std::size_t bytesPerLine = in.U16LE(66);

    const bool mono = bits == 1 && planes == 1;
    const bool packed = (bits == 2 || bits == 4) && planes == 1;
    const bool planar = bits == 1 && planes >= 2 && planes <= 4;
    const bool indexed8 = bits == 8 && planes == 1;
    const bool rgb = bits == 8 && (planes == 3 || planes == 4);
    if (!mono && !packed && !planar && !indexed8 && !rgb)
        FailPicture(kName, "bits et plans non pris en charge");
    CheckPictureSize(width, height, limits, kName);
    // A plane's row must hold the full width: 10 pixels of 1 bit need 2 bytes, as 1 byte gives
    // only 8 bits. The row copies and index computations below rely on this to stay inside the
    // line.
    if (static_cast<std::int64_t>(bytesPerLine) * 8 < width * bits)
        FailPicture(kName, "lignes plus courtes que la largeur de l'image");

    // The 256-colour palette sits at the end of the file, after the pixels.
    std::size_t dataEnd = size;
    bool vgaPalette = false;
    if (indexed8 && size >= kHeaderSize + kVgaPaletteSize &&
        in.U8(size - kVgaPaletteSize) == 0x0c) {
        vgaPalette = true;
        dataEnd = size - kVgaPaletteSize;
    }

    // A run of two bytes yields at most 63: refuse a file too short for its rows before
    // allocating anything.
    const std::size_t lineBytes = bytesPerLine * static_cast<std::size_t>(planes);
    // Up to 262140 bytes a line times 65536 rows does not fit in 32 bits.
    const std::uint64_t total =
        static_cast<std::uint64_t>(lineBytes) * static_cast<std::uint64_t>(height);
    // 64000 encoded bytes need 1015 full runs, 2030 bytes, and at least one byte for the 55 left
    // over: 2031. This is a lower bound, since a single leftover may be one literal byte.
    const std::uint64_t minimum = encoding ? total / 63 * 2 + (total % 63 ? 1 : 0) : total;
    // dataEnd is at least kHeaderSize here, with or without the palette, so the subtraction cannot
    // wrap.
    if (minimum > dataEnd - kHeaderSize) FailPicture(kName, "pixels tronqués");

    const QImage::Format format =
        mono  ? QImage::Format_Mono
        : rgb ? (planes == 4 ? QImage::Format_ARGB32 : QImage::Format_BGR888)
              : QImage::Format_Indexed8;
    QImage image = NewImage(width, height, format, limits, kName);
    TRleReader rle(in.Bytes(0, size), kHeaderSize, dataEnd, encoding == 1);
    std::vector<std::uint8_t> line(lineBytes);
    const int w = static_cast<int>(width);
    for (int y = 0; y < height; ++y) {
        // Padding and all planes are read even where they are not used, so that the next row
        // starts at its proper place in the stream.
        rle.Read(line.data(), lineBytes);
        std::uint8_t* dst = image.scanLine(y);
        if (mono) {
            // PCX and Format_Mono both keep the leftmost pixel in the highest bit, so whole bytes
            // can be copied.
            std::memcpy(dst, line.data(), static_cast<std::size_t>((w + 7) / 8));
        } else if (packed) {
            const int perByte = 8 / bits;
            const int mask = (1 << bits) - 1;
            // The leftmost pixel sits in the highest bits. With 2 bits, pixel 5 is in byte 1,
            // shifted right by 8 - 2 * 2 = 4 and masked with 3.
            for (int x = 0; x < w; ++x)
                dst[x] = static_cast<std::uint8_t>(
                    (line[x / perByte] >> (8 - bits * (x % perByte + 1))) & mask);
        } else if (planar) {
            for (int x = 0; x < w; ++x) {
                int index = 0;
                // Plane k supplies bit k of the index. Pixel 10 is bit 5 of byte 1 in each plane;
                // set in planes 0 and 2 only, it gives index 5.
                for (int k = 0; k < planes; ++k)
                    index |= ((line[k * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << k;
                dst[x] = static_cast<std::uint8_t>(index);
            }
        } else if (indexed8) {
            std::memcpy(dst, line.data(), static_cast<std::size_t>(w));
        } else {
            const std::uint8_t* r = line.data();
            const std::uint8_t* g = r + bytesPerLine;
            const std::uint8_t* b = g + bytesPerLine;
            if (planes == 3) {
                for (int x = 0; x < w; ++x) {
                    dst[3 * x] = b[x];
                    dst[3 * x + 1] = g[x];
                    dst[3 * x + 2] = r[x];
                }
            } else {
                const std::uint8_t* a = b + bytesPerLine;
                auto* px = reinterpret_cast<QRgb*>(dst);
                for (int x = 0; x < w; ++x)
                    px[x] = qRgba(r[x], g[x], b[x], a[x]);
            }
        }
    }

    if (rgb) {
        raster::DropAlphaIfAllZero(image);
        return std::make_unique<TBitmap>(image);
    }
    QList<QRgb> table;
    if (mono) {
        // One bit is black and white: writers fill the header palette with anything
        // from zeros to leftovers, and readers ignore it.
        table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (indexed8) {
        if (vgaPalette) {
            const std::uint8_t* p = in.Bytes(size - kVgaPaletteSize + 1, 768);
            for (int i = 0; i < 256; ++i)
                table.push_back(qRgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
        } else {
            for (int i = 0; i < 256; ++i)
                table.push_back(qRgb(i, i, i));
        }
    } else {
        // 4 bits in one plane or 1 bit in four planes make 16 colours, 1 bit in three planes makes
        // 8. The pixel indices stay below count, and count never exceeds the 16 entries of either
        // source.
        const int count = 1 << (bits * planes);
        if (version == 3)
            table = QList<QRgb>(kEgaColors, kEgaColors + count);
        else
            table = HeaderPalette(in, count);
    }
    image.setColorTable(table);
    return std::make_unique<TBitmap>(image);
}

// The reader table holds plain function pointers returning a TGraphic pointer, a type DecodePcx
// itself does not have; the result is converted here.
std::unique_ptr<TGraphic> ReadPcxPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits) {
    return DecodePcx(data, size, limits);
}
