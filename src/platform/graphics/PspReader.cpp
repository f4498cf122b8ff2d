// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/PspReader.h"

#include <functional>
#include <optional>
#include <vector>

#include <QPainter>
#include <zlib.h>

#include "graphics/Bitmap.h"
#include "graphics/ByteReader.h"
#include "graphics/ImageConversion.h"

namespace {

constexpr const char* kName = "Paint Shop Pro";

constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1a";
constexpr std::size_t kFileHeaderSize = 36; // 32-byte signature field, major and minor version

enum TBlockId {
    kImageAttributesBlock = 0,
    kPaletteBlock = 2,
    kLayerBankBlock = 3,
    kLayerBlock = 4,
    kChannelBlock = 5,
    kCompositeImageBlock = 9,
    kCompositeBankBlock = 16,
    kCompositeAttributesBlock = 17,
};

enum TCompression { kNone = 0, kRle = 1, kLz77 = 2, kJpeg = 3 };

// Bitmap kinds a channel belongs to.
enum TBitmapKind {
    kLayerImage = 0,
    kLayerTransparency = 1,
    kComposite = 8,
    kCompositeTransparency = 9
};

// Layer kinds without pixels of their own, or whose pixels are not the picture: vector,
// adjustment, group and mask layers.
constexpr int kGroupLayer = 5;
constexpr int kMaxGroupDepth = 32;
bool DrawnLayerKind(int kind) {
    return kind != 3 && kind != 4 && kind != kGroupLayer && kind != 6;
}

struct TBlock {
    int Id = 0;
    std::size_t Body = 0;       // first byte after the block header
    std::size_t End = 0;        // one past the block's last byte
    std::size_t ChunkStart = 0; // first field of the block's leading chunk
    std::size_t ChunkEnd = 0;   // where what follows the chunk (sub-blocks, data) starts
};

struct TChannel {
    int Bitmap = 0;
    int Kind = 0; // 0 palette index or grey, 1 red, 2 green, 3 blue
    const std::uint8_t* Data = nullptr;
    std::size_t Length = 0;
};

struct TRaster {
    int Width = 0;
    int Height = 0;
    int Depth = 0; // bits per pixel: 1, 4, 8 or 24
    int Compression = 0;
    std::vector<TChannel> Channels;
    std::vector<QRgb> Palette;
};

// Expands run-length coded channel data: a count above 128 repeats the next byte count - 128
// times, any other count copies that many bytes.
std::size_t UnpackRuns(const std::uint8_t* src, std::size_t srcSize, std::uint8_t* dst,
                       std::size_t dstSize) {
    std::size_t in = 0, out = 0;
    while (out < dstSize && in < srcSize) {
        unsigned n = src[in++];
        if (n > 128) {
            if (in >= srcSize) FailPicture(kName, "suite tronquée");
            std::size_t count = std::min<std::size_t>(n - 128, dstSize - out);
            std::memset(dst + out, src[in++], count);
            out += count;
        } else {
            if (n > srcSize - in) FailPicture(kName, "suite tronquée");
            std::size_t count = std::min<std::size_t>(n, dstSize - out);
            std::memcpy(dst + out, src + in, count);
            in += n;
            out += count;
        }
    }
    return out;
}

// Inflates a zlib stream into at most dstSize bytes.
std::size_t Inflate(const std::uint8_t* src, std::size_t srcSize, std::uint8_t* dst,
                    std::size_t dstSize) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EOutOfMemory();
    std::size_t out = 0;
    bool ok = true;
    while (out < dstSize) {
        z.next_in = const_cast<Bytef*>(src);
        z.avail_in = static_cast<uInt>(std::min<std::size_t>(srcSize, 1u << 30));
        z.next_out = dst + out;
        z.avail_out = static_cast<uInt>(std::min<std::size_t>(dstSize - out, 1u << 30));
        uInt inBefore = z.avail_in, outBefore = z.avail_out;
        int rc = inflate(&z, Z_NO_FLUSH);
        src += inBefore - z.avail_in;
        srcSize -= inBefore - z.avail_in;
        out += outBefore - z.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK || (inBefore == z.avail_in && outBefore == z.avail_out)) {
            ok = rc == Z_BUF_ERROR && out == dstSize;
            break;
        }
    }
    inflateEnd(&z);
    if (!ok) FailPicture(kName, "canal compressé invalide");
    return out;
}

