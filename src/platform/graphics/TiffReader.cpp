// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/TiffReader.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <tiffio.h>

#include "graphics/Bitmap.h"
#include "graphics/Orientation.h"
#include "graphics/ReaderLimits.h"
#include "graphics/TiffPixels.h"
#include "graphics/TiffSamples.h"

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
    std::size_t n =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(count), src->Size - src->Position);
    std::memcpy(buffer, src->Data + src->Position, n);
    src->Position += n;
    return static_cast<tsize_t>(n);
}

tsize_t WriteProc(thandle_t, tdata_t, tsize_t) {
    return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto* src = static_cast<TTiffSource*>(handle);
    std::uint64_t base = whence == SEEK_CUR ? src->Position : whence == SEEK_END ? src->Size : 0;
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    src->Position = base + offset;
    return src->Position;
}

int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t handle) {
    return static_cast<TTiffSource*>(handle)->Size;
}
// The bytes are already in memory: libtiff reads them in place, as from a file it maps
// (and never writes to a file opened for reading). Its reading of uncompressed tiles from
// an unmapped file asks for a whole number of kilobytes and fails on smaller tiles.
int MapProc(thandle_t handle, tdata_t* base, toff_t* size) {
    auto* src = static_cast<TTiffSource*>(handle);
    *base = const_cast<std::uint8_t*>(src->Data);
    *size = src->Size;
    return 1;
}
void UnmapProc(thandle_t, tdata_t, toff_t) {}

// The last error is kept for the message (libtiff reports some errors it then gets past);
// nothing is printed.
int OnError(TIFF*, void* user, const char*, const char* format, va_list args) {
    if (auto* src = static_cast<TTiffSource*>(user))
        std::vsnprintf(src->Message, sizeof src->Message, format, args);
    return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TTiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

[[noreturn]] void Fail(const TTiffSource& src, const char* fallback) {
    FailPictureLibrary("TIFF", src.Message, fallback);
}

[[noreturn]] void Refuse(const std::string& what) {
    throw EInvalidGraphic("Image TIFF non prise en charge : " + what);
}

// The colour map of a palette picture, an entry for every index of that many bits.
QList<QRgb> ColourMap(TIFF* tif, TTiffSource& src, int bits) {
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        Fail(src, "image à palette sans palette");
    const int count = 1 << bits;
    // Some writers store 8-bit colour maps; 16-bit ones use the whole range.
    bool eightBit = true;
    for (int i = 0; i < count; ++i)
        if (red[i] > 255 || green[i] > 255 || blue[i] > 255) eightBit = false;
    const int shift = eightBit ? 0 : 8;
    QList<QRgb> table(count);
    for (int i = 0; i < count; ++i)
        table[i] = qRgb(red[i] >> shift, green[i] >> shift, blue[i] >> shift);
    return table;
}

// Whether the samples' own unpacking reads pictures of that photometric kind (the others,
// YCbCr above all, go through libtiff's RGBA interface).
bool OwnUnpacking(std::uint16_t photometric) {
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_PALETTE:
    case PHOTOMETRIC_SEPARATED:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
        return true;
    default:
        return false;
    }
}

