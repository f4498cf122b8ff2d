// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG files on their way into an export go from decoder to encoder band by band. Whatever
// the file, the outcome is the one of reading it whole and encoding its pixels: the same
// bytes and reading warning, or the same error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Samples.h"
#include "WholeFile.h"
#include "app/export/PictureExport.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegCodec.h"
#include "graphics/JpegImage.h"
#include "graphics/JpegReader.h"
#include "graphics/PictureFormats.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// What making an export picture of a file gave: the JPEG bytes and warning, or the error.
struct TOutcome {
    Bytes Data;
    std::string Warning;
    std::string Error;
};

void ExpectSame(const TOutcome& exported, const TOutcome& whole) {
    EXPECT_EQ(exported.Error, whole.Error);
    EXPECT_EQ(exported.Warning, whole.Warning);
    EXPECT_EQ(exported.Data.size(), whole.Data.size());
    EXPECT_TRUE(exported.Data == whole.Data);
}

TOutcome Outcome(const std::function<std::unique_ptr<TJPEGImage>()>& make) {
    TOutcome outcome;
    try {
        std::unique_ptr<TJPEGImage> jpeg = make();
        outcome.Data = jpeg->Data();
        outcome.Warning = jpeg->ReadWarning();
    } catch (const EInvalidGraphic& e) {
        outcome.Error = e.Message();
    }
    return outcome;
}

// The whole picture decoded, then encoded: what the export did before it went by bands.
TOutcome WholePicture(const fs::path& path, int quality) {
    return Outcome([&] {
        try {
            std::unique_ptr<TGraphic> picture = ReadPictureFile(path.string());
            std::unique_ptr<TJPEGImage> jpeg = MakeJpegPicture(*picture, quality);
            jpeg->SetReadWarning(picture->ReadWarning());
            return jpeg;
        } catch (const EInvalidGraphic& e) {
            throw EExportPictureError(path.string(), e.Message());
        }
    });
}

TOutcome Exported(const fs::path& path, int quality) {
    return Outcome([&] { return MakeExportPicture(path.string(), quality); });
}

class JpegTranscode : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStandardPictureFormats();
        FFolder = fs::temp_directory_path() / ("lumivel-transcode-" + std::to_string(getpid()));
        fs::create_directories(FFolder);
    }
    void TearDown() override { fs::remove_all(FFolder); }

    fs::path Write(const std::string& name, const Bytes& bytes) {
        const fs::path path = FFolder / name;
        WriteWholeFile(path, bytes);
        return path;
    }

    fs::path FFolder;
};

// A grey picture with a gradient, as a one-component JPEG file.
Bytes GreyJpegFile() {
    TBitmap bitmap(61, 37);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            for (int c = 0; c < 3; ++c)
                bitmap.ScanLine(y)[3 * x + c] = static_cast<std::uint8_t>(x * 4 + y);
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.SetGrayscale(true);
    jpeg.Compress();
    return jpeg.Data();
}

// The same bytes with an EXIF block after the start marker holding only an orientation.
Bytes WithOrientation(const Bytes& jpeg, std::uint8_t orientation) {
    const Bytes exif = {0xFF, 0xE1, 0, 34, 'E', 'x',         'i', 'f', 0, 0,    'M', 'M',
                        0,    42,   0, 0,  0,   8,           0,   1,   1, 0x12, 0,   3,
                        0,    0,    0, 1,  0,   orientation, 0,   0,   0, 0,    0,   0};
    Bytes out = exif;
    out.insert(out.begin(), jpeg.begin(), jpeg.begin() + 2); // the start marker
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

} // namespace

// Every JPEG sample, good and damaged, and two photographs (a baseline one in 4:2:2 and a
// progressive one in 4:2:0).
TEST_F(JpegTranscode, EverySampleGivesWhatTheWholePictureGives) {
    const fs::path samples = SharedSamplesDir();
    NEED_SAMPLES(samples / "jpg");
    NEED_SAMPLES(samples / "photos");
    std::vector<fs::path> files;
    for (const char* folder : {"jpg/valid", "jpg/bad"})
        for (const auto& entry : fs::directory_iterator(samples / folder))
            files.push_back(entry.path());
    files.push_back(samples / "photos/42_IndexError.jpg");
    files.push_back(samples / "photos/book-beside-flowers.jpg");
    int banded = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const TOutcome whole = WholePicture(file, 80);
        ExpectSame(Exported(file, 80), whole);
        if (TranscodedJpegFile(file.string(), 80)) ++banded;
    }
    // Most files take the banded way; the comparison above is not a comparison of the
    // whole path with itself.
    EXPECT_GT(banded, static_cast<int>(files.size()) / 2);
}

// Kinds the samples may lack, each with the way it takes.
TEST_F(JpegTranscode, GreyTruncatedTurnedCmykAndMisnamedFiles) {
    const Bytes grey = GreyJpegFile();
    const Bytes truncated(grey.begin(), grey.begin() + static_cast<long>(grey.size() / 2));
    struct TCase {
        const char* Name;
        Bytes Data;
        bool Banded;
    } cases[] = {
        {"grey.jpg", grey, true},
        {"truncated.jpeg", truncated, true},
        {"upright.jpe", WithOrientation(grey, 1), true},
        {"turned.jpg", WithOrientation(grey, 6), false},
        {"misnamed.png", grey, false},
        {"empty.jpg", {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path path = Write(c.Name, c.Data);
        EXPECT_EQ(TranscodedJpegFile(path.string(), 80) != nullptr, c.Banded);
        const TOutcome whole = WholePicture(path, 80);
        ExpectSame(Exported(path, 80), whole);
    }
    const fs::path truncated_path = FFolder / "truncated.jpeg";
    EXPECT_EQ(Exported(truncated_path, 80).Warning.rfind("fichier tronqué (", 0), 0u);
}

TEST_F(JpegTranscode, EveryQualityGivesWhatTheWholePictureGives) {
    const fs::path path = Write("grey.jpg", GreyJpegFile());
    for (int quality : {0, 1, 50, 80, 100, 101}) {
        SCOPED_TRACE(quality);
        const TOutcome whole = WholePicture(path, quality);
        ASSERT_TRUE(whole.Error.empty());
        ExpectSame(Exported(path, quality), whole);
    }
}

// A four-component file is decoded whole (its colours need the whole conversion).
TEST_F(JpegTranscode, CmykFileIsDecodedWhole) {
    const fs::path samples = SharedSamplesDir();
    NEED_SAMPLES(samples / "jpg/valid");
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(samples / "jpg/valid")) {
        const Bytes bytes = ReadWholeFileBytes(entry.path());
        TJpegInfo info;
        try {
            info = ReadJpegInfo(bytes.data(), bytes.size());
        } catch (const EInvalidGraphic&) {
            continue;
        }
        if (info.Components != 4) continue;
        ++seen;
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(TranscodedJpegFile(entry.path().string(), 80), nullptr);
    }
    EXPECT_GT(seen, 0) << "no four-component JPEG among the samples";
}