// A channel's samples as rows of (width * bits + 7) / 8 bytes. Files keep them without row
// padding; rows padded to four bytes, as in Windows bitmaps, are accepted too.
std::vector<std::uint8_t> DecodeChannel(const TChannel& ch, int compression, int width, int height,
                                        int bits) {
    std::size_t packedRow = (static_cast<std::size_t>(width) * bits + 7) / 8;
    std::size_t paddedRow = (packedRow + 3) & ~std::size_t(3);
    std::uint64_t packed = std::uint64_t(packedRow) * height,
                  padded = std::uint64_t(paddedRow) * height;
    // What the compressed length could expand to at most: nothing is allocated for a size
    // that the data cannot fill.
    std::uint64_t reach = compression == kNone   ? ch.Length
                          : compression == kRle  ? std::uint64_t(ch.Length) * 64
                          : compression == kLz77 ? std::uint64_t(ch.Length) * 1032 + 64
                                                 : 0;
    if (packed > reach) FailPicture(kName, "fichier trop court pour sa taille");
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(padded, reach)));
    std::size_t n;
    if (compression == kNone) {
        n = buffer.size();
        std::memcpy(buffer.data(), ch.Data, n);
    } else if (compression == kRle) {
        n = UnpackRuns(ch.Data, ch.Length, buffer.data(), buffer.size());
    } else {
        n = Inflate(ch.Data, ch.Length, buffer.data(), buffer.size());
    }
    if (n == padded && padded != packed) {
        for (int y = 1; y < height; ++y)
            std::memmove(buffer.data() + y * packedRow, buffer.data() + y * paddedRow, packedRow);
    } else if (n < packed) {
        FailPicture(kName, "canal tronqué");
    }
    buffer.resize(static_cast<std::size_t>(packed));
    return buffer;
}

int SampleAt(const std::uint8_t* row, int x, int bits) {
    switch (bits) {
    case 1:
        return row[x >> 3] >> (7 - (x & 7)) & 1;
    case 4:
        return row[x >> 1] >> ((x & 1) ? 0 : 4) & 15;
    default:
        return row[x];
    }
}

// One raster (a layer or the composite) as a straight-alpha image of its own size.
QImage RenderRaster(const TRaster& r, int imageBitmap, int transparencyBitmap,
                    const TDecodeLimits& limits) {
    bool colour = r.Depth == 24;
    int bits = colour ? 8 : r.Depth;
    std::vector<std::uint8_t> planes[4]; // red, green, blue or index; transparency
    for (const TChannel& ch : r.Channels) {
        int slot = -1;
        if (ch.Bitmap == imageBitmap) {
            if (colour && ch.Kind >= 1 && ch.Kind <= 3) slot = ch.Kind - 1;
            if (!colour && ch.Kind == 0) slot = 0;
        } else if (ch.Bitmap == transparencyBitmap && ch.Kind == 0) {
            slot = 3;
        }
        if (slot >= 0 && planes[slot].empty())
            planes[slot] =
                DecodeChannel(ch, r.Compression, r.Width, r.Height, slot == 3 ? 8 : bits);
    }
    int needed = colour ? 3 : 1;
    for (int i = 0; i < needed; ++i)
        if (planes[i].empty()) FailPicture(kName, "canal manquant");

    std::vector<QRgb> palette = r.Palette;
    if (!colour && palette.empty())
        for (int i = 0, n = 1 << bits; i < n; ++i)
            palette.push_back(qRgb(i * 255 / (n - 1), i * 255 / (n - 1), i * 255 / (n - 1)));
    palette.resize(std::size_t(1) << bits, qRgb(0, 0, 0));

    QImage image = NewImage(r.Width, r.Height, QImage::Format_ARGB32, limits, kName);
    std::size_t colourRow = (static_cast<std::size_t>(r.Width) * bits + 7) / 8;
    for (int y = 0; y < r.Height; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* alpha =
            planes[3].empty() ? nullptr : planes[3].data() + std::size_t(y) * r.Width;
        for (int x = 0; x < r.Width; ++x) {
            int a = alpha ? alpha[x] : 255;
            if (colour) {
                std::size_t i = std::size_t(y) * r.Width + x;
                dst[x] = qRgba(planes[0][i], planes[1][i], planes[2][i], a);
            } else {
                QRgb c = palette[SampleAt(planes[0].data() + y * colourRow, x, bits)];
                dst[x] = qRgba(qRed(c), qGreen(c), qBlue(c), a);
            }
        }
    }
    return image;
}

