// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/GifReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "graphics/Bitmap.h"
#include "graphics/ImageConversion.h"
#include "graphics/ReaderLimits.h"

namespace {

struct TGifSource {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Position;
    // A byte giflib is handed as 8 whatever the file holds (SIZE_MAX: none).
    std::size_t PatchAt = SIZE_MAX;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
    auto* src = static_cast<TGifSource*>(gif->UserData);
    std::size_t n = std::min<std::size_t>(count > 0 ? count : 0, src->Size - src->Position);
    std::memcpy(out, src->Data + src->Position, n);
    if (src->PatchAt >= src->Position && src->PatchAt - src->Position < n)
        out[src->PatchAt - src->Position] = 8;
    src->Position += n;
    return static_cast<int>(n);
}

// LZW data of a frame from its minimum code size on: the codes, in sub-blocks, decoded
// into count indexes (those the data leaves out stay 0). giflib refuses minimum code sizes
// above 8, which the format allows up to 11 and other readers accept.
std::vector<std::uint16_t> DecodeLzw(const std::uint8_t* data, std::size_t size, std::size_t at,
                                     std::size_t count) {
    std::vector<std::uint16_t> out(count, 0);
    if (at >= size) return out;
    const int minSize = data[at++];
    if (minSize < 2 || minSize > 11) return out;
    const unsigned clear = 1u << minSize, end = clear + 1;
    constexpr unsigned kMaxCodes = 4096;
    std::vector<std::uint16_t> prefix(kMaxCodes), suffix(kMaxCodes), first(kMaxCodes), stack;
    stack.reserve(kMaxCodes);
    for (unsigned c = 0; c < clear; ++c)
        suffix[c] = first[c] = std::uint16_t(c);
    unsigned codeSize = minSize + 1, next = clear + 2;
    int previous = -1;
    std::uint32_t bits = 0;
    int held = 0;
    std::size_t block = 0, produced = 0; // bytes left in the current sub-block
    while (produced < count) {
        while (held < int(codeSize)) {
            if (block == 0) {
                if (at >= size || data[at] == 0) return out;
                block = data[at++];
            }
            if (at >= size) return out;
            bits |= std::uint32_t(data[at++]) << held;
            held += 8;
            --block;
        }
        const unsigned code = bits & ((1u << codeSize) - 1);
        bits >>= codeSize;
        held -= int(codeSize);
        if (code == clear) {
            codeSize = minSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) break;
        unsigned walk = code;
        if (previous < 0) {
            if (code >= clear) break;
        } else if (code >= next) {
            if (code > next) break; // a code not yet defined: the data is damaged
            stack.push_back(first[std::size_t(previous)]);
            walk = unsigned(previous);
        }
        while (walk >= clear) {
            stack.push_back(suffix[walk]);
            walk = prefix[walk];
        }
        stack.push_back(std::uint16_t(walk));
        if (previous >= 0 && next < kMaxCodes) {
            prefix[next] = std::uint16_t(previous);
            suffix[next] = std::uint16_t(walk);
            first[next] = first[std::size_t(previous)];
            if (++next == (1u << codeSize) && codeSize < 12) ++codeSize;
        }
        while (!stack.empty() && produced < count) {
            out[produced++] = stack.back();
            stack.pop_back();
        }
        stack.clear();
        previous = int(code);
    }
    return out;
}

struct TGifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

[[noreturn]] void Fail(int error) {
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM) throw EOutOfMemory();
    const char* text = GifErrorString(error);
    FailPictureLibrary("GIF", text, "données invalides");
}

// The screen outside the frame comes out white, as transparent pixels do: in an entry that
// already is white, or one no pixel of the frame uses; with every entry used, the picture
// becomes 24-bit.
void PaintOutsideWhite(QImage& image, const QRect& frame) {
    const QRect inside = frame.intersected(image.rect());
    if (inside == image.rect()) return;
    QList<QRgb> table = image.colorTable();
    int white = -1;
    for (int i = 0; i < table.size() && white < 0; ++i)
        if (table[i] == qRgb(255, 255, 255)) white = i;
    if (white < 0) {
        std::vector<bool> used(256, false);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const std::uint8_t* row = image.constScanLine(y);
            for (int x = inside.left(); x <= inside.right(); ++x)
                used[row[x]] = true;
        }
        for (int i = 255; i >= 0 && white < 0; --i)
            if (!used[std::size_t(i)]) white = i;
        if (white < 0) {
            image = ConvertedImage(image, QImage::Format_BGR888);
        } else {
            table[white] = qRgb(255, 255, 255);
            image.setColorTable(table);
        }
    }
    const int bytes = white >= 0 ? 1 : 3, value = white >= 0 ? white : 255;
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* row = image.scanLine(y);
        if (y < inside.top() || y > inside.bottom() || inside.isEmpty()) {
            std::memset(row, value, std::size_t(bytes) * std::size_t(image.width()));
            continue;
        }
        std::memset(row, value, std::size_t(bytes) * std::size_t(inside.left()));
        std::memset(row + bytes * (inside.right() + 1), value,
                    std::size_t(bytes) * std::size_t(image.width() - inside.right() - 1));
    }
}

} // namespace