// How the samples of the current directory make colours; refuses what cannot be shown.
tiffread::TColourModel ColourModel(TIFF* tif, TTiffSource& src, std::uint16_t photometric,
                                   const tiffread::TSampleLayout& layout) {
    tiffread::TColourModel model;
    model.Samples = layout.Samples;
    model.Bits = layout.Bits;
    model.Unsigned = layout.Kind == tiffread::TSampleKind::Unsigned;
    int colours = 1;
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
        model.MinIsWhite = true;
        break;
    case PHOTOMETRIC_PALETTE:
        if (layout.Kind == tiffread::TSampleKind::Float || layout.Bits > 16)
            Refuse("indices de palette de " + std::to_string(layout.Bits) + " bits");
        model.Kind = tiffread::TColourKind::Palette;
        model.Palette = ColourMap(tif, src, layout.Bits);
        break;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_LOGLUV:
        model.Kind = tiffread::TColourKind::Rgb;
        colours = 3;
        break;
    case PHOTOMETRIC_CIELAB:
        if (layout.Kind == tiffread::TSampleKind::Float)
            Refuse("échantillons L*a*b* à virgule flottante");
        model.Kind = tiffread::TColourKind::Lab;
        colours = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        std::uint16_t inkSet = INKSET_CMYK, inks = 4;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
        TIFFGetFieldDefaulted(tif, TIFFTAG_NUMBEROFINKS, &inks);
        if (inkSet != INKSET_CMYK && inks != 4)
            Refuse("images séparées en " + std::to_string(inks) + " encres");
        model.Kind = tiffread::TColourKind::Cmyk;
        colours = 4;
        break;
    }
    default:
        break;
    }
    if (layout.Samples < colours)
        Refuse("images de " + std::to_string(colours) + " couleurs en " +
               std::to_string(layout.Samples) + " échantillons");
    // The first extra sample is alpha when it says so; unspecified extra samples are ignored.
    std::uint16_t extras = 0;
    std::uint16_t* kinds = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &kinds) && extras > 0 && kinds &&
        extras <= layout.Samples &&
        (kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA) &&
        layout.Samples - extras >= colours) {
        model.Alpha = layout.Samples - extras;
        model.Associated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return model;
}

// Any layout of samples, through the unpacker. Floating-point pictures whose values all lie
// outside 0 to 1 are read a second time, scaled by their own minimum and maximum.
QImage ReadUnpacked(TIFF* tif, TTiffSource& src, const tiffread::TColourModel& model,
                    tiffread::TSampleLayout layout) {
    layout.RawChannels = tiffread::RawChannels(model);
    layout.Wide = tiffread::WideSamples(model);
    tiffread::TPixelWriter writer(model, int(layout.Width), int(layout.Height));
    if (writer.Image().isNull()) throw EOutOfMemory();
    const auto write = [&writer](std::uint32_t y, std::uint32_t x0, std::uint32_t count,
                                 const std::uint16_t* v) { writer.Write(y, x0, count, v); };
    std::vector<tiffread::TFloatRange> ranges(std::size_t(layout.Samples));
    const bool floats = layout.Kind == tiffread::TSampleKind::Float;
    std::vector<tiffread::TFloatExtent> extents;
    tiffread::ReadSamples(tif, layout, src.Message, ranges, floats ? &extents : nullptr, write);
    if (floats) {
        tiffread::TFloatExtent all;
        for (int c = 0; c < layout.Samples; ++c) {
            if (c == model.Alpha) continue;
            all.Min = std::min(all.Min, extents[std::size_t(c)].Min);
            all.Max = std::max(all.Max, extents[std::size_t(c)].Max);
            all.Inside = all.Inside || extents[std::size_t(c)].Inside;
        }
        if (!all.Inside && all.Max > all.Min) {
            for (int c = 0; c < layout.Samples; ++c)
                if (c != model.Alpha) ranges[std::size_t(c)] = {all.Min, all.Max};
            tiffread::ReadSamples(tif, layout, src.Message, ranges, nullptr, write);
        }
    }
    return writer.Image();
}

// YCbCr, old-style JPEG and the rarer photometric kinds go through libtiff's RGBA
// interface, which knows their subsampling and colour conversions.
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
        throw EOutOfMemory();
    }
    image.fill(Qt::white);
    int ok = TIFFRGBAImageGet(&rgba, reinterpret_cast<std::uint32_t*>(image.bits()), width, height);
    TIFFRGBAImageEnd(&rgba);
    if (!ok) Fail(src, "données d'image invalides");
    return image;
}

} // namespace

namespace {

// libtiff's process-wide handlers would print; every open passes its own instead.
void SilenceLibtiff() {
    static const bool silenced = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)silenced;
}

