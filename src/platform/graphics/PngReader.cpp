// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/PngReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "graphics/Bitmap.h"
#include "graphics/ReaderLimits.h"

// libpng reports errors through a handler that must not return: it jumps back to the
// setjmp of the step that called the library. Each step is a plain function whose frame
// holds no object with a destructor, so the jump skips nothing; the caller then throws.

namespace {

struct TPngReader {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t Position = 0;
    char Message[128] = {};

    ~TPngReader() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

void OnError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<TPngReader*>(png_get_error_ptr(png));
    std::snprintf(reader->Message, sizeof reader->Message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<TPngReader*>(png_get_io_ptr(png));
    if (count > reader->Size - reader->Position) png_error(png, "Truncated file");
    std::memcpy(out, reader->Data + reader->Position, count);
    reader->Position += count;
}

// Chunks that do not change the pixels as this program shows them; libpng skips them
// unread, which also keeps compressed text and profiles from being inflated.
const png_byte kIgnoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0"
                                  "pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";

bool HeaderStep(TPngReader& r) {
    if (setjmp(png_jmpbuf(r.Png))) return false;
    png_set_read_fn(r.Png, &r, OnRead);
    // Sizes are checked against the program's own limits once the header is read.
    png_set_user_limits(r.Png, 0x7fffffff, 0x7fffffff);
    png_set_chunk_malloc_max(r.Png, 8u << 20);
    png_set_keep_unknown_chunks(r.Png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks,
                                static_cast<int>(sizeof kIgnoredChunks / 5));
    png_set_keep_unknown_chunks(r.Png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_read_info(r.Png, r.Info);
    return true;
}

// Transformations are set up, then libpng tells the row size it will deliver.
bool TransformStep(TPngReader& r, int colorType, int depth, bool hasTrns, bool toArgb, int* passes,
                   png_size_t* rowBytes) {
    if (setjmp(png_jmpbuf(r.Png))) return false;
    if (colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && !toArgb)) {
        if (depth == 16)
            png_set_scale_16(r.Png);
        else if (depth == 2 || depth == 4)
            png_set_packing(r.Png);
    } else {
        if (hasTrns) png_set_tRNS_to_alpha(r.Png);
        if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(r.Png);
        if (depth == 16) png_set_scale_16(r.Png);
        png_set_bgr(r.Png);
    }
    *passes = png_set_interlace_handling(r.Png);
    png_read_update_info(r.Png, r.Info);
    *rowBytes = png_get_rowbytes(r.Png, r.Info);
    return true;
}

bool PixelStep(TPngReader& r, png_bytepp rows, png_uint_32 height, int passes) {
    if (setjmp(png_jmpbuf(r.Png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(r.Png, rows, nullptr, height);
    return true;
}

[[noreturn]] void Fail(const TPngReader& r) {
    if (std::strcmp(r.Message, "Out of memory") == 0 || std::strstr(r.Message, "out of memory"))
        throw EOutOfMemory();
    FailPictureLibrary("PNG", r.Message, "erreur du décodeur");
}

} // namespace

std::unique_ptr<TGraphic> ReadPngPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) FailPicture("PNG", "ce n'est pas un fichier PNG");
    TPngReader r;
    r.Data = data;
    r.Size = size;
    r.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
    if (!r.Png) throw EOutOfMemory();
    r.Info = png_create_info_struct(r.Png);
    if (!r.Info) throw EOutOfMemory();
    if (!HeaderStep(r)) Fail(r);

    const png_uint_32 width = png_get_image_width(r.Png, r.Info);
    const png_uint_32 height = png_get_image_height(r.Png, r.Info);
    const int colorType = png_get_color_type(r.Png, r.Info);
    const int depth = png_get_bit_depth(r.Png, r.Info);
    CheckPictureSize(width, height, limits, "PNG");
    // Deflate expands its data at most about a thousand times (each row starts with a
    // filter byte): a file far too short for its rows is refused before they are allocated.
    const int channels = png_get_channels(r.Png, r.Info);
    CheckDataFills((std::uint64_t(width) * channels * depth / 8 + 1) * height / 1032, size, "PNG");

    png_bytep trnsAlpha = nullptr;
    int trnsCount = 0;
    png_color_16p trnsColor = nullptr;
    const bool hasTrns =
        png_get_tRNS(r.Png, r.Info, &trnsAlpha, &trnsCount, &trnsColor) & PNG_INFO_tRNS;

    // Which bitmap the rows go into: palettes and grey up to 8 bits (and 16-bit grey
    // without tRNS) as palette bitmaps, the rest as blue-green-red with or without alpha.
    const bool indexed = colorType == PNG_COLOR_TYPE_PALETTE ||
                         (colorType == PNG_COLOR_TYPE_GRAY && (depth <= 8 || !hasTrns));
    const bool alpha = !indexed && (hasTrns || (colorType & PNG_COLOR_MASK_ALPHA));
    QImage::Format format = indexed ? (depth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8)
                            : alpha ? QImage::Format_ARGB32
                                    : QImage::Format_BGR888;

    QList<QRgb> table;
    bool transparent = alpha;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(r.Png, r.Info, &palette, &count);
        // Indexes past the palette's end show black rather than reading outside it.
        table.fill(qRgb(0, 0, 0), 1 << std::min(depth, 8));
        for (int i = 0; i < count && i < table.size(); ++i) {
            int a = hasTrns && trnsAlpha && i < trnsCount ? trnsAlpha[i] : 255;
            table[i] = qRgba(palette[i].red, palette[i].green, palette[i].blue, a);
            transparent = transparent || a < 255;
        }
    } else if (indexed) {
        const int levels = depth >= 8 ? 256 : 1 << depth;
        table.resize(levels);
        for (int i = 0; i < levels; ++i) {
            int v = i * 255 / (levels - 1);
            table[i] = qRgb(v, v, v);
        }
        if (hasTrns && trnsColor && depth <= 8 && trnsColor->gray < levels) {
            table[trnsColor->gray] &= 0x00ffffff;
            transparent = true;
        }
    }

    int passes = 1;
    png_size_t rowBytes = 0;
    if (!TransformStep(r, colorType, depth, hasTrns, !indexed, &passes, &rowBytes)) Fail(r);

    QImage image = NewImage(width, height, format, limits, "PNG");
    const png_size_t expected = format == QImage::Format_Mono       ? (width + 7) / 8
                                : format == QImage::Format_Indexed8 ? width
                                : format == QImage::Format_ARGB32   ? width * 4
                                                                    : width * 3;
    if (rowBytes != expected) FailPicture("PNG", "taille de ligne inattendue");
    if (!table.isEmpty()) image.setColorTable(table);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.scanLine(static_cast<int>(y));
    if (!PixelStep(r, rows.data(), height, passes)) Fail(r);

    auto bitmap = std::make_unique<TBitmap>(image);
    bitmap->SetTransparent(transparent);
    return bitmap;
}
