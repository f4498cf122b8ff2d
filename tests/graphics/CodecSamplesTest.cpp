// SPDX-License-Identifier: GPL-2.0-or-later
// The JPEG, PNG, GIF and TIFF readers on the shared samples written by others: every valid
// sample loads upright with ImageMagick's size and colours (GraphicsMagick's where
// ImageMagick misreads the file), the few we refuse fail with the invalid-picture error,
// and every bad sample fails with that error or loads and draws. The independent decoders'
// readings are kept as reference pictures.
#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QPainter>

#include "ReferenceDecoder.h"
#include "Samples.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegImage.h"
#include "graphics/PictureFormats.h"

namespace fs = std::filesystem;
using reference::Decode;
using reference::Kept;
using reference::kGraphicsMagickProgram;
using reference::kImageMagickProgram;
using reference::MaxDifference;
using reference::TAlpha;

namespace {

const fs::path kSamples = LUMIVEL_SAMPLES_DIR;

// Valid samples the readers refuse, and why.
const std::map<std::string, std::string> kRefused = {
    {"jpg/valid/monkey12.jpg", "12-bit samples (libjpeg-turbo's 8-bit decoder)"},
    {"tif/valid/testfax3_bug54_1dnoEOL.tif", "fax strips this libtiff refuses to decode"},
};

struct TReferenceChoice {
    std::string Program; // empty: no independent decoder reads the file right
    std::string Options;
};

// Files for which ImageMagick's reading is not the reference.
const std::map<std::string, TReferenceChoice> kOtherReference = {
    // ImageMagick shows old-style JPEG-in-TIFF's YCbCr samples as if they were RGB.
    {"tif/valid/ojpeg_chewey_subsamp21_multi_strip.tiff", {kGraphicsMagickProgram, ""}},
    {"tif/valid/old-style-jpeg-compression.tif", {kGraphicsMagickProgram, ""}},
    {"tif/valid/ojpeg_single_strip_no_rowsperstrip.tiff", {"", ""}},
    // ImageMagick cannot read JPEG-compressed tiles.
    {"tif/valid/tiff_tiled_cmyk_jpeg.tif", {kGraphicsMagickProgram, ""}},
    // Floating-point samples: ImageMagick and GraphicsMagick cannot read the first (it has
    // no photometric tag), and clamp the others, whose values all lie past 1, to white; we
    // scale those by their own minimum and maximum. The unpacker's own tests check both.
    {"tif/valid/10ct_32bit_128.tiff", {"", ""}},
    {"tif/valid/test_float64_predictor2_be_lzw.tif", {"", ""}},
    {"tif/valid/test_float64_predictor2_le_lzw.tif", {"", ""}},
    // The first frame lies wholly outside the screen: it is shown on its own.
    {"gif/valid/animated_transparent_loop_frames_out_of_bounds.gif", {kImageMagickProgram, ""}},
};

// CIE L*a*b* to sRGB: ImageMagick's arithmetic rounds a few levels differently.
const std::map<std::string, int> kOtherTolerance = {
    {"tif/valid/hopper.Lab.tif", 6},
    {"tif/valid/lab.tif", 6},
};

struct TFormat {
    std::string Folder;  // under the samples
    std::string Coder;   // ImageMagick's name of the format
    std::string Options; // ImageMagick options that give the picture as we show it
    int Tolerance;
};
// Test names and messages show the case by its name.
void PrintTo(const TFormat& c, std::ostream* out) {
    *out << c.Folder;
}

// PNG: ImageMagick alone turns files marked linear (gAMA 1.0) into sRGB; like other gamma
// values, we leave the samples as stored. GIF: the first frame placed on the screen.
const TFormat kFormats[] = {
    {"jpg", "jpg", "-auto-orient", 1},
    {"png", "png", "-set colorspace sRGB", 1},
    {"gif", "gif", "-coalesce -delete 1--1", 0},
    {"tif", "tiff", "-auto-orient", 1},
};

std::vector<fs::path> Files(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

QImage PixelsOf(const TGraphic& graphic) {
    if (auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) return bitmap->Image();
    if (auto* jpeg = dynamic_cast<const TJPEGImage*>(&graphic)) return jpeg->Bitmap().Image();
    return {};
}

class CodecSamples : public testing::TestWithParam<TFormat> {
protected:
    void SetUp() override {
        NEED_SAMPLES(kSamples);
        RegisterStandardPictureFormats();
    }
};

TEST_P(CodecSamples, ValidSamplesLoadWithTheIndependentDecodersSizeAndColours) {
    const TFormat& format = GetParam();
    int loaded = 0, refused = 0;
    for (const fs::path& path : Files(kSamples / format.Folder / "valid")) {
        const std::string key = fs::relative(path, kSamples).string();
        SCOPED_TRACE(key);
        if (auto refusal = kRefused.find(key); refusal != kRefused.end()) {
            EXPECT_THROW(ReadPictureFile(path.string()), EInvalidGraphic) << refusal->second;
            ++refused;
            continue;
        }
        std::unique_ptr<TGraphic> graphic;
        ASSERT_NO_THROW(graphic = ReadPictureFile(path.string()));
        ++loaded;
        const QImage pixels = PixelsOf(*graphic);
        EXPECT_EQ(pixels.width(), graphic->Width());
        EXPECT_EQ(pixels.height(), graphic->Height());

        TReferenceChoice choice{kImageMagickProgram, format.Options};
        if (auto other = kOtherReference.find(key); other != kOtherReference.end())
            choice = other->second;
        if (choice.Program.empty()) {
            EXPECT_FALSE(graphic->Empty());
            continue;
        }
        auto ref = Kept("samples/" + key, [&] {
            return Decode(choice.Program, format.Coder + ":" + path.string() + "[0]",
                          choice.Options);
        });
        ASSERT_FALSE(ref.Empty()) << "no kept reference picture";
        int tolerance = format.Tolerance;
        if (auto other = kOtherTolerance.find(key); other != kOtherTolerance.end())
            tolerance = other->second;
        std::string where;
        EXPECT_LE(MaxDifference(pixels, ref, TAlpha::Weighted, tolerance, &where), tolerance)
            << "size ours " << pixels.width() << "x" << pixels.height() << ", reference "
            << ref.Width << "x" << ref.Height << "; " << where;
    }
    EXPECT_GT(loaded, 0);
    std::printf("%s: %d valid samples load, %d refused\n", format.Folder.c_str(), loaded, refused);
}

TEST_P(CodecSamples, BadSamplesFailWithTheInvalidPictureErrorOrLoadAndDraw) {
    const TFormat& format = GetParam();
    int failed = 0, loaded = 0;
    for (const fs::path& path : Files(kSamples / format.Folder / "bad")) {
        SCOPED_TRACE(path.string());
        try {
            std::unique_ptr<TGraphic> graphic = ReadPictureFile(path.string());
            QImage canvas(std::min(graphic->Width(), 512), std::min(graphic->Height(), 512),
                          QImage::Format_RGB32);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            graphic->Draw(painter, 0, 0);
            ++loaded;
        } catch (const EInvalidGraphic& e) {
            EXPECT_FALSE(e.Message().empty());
            ++failed;
        }
    }
    EXPECT_GT(failed + loaded, 0);
    std::printf("%s: %d bad samples fail, %d load\n", format.Folder.c_str(), failed, loaded);
}

INSTANTIATE_TEST_SUITE_P(Formats, CodecSamples, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<TFormat>& test) {
                             return test.param.Folder;
                         });

TEST(CodecSamplesPhotos, LargePhotographsLoadWithTheirExactPixels) {
    NEED_SAMPLES(kSamples);
    RegisterStandardPictureFormats();
    int count = 0;
    for (const fs::path& path : Files(kSamples / "photos")) {
        SCOPED_TRACE(path.string());
        std::unique_ptr<TGraphic> graphic;
        ASSERT_NO_THROW(graphic = ReadPictureFile(path.string()));
        ASSERT_NE(dynamic_cast<TJPEGImage*>(graphic.get()), nullptr);
        auto ref = Kept("samples/" + fs::relative(path, kSamples).string(), [&] {
            return Decode(kImageMagickProgram, "jpg:" + path.string(), "-auto-orient");
        });
        ASSERT_FALSE(ref.Empty()) << "no kept reference picture";
        std::string where;
        EXPECT_LE(MaxDifference(PixelsOf(*graphic), ref, TAlpha::Weighted, 1, &where), 1) << where;
        ++count;
    }
    EXPECT_GT(count, 0);
}

// What each kind of file becomes: palettes stay palettes, alpha stays until drawing.
struct TKindCase {
    const char* File;
    TPixelFormat Format;
    bool Transparent;
};

TEST(CodecSamplesKinds, PalettesAndAlphaAreKept) {
    NEED_SAMPLES(kSamples);
    RegisterStandardPictureFormats();
    const TKindCase cases[] = {
        {"png/valid/basn3p08.png", TPixelFormat::pf8bit, false},
        {"png/valid/basn3p04.png", TPixelFormat::pf8bit, false},
        {"png/valid/basn3p01.png", TPixelFormat::pf1bit, false},
        {"png/valid/tbbn3p08.png", TPixelFormat::pf8bit, true},
        {"png/valid/basn0g16.png", TPixelFormat::pf8bit, false},
        {"png/valid/basn2c16.png", TPixelFormat::pf24bit, false},
        {"png/valid/basn6a16.png", TPixelFormat::pf32bit, true},
        {"png/valid/tbrn2c08.png", TPixelFormat::pf32bit, true},
        {"gif/valid/hopper.gif", TPixelFormat::pf8bit, false},
        {"gif/valid/transparent.gif", TPixelFormat::pf8bit, true},
        {"tif/valid/multipage.tiff", TPixelFormat::pf1bit, false},
        {"tif/valid/g4_orientation_6.tif", TPixelFormat::pf1bit, false},
        {"tif/valid/hopper_gray_4bpp.tif", TPixelFormat::pf8bit, false},
        {"tif/valid/tiff_strip_raw.tif", TPixelFormat::pf24bit, false},
        {"tif/valid/32bpp-None.tiff", TPixelFormat::pf32bit, true},
    };
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.File);
        std::unique_ptr<TGraphic> graphic = ReadPictureFile((kSamples / c.File).string());
        auto* bitmap = dynamic_cast<TBitmap*>(graphic.get());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->PixelFormat(), c.Format);
        EXPECT_EQ(bitmap->Transparent(), c.Transparent);
        if (c.Format == TPixelFormat::pf8bit || c.Format == TPixelFormat::pf1bit) {
            EXPECT_FALSE(bitmap->PaletteEntries().empty());
        }
    }
}

} // namespace