// The picture of the directory tif is on.
std::unique_ptr<TGraphic> ReadDirectory(const std::unique_ptr<TIFF, TTiffCloser>& tif,
                                        TTiffSource& src, const TDecodeLimits& limits) {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 1, samples = 1, photometric = 0, format = SAMPLEFORMAT_UINT,
                  orientation = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric)) photometric = 0xffff;
    CheckPictureSize(width, height, limits, "TIFF");

    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    if (photometric == PHOTOMETRIC_LOGLUV || photometric == PHOTOMETRIC_LOGL) {
        // libtiff turns LogLuv and LogL samples into 8-bit monitor values itself.
        if ((compression != COMPRESSION_SGILOG && compression != COMPRESSION_SGILOG24) ||
            !TIFFSetField(tif.get(), TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_8BIT))
            Refuse("images LogLuv sans compression SGILOG");
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
    }
    if (photometric == 0xffff) {
        // Without the tag, libtiff's own guess from the number of samples.
        std::uint16_t extras = 0;
        std::uint16_t* kinds = nullptr;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extras, &kinds);
        photometric =
            samples - std::min(extras, samples) >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }

    QImage image;
    bool transparent = false;
    if (OwnUnpacking(photometric) && compression != COMPRESSION_OJPEG) {
        tiffread::TSampleLayout layout;
        layout.Width = width;
        layout.Height = height;
        layout.Bits = bits;
        layout.Samples = samples;
        layout.Planar = planar == PLANARCONFIG_SEPARATE && samples > 1;
        if (format == SAMPLEFORMAT_INT)
            layout.Kind = tiffread::TSampleKind::Signed;
        else if (format == SAMPLEFORMAT_IEEEFP)
            layout.Kind = tiffread::TSampleKind::Float;
        else if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID)
            Refuse("échantillons complexes");
        if (photometric == PHOTOMETRIC_CIELAB) layout.SignedChannels = 0b110;
        if (std::string what = tiffread::UnsupportedLayout(layout); !what.empty()) Refuse(what);
        const tiffread::TColourModel model = ColourModel(tif.get(), src, photometric, layout);
        image = ReadUnpacked(tif.get(), src, model, layout);
        transparent = model.Alpha >= 0;
    } else {
        // libtiff would show signed samples as unsigned ones, with wrong colours.
        if (format == SAMPLEFORMAT_INT) Fail(src, "échantillons signés non pris en charge");
        image = ReadRgba(tif.get(), src, width, height, orientation, transparent);
    }

    image = ApplyOrientation(image, orientation);
    if (image.isNull()) throw EOutOfMemory();
    auto bitmap = std::make_unique<TBitmap>(image);
    if (bitmap->Image().isNull()) throw EOutOfMemory();
    bitmap->SetTransparent(transparent);
    return bitmap;
}

} // namespace

std::unique_ptr<TGraphic> ReadTiffPage(const std::uint8_t* data, std::size_t size, int directory,
                                       const TDecodeLimits& limits) {
    SilenceLibtiff();
    TTiffSource src{data, size, 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) throw EOutOfMemory();
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        options, static_cast<tmsize_t>(tiffread::TiffAllocationBound(limits.MaxPixels)));
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &src);
    std::unique_ptr<TIFF, TTiffCloser> tif(
        TIFFClientOpenExt("picture", "r", &src, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                          MapProc, UnmapProc, options));
    TIFFOpenOptionsFree(options);
    if (!tif) Fail(src, "ce n'est pas un fichier TIFF");
    if (directory < 0 ||
        (directory > 0 && !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(directory))))
        Fail(src, "page absente");
    return ReadDirectory(tif, src, limits);
}

std::unique_ptr<TGraphic> ReadTiffPicture(const std::uint8_t* data, std::size_t size,
                                          const TDecodeLimits& limits) {
    return ReadTiffPage(data, size, 0, limits);
}

std::vector<int> TiffPages(const std::string& fileName) {
    // A pipe or a device would block or never end; reading the picture refuses them.
    struct stat st {};
    if (stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {0};
    SilenceLibtiff();
    TTiffSource src{nullptr, 0, 0, {}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return {0};
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &src);
    // Only the directories are read: the file is mapped, its pictures are not decoded.
    std::unique_ptr<TIFF, TTiffCloser> tif(TIFFOpenExt(fileName.c_str(), "r", options));
    TIFFOpenOptionsFree(options);
    std::vector<int> pages{0};
    if (!tif) return pages;
    for (int directory = 1; TIFFReadDirectory(tif.get()); ++directory) {
        std::uint32_t kind = 0;
        TIFFGetField(tif.get(), TIFFTAG_SUBFILETYPE, &kind);
        if (!(kind & FILETYPE_REDUCEDIMAGE)) pages.push_back(directory);
    }
    return pages;
}