std::unique_ptr<TGraphic> ReadGifPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits) {
    TGifSource src{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, TGifCloser> gif(DGifOpen(&src, ReadBytes, &error));
    if (!gif) Fail(error);

    // Extensions before the first image; only the graphic control block matters here.
    int transparentIndex = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) Fail(gif->Error);
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type == TERMINATE_RECORD_TYPE) FailPicture("GIF", "aucune image");
        if (type != EXTENSION_RECORD_TYPE) Fail(D_GIF_ERR_WRONG_RECORD);
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) Fail(gif->Error);
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                transparentIndex = gcb.TransparentColor;
        }
        while (block)
            if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) Fail(gif->Error);
    }
    // The descriptor (9 bytes, then the frame's own colour map) comes before the LZW
    // minimum code size; sizes above 8 are decoded here, giflib told 8 to get past it.
    std::size_t lzwAt = SIZE_MAX;
    if (src.Position + 9 < size) {
        const std::uint8_t flags = data[src.Position + 8];
        const std::size_t at =
            src.Position + 9 + ((flags & 0x80) ? 3 * (std::size_t(2) << (flags & 7)) : 0);
        if (at < size && data[at] > 8 && data[at] <= 11) lzwAt = src.PatchAt = at;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail(gif->Error);

    const GifImageDesc& frame = gif->Image;
    CheckPictureSize(frame.Width, frame.Height, limits, "GIF");
    // One LZW code of at least two bits stands for at most 4096 pixels.
    CheckDataFills(std::uint64_t(frame.Width) * frame.Height / 16384, size - src.Position, "GIF");
    // A screen without a size takes the frame's extent; a frame wholly outside the screen
    // is shown on its own rather than as an empty screen.
    std::int64_t screenWidth = gif->SWidth, screenHeight = gif->SHeight;
    int left = frame.Left, top = frame.Top;
    if (screenWidth <= 0 || screenHeight <= 0) {
        screenWidth = std::int64_t(left) + frame.Width;
        screenHeight = std::int64_t(top) + frame.Height;
    } else if (left >= screenWidth || top >= screenHeight) {
        screenWidth = frame.Width;
        screenHeight = frame.Height;
        left = top = 0;
    }
    CheckPictureSize(screenWidth, screenHeight, limits, "GIF");

    // Indexes past the colour map show black; with no map at all, a grey ramp.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    QList<QRgb> table(256, qRgb(0, 0, 0));
    if (map && map->Colors) {
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
            table[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    } else {
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(i, i, i);
    }
    const bool transparent = transparentIndex >= 0 && transparentIndex < 256;
    if (transparent) table[transparentIndex] &= 0x00ffffff;

    QImage image = NewImage(screenWidth, screenHeight, QImage::Format_Indexed8, limits, "GIF");
    image.setColorTable(table);
    image.fill(transparent ? transparentIndex : 0);

    // Interlaced frames send rows 0, 8, 16... then 4, 12... then 2, 6... then 1, 3...
    std::vector<int> order;
    order.reserve(frame.Height);
    if (frame.Interlace) {
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < frame.Height; y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < frame.Height; ++y)
            order.push_back(y);
    }
    std::vector<GifPixelType> line(frame.Width);
    const int width = image.width(), height = image.height();
    const int visible = left < width ? std::min(frame.Width, width - left) : 0;
    std::vector<std::uint16_t> decoded;
    if (lzwAt != SIZE_MAX)
        decoded =
            DecodeLzw(data, size, lzwAt, std::size_t(frame.Width) * std::size_t(frame.Height));
    std::size_t nextRow = 0;
    for (int y : order) {
        if (lzwAt == SIZE_MAX) {
            if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) Fail(gif->Error);
        } else {
            // Indexes past 255, which no colour map holds, show as the last entry.
            const std::uint16_t* codes = decoded.data() + nextRow++ * std::size_t(frame.Width);
            for (int x = 0; x < frame.Width; ++x)
                line[std::size_t(x)] = GifPixelType(std::min<std::uint16_t>(codes[x], 255));
        }
        const int row = top + y;
        if (row < height && visible > 0)
            std::memcpy(image.scanLine(row) + left, line.data(), visible);
    }
    if (!transparent) PaintOutsideWhite(image, QRect(left, top, visible, frame.Height));

    auto bitmap = std::make_unique<TBitmap>(image);
    bitmap->SetTransparent(transparent);
    return bitmap;
}