QImage Flattened(const QImage& image) {
    QImage straight = ConvertedImage(image, QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < straight.width(); ++x)
            if (qAlpha(p[x]) != 255) return straight;
    }
    return ConvertedImage(straight, QImage::Format_BGR888);
}

class TPspDecoder {
public:
    TPspDecoder(const std::uint8_t* data, std::size_t size, const TDecodeLimits& limits)
        : FData(data), FSize(size), FLimits(limits) {}

    QImage Decode() {
        TByteReader in(FData, FSize, kName);
        if (!in.StartsWith(kSignature, sizeof kSignature - 1))
            FailPicture(kName, "ce n'est pas un fichier Paint Shop Pro");
        in.Seek(32);
        FMajor = in.Next16LE();
        in.Next16LE();
        if (FMajor < 3) FailPicture(kName, "version non prise en charge");
        FOldLayout = HasOldBlockHeaders();

        TBlock attributes = ReadBlock(kFileHeaderSize, FSize);
        if (attributes.Id != kImageAttributesBlock)
            FailPicture(kName, "attributs de l'image absents");
        ReadImageAttributes(attributes);

        std::optional<QImage> composite;
        std::vector<TBlock> layerBanks;
        ForEachBlock(attributes.End, FSize, [&](const TBlock& b) {
            if (b.Id == kPaletteBlock)
                FPalette = ReadPalette(b);
            else if (b.Id == kLayerBankBlock)
                layerBanks.push_back(b);
            else if (b.Id == kCompositeBankBlock && !composite)
                composite = ReadCompositeBank(b);
        });
        if (composite) return Flattened(*composite);
        return MergeLayers(layerBanks);
    }

private:
    // Files of the first versions put an initial chunk length into every block header and
    // give their chunks no length of their own; later ones drop it. Which form a file of
    // version 3 or 4 uses is told by where its second block starts.
    bool HasOldBlockHeaders() const {
        if (FMajor >= 5) return false;
        auto fits = [&](std::size_t headerSize, std::size_t lengthAt) {
            if (kFileHeaderSize + headerSize > FSize) return false;
            TByteReader c(FData, FSize, kName);
            c.Seek(lengthAt);
            std::uint64_t next = kFileHeaderSize + headerSize + std::uint64_t(c.Next32LE());
            return next == FSize ||
                   (next + 4 <= FSize && std::memcmp(FData + next, "~BK\0", 4) == 0);
        };
        bool oldFits = fits(14, kFileHeaderSize + 10), newFits = fits(10, kFileHeaderSize + 6);
        if (oldFits != newFits) return oldFits;
        return FMajor <= 3;
    }

    TBlock ReadBlock(std::size_t pos, std::size_t end) const {
        TByteReader c(FData, end, kName);
        c.Seek(pos);
        if (!c.StartsWith("~BK\0", 4)) FailPicture(kName, "en-tête de bloc invalide");
        c.Skip(4);
        TBlock b;
        b.Id = c.Next16LE();
        std::uint32_t initial = FOldLayout ? c.Next32LE() : 0;
        std::uint32_t total = c.Next32LE();
        b.Body = c.Pos();
        c.Skip(total);
        b.End = c.Pos();
        if (FOldLayout) {
            if (initial > total) FailPicture(kName, "longueur de bloc invalide");
            b.ChunkStart = b.Body;
            b.ChunkEnd = b.Body + initial;
        } else {
            // The leading chunk starts with its own length, that length included; blocks
            // that hold only sub-blocks have none.
            std::uint32_t chunk = 0;
            if (total >= 4 && std::memcmp(FData + b.Body, "~BK\0", 4) != 0) {
                c.Seek(b.Body);
                chunk = c.Next32LE();
                if (chunk < 4 || chunk > total) chunk = 0; // not a chunk: read as empty
            }
            b.ChunkStart = b.Body + (chunk ? 4 : 0);
            b.ChunkEnd = b.Body + chunk;
        }
        return b;
    }

