// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG files placed in the export's PDF with their own bytes: every kind of file readers
// take as it is comes back byte for byte and shows upright in three readers, turned ones
// included; the others are encoded as without the option.
#include "ExifBlock.h"
#include "LibjpegFile.h"
#include "ReportTestSupport.h"
#include "app/export/FolderExport.h"
#include "graphics/JpegCodec.h"
#include "graphics/JpegMarkers.h"
#include "graphics/JpegReader.h"
#include "graphics/Orientation.h"
#include "graphics/PictureFormats.h"
#include "report/PRItems.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// The four quarters of the stored picture, in the samples of each kind of file: colour
// (RGB), grey, and Adobe's inverted CMYK (cyan, magenta, yellow, black).
const std::uint8_t kRgb[4][3] = {{220, 30, 30}, {30, 200, 30}, {30, 30, 220}, {230, 220, 40}};
const std::uint8_t kGrey[4] = {40, 110, 180, 250};
const std::uint8_t kInvertedCmyk[4][4] = {
    {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 0}};

enum class TKind { Colour, Grey, Cmyk };

int Quarter(int x, int y) {
    return (y < kHeight / 2 ? 0 : 2) + (x < kWidth / 2 ? 0 : 1);
}

// A file of the kind, written by libjpeg: progressive and arithmetic coding on demand;
// CMYK carries Adobe's marker.
Bytes LibjpegFile(TKind kind, bool progressive, bool arithmetic = false) {
    const int components = kind == TKind::Colour ? 3 : kind == TKind::Grey ? 1 : 4;
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < components; ++c) {
                const int q = Quarter(x, y);
                samples.push_back(kind == TKind::Colour ? kRgb[q][c]
                                  : kind == TKind::Grey ? kGrey[q]
                                                        : kInvertedCmyk[q][c]);
            }
    const J_COLOR_SPACE space = kind == TKind::Colour ? JCS_RGB
                                : kind == TKind::Grey ? JCS_GRAYSCALE
                                                      : JCS_CMYK;
    return LibjpegEncode(kWidth, kHeight, components, space, samples, kind == TKind::Cmyk,
                         progressive, arithmetic);
}

// The page rendered at 72 dpi by one of the readers.
QImage Render(const std::string& reader, const fs::path& pdf, int page) {
    if (reader == "poppler") return RenderPage(pdf, page);
    const fs::path png = pdf.parent_path() / (reader + "-render.png");
    const std::string number = std::to_string(page);
    TRun run = reader == "mutool"
                   ? RunProgram("mutool", {"draw", "-q", "-r", "72", "-o", png.string(),
                                           pdf.string(), number})
                   : RunProgram("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                                       "-r72", "-dFirstPage=" + number, "-dLastPage=" + number,
                                       "-sOutputFile=" + png.string(), pdf.string()});
    if (run.ExitCode != 0) {
        ADD_FAILURE() << reader << " exit " << run.ExitCode << ": " << run.Err;
        return {};
    }
    QImage image(QString::fromStdString(png.string()));
    fs::remove(png);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The middles of the quarters of a rectangle, and the colours there.
std::vector<QRgb> QuarterColours(const QImage& image, const TRect& rect) {
    std::vector<QRgb> colours;
    for (int qy : {1, 3})
        for (int qx : {1, 3})
            colours.push_back(
                image.pixel(rect.Left + rect.Width() * qx / 4, rect.Top + rect.Height() * qy / 4));
    return colours;
}

int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The largest difference between the page and the upright picture at the middles of the
// quarters of its rectangle on the page; -1 when a quarter shows a colour nearer to another
// quarter's than to its own (the picture turned or mirrored the wrong way).
int LargestDifference(const QImage& page, const TRect& rect, const QImage& upright) {
    const std::vector<QRgb> shown = QuarterColours(page, rect);
    const std::vector<QRgb> expected =
        QuarterColours(upright, {0, 0, upright.width(), upright.height()});
    int largest = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = 0; j < expected.size(); ++j)
            if (Distance(shown[i], expected[j]) < Distance(shown[i], expected[i])) return -1;
        largest = std::max(largest, Distance(shown[i], expected[i]));
    }
    return largest;
}

class KeepJpegTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterStandardPictureFormats(); }

    // Exports the files with the option, checks the PDF with the readers and gives the
    // number of pages kept as they are.
    int Export(const std::vector<std::string>& paths, const fs::path& pdf, bool keep) {
        TBatchLayout layout;
        TExportOptions options;
        options.KeepJpeg = keep;
        int kept = -1;
        options.KeptJpegPages = &kept;
        EXPECT_EQ(ExportPictureFiles(layout, paths, pdf.string(), options),
                  static_cast<int>(paths.size()));
        EXPECT_TRUE(PassesReaders(pdf, static_cast<int>(paths.size())));
        return kept;
    }

    // The images pdfimages -j writes, in page order.
    std::vector<Bytes> ExtractedImages(const fs::path& pdf) {
        const fs::path folder = FDir / "extracted";
        fs::create_directories(folder);
        EXPECT_EQ(
            RunProgram("pdfimages", {"-j", pdf.string(), (folder / "image").string()}).ExitCode, 0);
        std::vector<Bytes> images;
        for (const std::string& name : FolderEntries(folder))
            images.push_back(ReadWholeFileBytes(folder / name));
        fs::remove_all(folder);
        return images;
    }

    TTempDir FDir{"keep-jpeg"};
};

TEST_F(KeepJpegTest, EveryKindComesBackByteForByteAndShowsUprightInThreeReaders) {
    struct TCase {
        const char* Name;
        TKind Kind;
        bool Progressive;
        int Orientation;
        int Tolerance; // readers turn CMYK into RGB each in its own way: only its quarters
    };
    const TCase cases[] = {
        {"baseline", TKind::Colour, false, 1, 40},   {"progressive", TKind::Colour, true, 1, 40},
        {"grey", TKind::Grey, false, 1, 40},         {"cmyk", TKind::Cmyk, false, 1, 255},
        {"mirrored", TKind::Colour, false, 2, 40},   {"half-turn", TKind::Colour, true, 3, 40},
        {"flipped", TKind::Grey, false, 4, 40},      {"transposed", TKind::Colour, false, 5, 40},
        {"quarter-cw", TKind::Colour, false, 6, 40}, {"transversed", TKind::Cmyk, false, 7, 255},
        {"quarter-acw", TKind::Colour, true, 8, 40},
    };
    std::vector<std::string> paths;
    std::vector<Bytes> files;
    for (const TCase& c : cases) {
        Bytes file = LibjpegFile(c.Kind, c.Progressive);
        if (c.Orientation != 1) file = WithExifBlock(file, c.Orientation);
        const fs::path path = FDir / (std::to_string(paths.size() + 10) + "-" + c.Name + ".jpg");
        WriteWholeFile(path, file);
        paths.push_back(path.string());
        files.push_back(file);
    }
    const fs::path pdf = FDir / "kept.pdf";
    EXPECT_EQ(Export(paths, pdf, true), static_cast<int>(paths.size()));

    const std::vector<Bytes> images = ExtractedImages(pdf);
    ASSERT_EQ(images.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(images[i] == files[i]) << cases[i].Name;

    for (const std::string reader : {"poppler", "mutool", "ghostscript"})
        for (std::size_t i = 0; i < files.size(); ++i) {
            const TCase& c = cases[i];
            const QImage upright =
                ApplyOrientation(DecodeJpeg(files[i].data(), files[i].size(), false), c.Orientation)
                    .convertToFormat(QImage::Format_RGB32);
            const TRect fit = FitPictureRect(upright.width(), upright.height(), 640, 960);
            const TRect rect{77 + fit.Left, 77 + fit.Top, 77 + fit.Right, 77 + fit.Bottom};
            const QImage page = Render(reader, pdf, static_cast<int>(i) + 1);
            ASSERT_FALSE(page.isNull()) << reader;
            EXPECT_TRUE(PictureFillsRect(page, rect)) << reader << " " << c.Name;
            const int difference = LargestDifference(page, rect, upright);
            EXPECT_GE(difference, 0) << reader << " " << c.Name << ": turned the wrong way";
            EXPECT_LE(difference, c.Tolerance) << reader << " " << c.Name;
        }
}

TEST_F(KeepJpegTest, FilesThatCannotBeKeptAreEncodedAsWithoutTheOption) {
    // An arithmetic-coded JPEG and a PNG around one file that is kept.
    const fs::path arithmetic = FDir / "1-arithmetic.jpg";
    const fs::path kept = FDir / "2-kept.jpg";
    const fs::path png = FDir / "3-other.png";
    WriteWholeFile(arithmetic, LibjpegFile(TKind::Colour, false, true));
    WriteWholeFile(kept, LibjpegFile(TKind::Colour, true));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    ASSERT_TRUE(picture.save(QString::fromStdString(png.string())));
    const std::vector<std::string> paths = {arithmetic.string(), kept.string(), png.string()};

    EXPECT_EQ(Export(paths, FDir / "kept.pdf", true), 1);
    EXPECT_EQ(Export(paths, FDir / "encoded.pdf", false), 0);
    const std::vector<Bytes> withOption = ExtractedImages(FDir / "kept.pdf");
    const std::vector<Bytes> without = ExtractedImages(FDir / "encoded.pdf");
    ASSERT_EQ(withOption.size(), 3u);
    ASSERT_EQ(without.size(), 3u);
    EXPECT_TRUE(withOption[0] == without[0]);
    EXPECT_TRUE(withOption[1] == ReadWholeFileBytes(kept));
    EXPECT_FALSE(without[1] == ReadWholeFileBytes(kept));
    EXPECT_TRUE(withOption[2] == without[2]);
}

// Kept bytes are copied from their files when the PDF is written: a file changed since its
// headers were read stops the export with a French message naming it, and the earlier PDF
// stays as it was.
TEST_F(KeepJpegTest, AFileChangedBeforeThePdfIsWrittenStopsTheExport) {
    const fs::path first = FDir / "1.jpg";
    const fs::path second = FDir / "2.jpg";
    WriteWholeFile(first, LibjpegFile(TKind::Colour, false));
    WriteWholeFile(second, LibjpegFile(TKind::Grey, true));
    const fs::path pdf = FDir / "lot.pdf";
    WriteWholeFile(pdf, "earlier");
    TBatchLayout layout;
    TExportOptions options;
    options.KeepJpeg = true;
    options.OnPage = [&](int page, int count, const std::string&) {
        if (page == count) WriteWholeFile(first, LibjpegFile(TKind::Grey, false));
    };
    EXPECT_TRUE(FailsWith<EStreamError>(
        [&] {
            ExportPictureFiles(layout, {first.string(), second.string()}, pdf.string(), options);
        },
        "Le fichier « " + first.string() + " » a changé depuis sa lecture"));
    EXPECT_EQ(ReadWholeFile(pdf), "earlier");
    EXPECT_EQ(FolderEntries(FDir.Path()), (std::vector<std::string>{"1.jpg", "2.jpg", "lot.pdf"}));
}

TEST(JpegKeepable, OnlyFilesEveryReaderTakesAsTheyAre) {
    const Bytes baseline = LibjpegFile(TKind::Colour, false);
    // The frame header's offset in a file of libjpeg's: after SOI and JFIF's APP0.
    std::size_t frame = 2;
    while (!(baseline[frame] == 0xFF && (baseline[frame + 1] == 0xC0)))
        frame += 2 + (std::size_t(baseline[frame + 2]) << 8 | baseline[frame + 3]);
    auto patched = [&](std::size_t offset, std::uint8_t value) {
        Bytes file = baseline;
        file[offset] = value;
        return file;
    };
    Bytes truncated(baseline.begin(), baseline.end() - 40);
    Bytes trailing = baseline;
    trailing.insert(trailing.end(), {0, 0, 0, 0});
    // Far more bytes after the end than the last block of the file read first.
    Bytes longTrailing = baseline;
    longTrailing.insert(longTrailing.end(), 100000, 0);
    // Headers longer than the start of the file read first: three large APP2 segments.
    Bytes longHeaders(baseline.begin(), baseline.begin() + 2);
    for (int i = 0; i < 3; ++i) {
        longHeaders.insert(longHeaders.end(), {0xFF, 0xE2, 0xEA, 0x60});
        longHeaders.insert(longHeaders.end(), 60000 - 2, static_cast<std::uint8_t>(i));
    }
    longHeaders.insert(longHeaders.end(), baseline.begin() + 2, baseline.end());
    Bytes longArithmetic = LibjpegFile(TKind::Colour, false, true);
    longArithmetic.insert(longArithmetic.begin() + 2, longHeaders.begin() + 2,
                          longHeaders.end() - static_cast<std::ptrdiff_t>(baseline.size() - 2));
    struct TCase {
        const char* Name;
        Bytes File;
        bool Keepable;
    };
    const TCase cases[] = {
        {"baseline", baseline, true},
        {"progressive", LibjpegFile(TKind::Colour, true), true},
        {"grey", LibjpegFile(TKind::Grey, false), true},
        {"cmyk", LibjpegFile(TKind::Cmyk, true), true},
        {"turned", WithExifBlock(baseline, 6), true},
        {"bytes after the end", trailing, true},
        {"many bytes after the end", longTrailing, true},
        {"long headers", longHeaders, true},
        {"arithmetic", LibjpegFile(TKind::Colour, false, true), false},
        {"arithmetic after long headers", longArithmetic, false},
        {"12-bit", patched(frame + 4, 12), false},
        {"lossless", patched(frame + 1, 0xC3), false},
        {"height left for later", patched(frame + 6, 0), false},
        {"two components", patched(frame + 9, 2), false},
        {"ends early", truncated, false},
        {"not a JPEG", Bytes{'P', 'N', 'G', 0, 0, 0}, false},
    };
    ASSERT_EQ(baseline[frame + 5] << 8 | baseline[frame + 6], kHeight);
    // The same answers from the file, of which only the headers and the end are read; a kept
    // one still gives every byte.
    const fs::path path =
        fs::temp_directory_path() / ("lumivel-keepable-" + std::to_string(getpid()) + ".jpg");
    RegisterStandardPictureFormats();
    for (const TCase& c : cases) {
        EXPECT_EQ(JpegKeepableAsIs(c.File.data(), c.File.size()), c.Keepable) << c.Name;
        WriteWholeFile(path, c.File);
        const std::unique_ptr<TJPEGImage> kept = KeptJpegFile(path.string());
        EXPECT_EQ(kept != nullptr, c.Keepable) << c.Name;
        if (kept) {
            EXPECT_NE(kept->DataFile(), nullptr) << c.Name;
            EXPECT_EQ(kept->Width() * kept->Height(), kWidth * kHeight) << c.Name;
            EXPECT_TRUE(kept->Data() == c.File) << c.Name;
            EXPECT_EQ(kept->DataFile(), nullptr) << c.Name << ": read once asked for";
        }
    }
    fs::remove(path);
}

TEST(KeptJpeg, QuarterTurnsComeOnTopOfTheExifOrientation) {
    const Bytes stored = LibjpegFile(TKind::Colour, false);
    const QImage decoded = DecodeJpeg(stored.data(), stored.size(), false);
    const fs::path dir = fs::temp_directory_path();
    RegisterStandardPictureFormats();
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (int turns : {-1, 0, 1, 2}) {
            const fs::path path = dir / ("lumivel-kept-" + std::to_string(getpid()) + ".jpg");
            const Bytes file = WithExifBlock(stored, orientation);
            WriteWholeFile(path, file);
            std::unique_ptr<TJPEGImage> jpeg = KeptJpegFile(path.string(), turns);
            ASSERT_NE(jpeg, nullptr);
            const QImage expected =
                ApplyOrientation(decoded, orientation).transformed(QTransform().rotate(90 * turns));
            const int shown = TurnedOrientation(orientation, turns);
            EXPECT_EQ(jpeg->DataOrientation(), shown);
            EXPECT_EQ(jpeg->Width(), expected.width());
            EXPECT_EQ(jpeg->Height(), expected.height());
            EXPECT_TRUE(jpeg->Data() == file);
            EXPECT_EQ(ApplyOrientation(decoded, shown), expected)
                << orientation << " turned " << turns;
            EXPECT_EQ(jpeg->Bitmap().Image().convertToFormat(expected.format()), expected)
                << orientation << " turned " << turns;
            fs::remove(path);
        }
}

} // namespace
