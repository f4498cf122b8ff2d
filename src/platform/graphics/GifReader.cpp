// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/GifReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "graphics/Bitmap.h"
#include "graphics/ReaderLimits.h"

namespace {

struct TGifSource {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Position;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
    auto* src = static_cast<TGifSource*>(gif->UserData);
    std::size_t n = std::min<std::size_t>(count > 0 ? count : 0, src->Size - src->Position);
    std::memcpy(out, src->Data + src->Position, n);
    src->Position += n;
    return static_cast<int>(n);
}

struct TGifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

[[noreturn]] void Fail(int error) {
    const char* text = GifErrorString(error);
    throw EInvalidGraphic(std::string("GIF error: ") + (text ? text : "Bad data"));
}

} // namespace

std::unique_ptr<TGraphic> ReadGifPicture(const std::uint8_t* data, std::size_t size) {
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
        if (type == TERMINATE_RECORD_TYPE) throw EInvalidGraphic("GIF error: No image");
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
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail(gif->Error);

    const GifImageDesc& frame = gif->Image;
    CheckReaderSize(frame.Width, frame.Height);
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
    CheckReaderSize(screenWidth, screenHeight);

    // Indexes past the colour map show black; with no map at all, a grey ramp.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    QList<QRgb> table(256, qRgb(0, 0, 0));
    if (map && map->Colors) {
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
            table[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    } else {
        for (int i = 0; i < 256; ++i) table[i] = qRgb(i, i, i);
    }
    const bool transparent = transparentIndex >= 0 && transparentIndex < 256;
    if (transparent) table[transparentIndex] &= 0x00ffffff;

    QImage image(static_cast<int>(screenWidth), static_cast<int>(screenHeight), QImage::Format_Indexed8);
    if (image.isNull()) throw EInvalidGraphic("Out of system resources");
    image.setColorTable(table);
    image.fill(transparent ? transparentIndex : std::clamp(gif->SBackGroundColor, 0, 255));

    // Interlaced frames send rows 0, 8, 16... then 4, 12... then 2, 6... then 1, 3...
    std::vector<int> order;
    order.reserve(frame.Height);
    if (frame.Interlace) {
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < frame.Height; y += step[pass]) order.push_back(y);
    } else {
        for (int y = 0; y < frame.Height; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(frame.Width);
    const int width = image.width(), height = image.height();
    const int visible = left < width ? std::min(frame.Width, width - left) : 0;
    for (int y : order) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) Fail(gif->Error);
        const int row = top + y;
        if (row < height && visible > 0) std::memcpy(image.scanLine(row) + left, line.data(), visible);
    }

    auto bitmap = std::make_unique<TBitmap>(image);
    bitmap->SetTransparent(transparent);
    return bitmap;
}