    // The fields of a block's leading chunk.
    TByteReader Fields(const TBlock& b) const {
        return TByteReader(FData + b.ChunkStart, b.ChunkEnd - b.ChunkStart, kName);
    }

    // Calls f for every block in [pos, end), passing over the length-prefixed chunks that
    // newer files put between sub-blocks.
    void ForEachBlock(std::size_t pos, std::size_t end,
                      const std::function<void(const TBlock&)>& f) const {
        while (pos + 4 <= end) {
            if (std::memcmp(FData + pos, "~BK\0", 4) == 0) {
                TBlock b = ReadBlock(pos, end);
                f(b);
                pos = b.End;
            } else if (!FOldLayout) {
                TByteReader c(FData, end, kName);
                c.Seek(pos);
                std::uint32_t chunk = c.Next32LE();
                if (chunk < 4) FailPicture(kName, "longueur de morceau invalide");
                c.Seek(pos);
                c.Skip(chunk);
                pos = c.Pos();
            } else {
                return;
            }
        }
    }

    void ReadImageAttributes(const TBlock& b) {
        TByteReader f = Fields(b);
        std::int32_t width = f.NextI32LE(), height = f.NextI32LE();
        f.Skip(8 + 1); // resolution and its unit
        FCompression = f.Next16LE();
        FDepth = f.Next16LE();
        f.Next16LE(); // planes
        f.Next32LE(); // colour count
        // Greyscale files carry a grey palette, so the greyscale flag is not needed.
        CheckPictureSize(width, height, FLimits, kName);
        if (FDepth != 1 && FDepth != 4 && FDepth != 8 && FDepth != 24)
            FailPicture(kName, "profondeur non prise en charge");
        if (FCompression > kLz77) FailPicture(kName, "compression inconnue");
        FWidth = width;
        FHeight = height;
    }

    std::vector<QRgb> ReadPalette(const TBlock& b) const {
        TByteReader f = Fields(b);
        std::uint32_t count = f.Next32LE();
        TByteReader entries(FData + b.ChunkEnd, b.End - b.ChunkEnd, kName);
        std::vector<QRgb> palette;
        for (std::uint32_t i = 0; i < count && i < 256; ++i) {
            const std::uint8_t* e = entries.Take(4); // blue, green, red, unused
            palette.push_back(qRgb(e[2], e[1], e[0]));
        }
        return palette;
    }

    TChannel ReadChannel(const TBlock& b) const {
        TByteReader f = Fields(b);
        TChannel ch;
        std::uint32_t length = f.Next32LE();
        f.Next32LE(); // size of the uncompressed bitmap, rows padded: not the channel's own
        ch.Bitmap = f.Next16LE();
        ch.Kind = f.Next16LE();
        TByteReader data(FData + b.ChunkEnd, b.End - b.ChunkEnd, kName);
        ch.Data = data.Take(length);
        ch.Length = length;
        return ch;
    }

    // The full-size composite of the bank, when it keeps one in a form read here.
    std::optional<QImage> ReadCompositeBank(const TBlock& bank) {
        struct TAttributes {
            int Width, Height, Depth, Compression, Kind;
        };
        std::vector<TAttributes> attributes;
        std::size_t images = 0;
        std::optional<QImage> result;
        ForEachBlock(bank.ChunkEnd, bank.End, [&](const TBlock& b) {
            if (b.Id == kCompositeAttributesBlock) {
                TByteReader f = Fields(b);
                TAttributes a;
                a.Width = f.NextI32LE();
                a.Height = f.NextI32LE();
                a.Depth = f.Next16LE();
                a.Compression = f.Next16LE();
                f.Next16LE(); // planes
                f.Next32LE(); // colour count
                a.Kind = f.Next16LE();
                attributes.push_back(a);
                return;
            }
            if (b.Id != kCompositeImageBlock && b.Id != 18) return; // 18: a JPEG composite
            std::size_t index = images++;
            if (b.Id != kCompositeImageBlock || index >= attributes.size() || result) return;
            const TAttributes& a = attributes[index];
            if (a.Kind != 0 || a.Width != FWidth || a.Height != FHeight || a.Compression > kLz77)
                return;
            if (a.Depth != 1 && a.Depth != 4 && a.Depth != 8 && a.Depth != 24) return;
            TRaster r;
            r.Width = a.Width;
            r.Height = a.Height;
            r.Depth = a.Depth;
            r.Compression = a.Compression;
            r.Palette = FPalette;
            ForEachBlock(b.ChunkEnd, b.End, [&](const TBlock& s) {
                if (s.Id == kChannelBlock)
                    r.Channels.push_back(ReadChannel(s));
                else if (s.Id == kPaletteBlock)
                    r.Palette = ReadPalette(s);
            });
            result = RenderRaster(r, kComposite, kCompositeTransparency, FLimits);
        });
        return result;
    }

