// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/TiffReader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

#include "graphics/Bitmap.h"
#include "graphics/Orientation.h"
#include "graphics/ReaderLimits.h"

namespace {

struct TTiffSource {
    const std::uint8_t* Data;
    std::size_t Size;
    std::uint64_t Position;
    char Message[256];
};

tsize_t ReadProc(thandle_t handle, tdata_t buffer, tsize_t count) {
    auto* src = static_cast<TTiffSource*>(handle);
    if (count <= 0 || src->Position >= src->Size) return 0;
    std::size_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), src->Size - src->Position);
    std::memcpy(buffer, src->Data + src->Position, n);
    src->Position += n;
    return static_cast<tsize_t>(n);
}

tsize_t WriteProc(thandle_t, tdata_t, tsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* src = static_cast<TTiffSource*>(handle);
    std::uint64_t base = whence == SEEK_CUR ? src->Position : whence == SEEK_END ? src->Size : 0;
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    src->Position = base + offset;
    return src->Position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<TTiffSource*>(handle)->Size; }
int MapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void UnmapProc(thandle_t, tdata_t, toff_t) {}

// The last error is kept for the message (libtiff reports some errors it then gets past);
// nothing is printed.
int OnError(TIFF*, void* user, const char*, const char* format, va_list args) {
    if (auto* src = static_cast<TTiffSource*>(user)) std::vsnprintf(src->Message, sizeof src->Message, format, args);
    return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

[[noreturn]] void Fail(const TTiffSource& src, const char* fallback) {
    throw EInvalidGraphic(std::string("TIFF error: ") + (src.Message[0] ? src.Message : fallback));
}

// Palette and grey pictures of 1 to 8 bits are read as their samples, so that the
// palette survives; each row is handed over with the image column it starts at.
template <typename RowFn>
void ForEachStoredRow(TIFF* tif, TTiffSource& src, std::uint32_t width, std::uint32_t height,
                      RowFn onRow) {
    if (TIFFIsTiled(tif)) {
        std::uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
        const tmsize_t tileSize = TIFFTileSize(tif), rowSize = TIFFTileRowSize(tif);
        if (tileWidth == 0 || tileHeight == 0 || tileSize <= 0 || rowSize <= 0)
            Fail(src, "Bad tile size");
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
        for (std::uint32_t ty = 0; ty < height; ty += tileHeight)
            for (std::uint32_t tx = 0; tx < width; tx += tileWidth) {
                if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0) Fail(src, "Bad tile");
                const std::uint32_t rows = std::min(tileHeight, height - ty);
                const std::uint32_t columns = std::min(tileWidth, width - tx);
                for (std::uint32_t r = 0; r < rows && std::int64_t(r + 1) * rowSize <= tileSize; ++r)
                    onRow(ty + r, tx, columns, tile.data() + r * rowSize);
            }
    } else {
        std::uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
        const tmsize_t stripSize = TIFFStripSize(tif), rowSize = TIFFScanlineSize(tif);
        if (stripSize <= 0 || rowSize <= 0) Fail(src, "Bad strip size");
        std::vector<std::uint8_t> strip(static_cast<std::size_t>(stripSize));
        for (std::uint32_t y = 0, s = 0; y < height; y += rowsPerStrip, ++s) {
            std::fill(strip.begin(), strip.end(), 0);
            if (TIFFReadEncodedStrip(tif, s, strip.data(), stripSize) < 0) Fail(src, "Bad strip");
            const std::uint32_t rows = std::min(rowsPerStrip, height - y);
            for (std::uint32_t r = 0; r < rows && std::int64_t(r + 1) * rowSize <= stripSize; ++r)
                onRow(y + r, 0, width, strip.data() + r * rowSize);
        }
    }
}

QImage ReadSamples(TIFF* tif, TTiffSource& src, std::uint32_t width, std::uint32_t height,
                   int bits, const QList<QRgb>& table) {
    QImage image(static_cast<int>(width), static_cast<int>(height),
                 bits == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
    if (image.isNull()) throw EInvalidGraphic("Out of system resources");
    image.setColorTable(table);
    image.fill(0);
    const unsigned mask = (1u << bits) - 1;
    ForEachStoredRow(tif, src, width, height,
                     [&](std::uint32_t y, std::uint32_t x0, std::uint32_t count, const std::uint8_t* row) {
                         std::uint8_t* out = image.scanLine(static_cast<int>(y));
                         if (bits == 1 && x0 % 8 == 0) {
                             std::memcpy(out + x0 / 8, row, (count + 7) / 8);
                             return;
                         }
                         if (bits == 1) { // tiles of a width that is no multiple of 8
                             for (std::uint32_t i = 0; i < count; ++i) {
                                 std::uint32_t x = x0 + i;
                                 std::uint8_t bit = 0x80 >> (x % 8);
                                 if (row[i / 8] & (0x80 >> (i % 8))) out[x / 8] |= bit;
                                 else out[x / 8] &= static_cast<std::uint8_t>(~bit);
                             }
                             return;
                         }
                         for (std::uint32_t i = 0; i < count; ++i) {
                             std::size_t bit = std::size_t(i) * bits;
                             out[x0 + i] = static_cast<std::uint8_t>(
                                 (row[bit / 8] >> (8 - bits - bit % 8)) & mask);
                         }
                     });
    return image;
}

// 8-bit CIE L*a*b* to sRGB with the D65 white point. libtiff's own conversion aims at a
// display model of its own, which shows these files visibly off.
void LabRowToBgr(const std::uint8_t* lab, std::uint8_t* bgr, std::uint32_t count) {
    auto inverse = [](double t) { return t * t * t > 216.0 / 24389 ? t * t * t : (116 * t - 16) / (24389.0 / 27); };
    auto encode = [](double v) {
        v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L));
    };
    for (std::uint32_t i = 0; i < count; ++i, lab += 3, bgr += 3) {
        const double l = lab[0] * 100.0 / 255, a = static_cast<std::int8_t>(lab[1]),
                     b = static_cast<std::int8_t>(lab[2]);
        const double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
        const double x = 0.950456 * inverse(fx), y = inverse(fy), z = 1.088754 * inverse(fz);
        bgr[2] = encode(3.2404542 * x - 1.5371385 * y - 0.4985314 * z);
        bgr[1] = encode(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z);
        bgr[0] = encode(0.0556434 * x - 0.2040259 * y + 1.0572252 * z);
    }
}