    QImage MergeLayers(const std::vector<TBlock>& banks) {
        // A canvas far larger than anything the file's data could fill is refused before it
        // is allocated (deflate expands at most about a thousand times).
        if (std::int64_t(FWidth) * FHeight > std::int64_t(FSize) * 1100 + (1 << 20))
            FailPicture(kName, "fichier trop court pour sa taille");
        QImage canvas =
            NewImage(FWidth, FHeight, QImage::Format_ARGB32_Premultiplied, FLimits, kName);
        canvas.fill(Qt::transparent);
        bool drawn = false;
        QPainter painter(&canvas);
        for (const TBlock& bank : banks)
            ForEachBlock(bank.ChunkEnd, bank.End, [&](const TBlock& layer) {
                if (layer.Id == kLayerBlock && DrawLayer(layer, painter)) drawn = true;
            });
        painter.end();
        if (!drawn) FailPicture(kName, "aucun calque visible");
        return Flattened(canvas);
    }

    bool DrawLayer(const TBlock& b, QPainter& painter, int depth = 0) const {
        TByteReader f = Fields(b);
        if (FOldLayout)
            f.Skip(256); // fixed-size name
        else
            f.Skip(f.Next16LE());
        int kind = f.Next8();
        std::int32_t left = f.NextI32LE(), top = f.NextI32LE(), right = f.NextI32LE(),
                     bottom = f.NextI32LE();
        f.Skip(16); // saved rectangle
        int opacity = f.Next8();
        f.Next8(); // blend mode: every mode is drawn as normal
        bool visible = f.Next8() & 1;
        if (!visible || opacity == 0) return false;
        if (kind == kGroupLayer) {
            // Layers a group keeps inside its own block; nesting deeper than any real file
            // is refused rather than followed.
            if (depth >= kMaxGroupDepth) FailPicture(kName, "groupes de calques trop imbriqués");
            bool drawn = false;
            ForEachBlock(b.ChunkEnd, b.End, [&](const TBlock& s) {
                if (s.Id == kLayerBlock && DrawLayer(s, painter, depth + 1)) drawn = true;
            });
            return drawn;
        }
        if (!DrawnLayerKind(kind)) return false;
        std::int64_t width = std::int64_t(right) - left, height = std::int64_t(bottom) - top;
        if (width <= 0 || height <= 0) return false;
        CheckPictureSize(width, height, FLimits, kName);

        TRaster r;
        r.Width = static_cast<int>(width);
        r.Height = static_cast<int>(height);
        r.Depth = FDepth;
        r.Compression = FCompression;
        r.Palette = FPalette;
        ForEachBlock(b.ChunkEnd, b.End, [&](const TBlock& s) {
            if (s.Id == kChannelBlock) r.Channels.push_back(ReadChannel(s));
        });
        bool hasImage = false;
        for (const TChannel& ch : r.Channels)
            hasImage = hasImage || ch.Bitmap == kLayerImage;
        if (!hasImage) return false;
        QImage image = RenderRaster(r, kLayerImage, kLayerTransparency, FLimits);
        painter.setOpacity(opacity / 255.0);
        painter.drawImage(left, top, image);
        return true;
    }

    const std::uint8_t* FData;
    std::size_t FSize;
    TDecodeLimits FLimits;
    int FMajor = 0;
    bool FOldLayout = false;
    int FWidth = 0, FHeight = 0, FDepth = 0, FCompression = 0;
    std::vector<QRgb> FPalette;
};

} // namespace

std::unique_ptr<TGraphic> ReadPspPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits) {
    return std::make_unique<TBitmap>(TPspDecoder(data, size, limits).Decode());
}