QImage ReadLab(TIFF* tif, TTiffSource& src, std::uint32_t width, std::uint32_t height) {
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_BGR888);
    if (image.isNull()) throw EInvalidGraphic("Out of system resources");
    image.fill(Qt::white);
    ForEachStoredRow(tif, src, width, height,
                     [&](std::uint32_t y, std::uint32_t x0, std::uint32_t count, const std::uint8_t* row) {
                         LabRowToBgr(row, image.scanLine(static_cast<int>(y)) + 3 * x0, count);
                     });
    return image;
}

// Everything else goes through libtiff's RGBA interface, which knows every photometric
// kind, bit depth and compression it supports.
QImage ReadRgba(TIFF* tif, TTiffSource& src, std::uint32_t width, std::uint32_t height,
                int orientation, bool& transparent) {
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) Fail(src, message);
    TIFFRGBAImage rgba{};
    if (!TIFFRGBAImageBegin(&rgba, tif, 1, message)) Fail(src, message);
    // Asking for the file's own orientation gets the rows as stored.
    rgba.req_orientation = static_cast<std::uint16_t>(orientation);
    transparent = rgba.alpha != 0;
    // libtiff's packed ABGR words are red, green, blue, alpha bytes in memory; alpha
    // comes premultiplied.
    QImage image(static_cast<int>(width), static_cast<int>(height),
                 transparent ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888);
    if (image.isNull()) {
        TIFFRGBAImageEnd(&rgba);
        throw EInvalidGraphic("Out of system resources");
    }
    image.fill(Qt::white);
    int ok = TIFFRGBAImageGet(&rgba, reinterpret_cast<std::uint32_t*>(image.bits()), width, height);
    TIFFRGBAImageEnd(&rgba);
    if (!ok) Fail(src, "Bad image data");
    return image;
}

} // namespace

std::unique_ptr<TGraphic> ReadTiffPicture(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)silenced;

    TTiffSource src{data, size, 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) throw EInvalidGraphic("Out of system resources");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(64LL * 1024 * 1024 + kReaderMaxPixels * 8));
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &src);
    std::unique_ptr<TIFF, TTiffCloser> tif(TIFFClientOpenExt("picture", "rm", &src, ReadProc, WriteProc,
                                                             SeekProc, CloseProc, SizeProc, MapProc,
                                                             UnmapProc, options));
    TIFFOpenOptionsFree(options);
    if (!tif) Fail(src, "Not a TIFF file");

    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 1, samples = 1, photometric = 0, format = SAMPLEFORMAT_UINT, orientation = 1,
                  planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric)) photometric = 0xffff;
    CheckReaderSize(width, height);

    const bool smallSamples = samples == 1 && format == SAMPLEFORMAT_UINT &&
                              (bits == 1 || bits == 2 || bits == 4 || bits == 8);
    QImage image;
    bool transparent = false;
    if (smallSamples && photometric == PHOTOMETRIC_PALETTE) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            Fail(src, "Palette picture without colour map");
        const int count = 1 << bits;
        // Some writers store 8-bit colour maps; 16-bit ones use the whole range.
        bool eightBit = true;
        for (int i = 0; i < count; ++i)
            if (red[i] > 255 || green[i] > 255 || blue[i] > 255) eightBit = false;
        const int shift = eightBit ? 0 : 8;
        QList<QRgb> table(count);
        for (int i = 0; i < count; ++i)
            table[i] = qRgb(red[i] >> shift, green[i] >> shift, blue[i] >> shift);
        image = ReadSamples(tif.get(), src, width, height, bits, table);
    } else if (smallSamples &&
               (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)) {
        const int count = 1 << bits;
        QList<QRgb> table(count);
        for (int i = 0; i < count; ++i) {
            int v = i * 255 / (count - 1);
            if (photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
            table[i] = qRgb(v, v, v);
        }
        image = ReadSamples(tif.get(), src, width, height, bits, table);
    } else if (photometric == PHOTOMETRIC_CIELAB && samples == 3 && bits == 8 &&
               format == SAMPLEFORMAT_UINT && planar == PLANARCONFIG_CONTIG) {
        image = ReadLab(tif.get(), src, width, height);
    } else {
        // libtiff would show signed samples as unsigned ones, with wrong colours.
        if (format == SAMPLEFORMAT_INT) Fail(src, "Signed samples are not supported");
        image = ReadRgba(tif.get(), src, width, height, orientation, transparent);
    }

    image = ApplyOrientation(image, orientation);
    if (image.isNull()) throw EInvalidGraphic("Out of system resources");
    auto bitmap = std::make_unique<TBitmap>(image);
    if (bitmap->Image().isNull()) throw EInvalidGraphic("Out of system resources");
    bitmap->SetTransparent(transparent);
    return bitmap;
}
