// SPDX-License-Identifier: GPL-2.0-or-later
// The shared sample metafiles: each valid one loads with the size Windows gives it, each bad
// one fails as an invalid picture or plays without harm, and each rendering matches an
// independent converter's within a tolerance (libemf2svg for EMF, libwmf through
// ImageMagick for WMF; their renderings kept as reference pictures), so that a shape, text
// or bitmap out of place fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <QPainter>
#include <QTemporaryDir>

#include "MetafileTestSupport.h"
#include "ReferenceDecoder.h"
#include "RunProcess.h"
#include "Samples.h"
#include "WholeFile.h"
#include "graphics/Metafile.h"
#include "graphics/PictureFormats.h"

namespace fs = std::filesystem;

namespace {

struct TSample {
    const char* Name;
    int Width, Height;
};

// Sizes worked out from the headers as Windows does (MulDiv rounding): the EMF frame in
// 0.01 mm on the reference device's pixels; the WMF placeable box at its units per inch on a
// 96 dpi screen; a WMF without one has its window at one pixel per logical unit.
const TSample kSamples[] = {
    {"emf/valid/EA-test-file-001.emf", 614, 672},
    {"emf/valid/EA-test-file-003.emf", 382, 529},
    {"emf/valid/EA-test-file-005.emf", 758, 1151},
    {"emf/valid/EA-test-file-007.emf", 910, 1346},
    {"emf/valid/EA-test-file-009.emf", 1129, 1283},
    {"emf/valid/EA-test-file-011.emf", 758, 953},
    {"emf/valid/EA-test-file-013.emf", 635, 552},
    {"emf/valid/EA-test-file-015.emf", 1023, 626},
    {"emf/valid/EA-test-file-030.emf", 1018, 739},
    {"emf/valid/EA-test-file-032.emf", 922, 906},
    {"emf/valid/EA-test-file-102.emf", 481, 360},
    {"emf/valid/test-004.emf", 623, 467},
    {"emf/valid/test-012.emf", 55, 54},
    {"emf/valid/test-020.emf", 623, 467},
    {"emf/valid/test-028.emf", 55, 38},
    {"emf/valid/test-036.emf", 623, 467},
    {"emf/valid/test-044.emf", 624, 468},
    {"emf/valid/test-056.emf", 624, 468},
    {"emf/valid/test-064.emf", 624, 468},
    {"emf/valid/test-072.emf", 624, 373},
    {"emf/valid/test-080.emf", 624, 468},
    {"emf/valid/test-088.emf", 622, 467},
    {"emf/valid/test-096.emf", 623, 467},
    {"emf/valid/test-104.emf", 54, 63},
    {"emf/valid/test-116.emf", 863, 468},
    {"emf/valid/test-124.emf", 157, 111},
    {"emf/valid/test-132.emf", 55, 59},
    {"emf/valid/test-140.emf", 623, 467},
    {"emf/valid/test-148.emf", 623, 467},
    {"emf/valid/test-156.emf", 12047, 15591},
    {"emf/valid/test-168.emf", 946, 655},
    {"emf/valid/test-184.emf", 960, 720},
    {"emf/valid/test_libuemf_ref.emf", 1122, 794},
    {"emf/valid/test_mm_anisotropic_ref.emf", 1122, 794},
    {"emf/valid/test_mm_himetric_ref.emf", 1122, 794},
    {"emf/valid/test_mm_loenglish_ref.emf", 1122, 794},
    {"emf/valid/test_mm_text_ref.emf", 1122, 794},
    {"wmf/valid/2doorvan.wmf", 318, 116},
    {"wmf/valid/anim0002.wmf", 395, 364},
    {"wmf/valid/arrow01.wmf", 169, 158},
    {"wmf/valid/fjftest.wmf", 794, 1123},
    {"wmf/valid/formula2.wmf", 175, 61},
    {"wmf/valid/formula4.wmf", 245, 70},
    {"wmf/valid/p0000001.wmf", 4800, 1792},
    {"wmf/valid/sample.wmf", 303, 271},
};

std::string SamplesDir() {
    return LUMIVEL_SAMPLES_DIR;
}

bool HaveSamples() {
    return fs::is_directory(SamplesDir() + "/emf") && fs::is_directory(SamplesDir() + "/wmf");
}

std::unique_ptr<TGraphic> Load(const std::string& relative) {
    RegisterStandardPictureFormats();
    return ReadPictureFile(SamplesDir() + "/" + relative);
}

bool RunTool(const QString& program, const QStringList& args) {
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& a : args)
        argv.push_back(a.toStdString());
    return RunProcess(argv, {.TimeoutSeconds = 120}).ExitCode == 0;
}

// ---- Comparison ----------------------------------------------------------------------

bool Ink(QRgb p) {
    return std::max({255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p)}) > 32;
}

QRect InkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Ink(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// How two renderings of one picture differ, at half their size with smoothing (so that
// antialiasing and glyph shapes hardly count): the share of one's inked pixels with no pixel
// of a like colour in the other nearby, each way. A drawing out of place, missing, added or
// in another colour counts; a line drawn a little thicker or thinner does not.
struct TDifference {
    double Stray = 0;   // ours without theirs
    double Missing = 0; // theirs without ours
};

QImage Half(const QImage& image) {
    QSize half(std::max(1, image.width() / 2), std::max(1, image.height() / 2));
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

double Unmatched(const QImage& a, const QImage& b) {
    constexpr int kReach = 2;
    long inked = 0, alone = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y);
            if (!Ink(p)) continue;
            ++inked;
            bool near = false;
            for (int dy = -kReach; dy <= kReach && !near; ++dy)
                for (int dx = -kReach; dx <= kReach && !near; ++dx) {
                    int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < b.width() && v < b.height() &&
                           ColourDistance(QColor(p), QColor(b.pixel(u, v))) <= 80;
                }
            if (!near) ++alone;
        }
    return inked ? double(alone) / double(inked) : 0;
}

TDifference Compare(const QImage& ours, const QImage& theirs) {
    QImage a = Half(ours),
           b = Half(theirs.scaled(ours.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return {Unmatched(a, b), Unmatched(b, a)};
}

// The same with each picture cut to where it draws, for files whose frame is their own
// reading (a metafile without a placeable header or window has none).
TDifference CompareDrawings(const QImage& ours, const QImage& theirs) {
    QRect a = InkBox(ours), b = InkBox(theirs);
    if (a.isEmpty() || b.isEmpty()) return {1, 1};
    QImage mine = ours.copy(a);
    return Compare(
        mine, theirs.copy(b).scaled(mine.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The picture's frame and bounds, read from an EMF header independently of the reader.
struct TEmfGeometry {
    QRectF Frame; // reference device pixels
    QRect Bounds; // as libemf2svg frames its drawing: right - left by bottom - top
};

TEmfGeometry EmfGeometry(const std::vector<std::uint8_t>& b) {
    auto i32 = [&](std::size_t off) {
        std::int32_t v;
        std::memcpy(&v, b.data() + off, 4);
        return v;
    };
    double px = double(i32(72)) / i32(80) / 100, py = double(i32(76)) / i32(84) / 100;
    TEmfGeometry g;
    g.Frame = QRectF(QPointF(i32(24) * px, i32(28) * py), QPointF(i32(32) * px, i32(36) * py))
                  .normalized();
    g.Bounds = QRect(QPoint(i32(8), i32(12)), QSize(i32(16) - i32(8), i32(20) - i32(12)));
    return g;
}

constexpr int kLongSide = 400;     // comparisons run at this size at most
constexpr double kTolerance = 0.1; // share of inked pixels that may go unmatched, each way
// libwmf draws Times New Roman with a sans-serif face and ignores character spacing, so
// formulas set in it differ more.
constexpr double kFormulaTolerance = 0.15;

} // namespace

TEST(MetafileSamples, EveryValidSampleLoadsThroughTheRegistryWithItsSize) {
    if (!HaveSamples()) SAMPLES_MISSING("emf and wmf");
    for (const TSample& s : kSamples) {
        SCOPED_TRACE(s.Name);
        std::unique_ptr<TGraphic> g;
        ASSERT_NO_THROW(g = Load(s.Name));
        EXPECT_TRUE(g->IsMetafile());
        EXPECT_EQ(g->Width(), s.Width);
        EXPECT_EQ(g->Height(), s.Height);
    }
    // Neither a placeable header nor a window: sized by where its text lands, which the
    // fonts decide (lines of 20 pixels down to y = 340, one rotated above them).
    auto text = Load("wmf/valid/text.wmf");
    EXPECT_GE(text->Height(), 360);
    EXPECT_LE(text->Height(), 600);
    EXPECT_GE(text->Width(), 150);
    EXPECT_LE(text->Width(), 500);
}

TEST(MetafileSamples, EveryBadSampleFailsAsAnInvalidPictureOrPlaysWithoutHarm) {
    if (!HaveSamples()) SAMPLES_MISSING("emf and wmf");
    int refused = 0, played = 0;
    for (const auto& entry : fs::directory_iterator(SamplesDir() + "/emf/bad")) {
        SCOPED_TRACE(entry.path().filename().string());
        try {
            auto g = Load(fs::relative(entry.path(), SamplesDir()).string());
            double scale = std::min(1.0, 200.0 / std::max(g->Width(), g->Height()));
            QImage image = Render(*g, std::max(1, int(g->Width() * scale)),
                                  std::max(1, int(g->Height() * scale)));
            EXPECT_FALSE(image.isNull());
            ++played;
        } catch (const EInvalidGraphic&) {
            ++refused;
        }
    }
    // Two have a broken header (a header size past the end of the file, a bad record frame
    // right after it); the others are damaged inside and play what is sound.
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(played, 8);
}

TEST(MetafileSamples, EnhancedRenderingsMatchLibemf2svg) {
    if (!HaveSamples()) SAMPLES_MISSING("emf and wmf");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Left out: libemf2svg sets every coordinate to zero in Enterprise Architect's files
    // (unit window extents in the anisotropic mode); and test-156, a 10200-pixel picture whose
    // lines are a device pixel wide: at comparison size Windows (and we) keep them a pixel
    // wide, while rsvg thins them to nothing.
    auto excluded = [](const std::string& name) {
        return name.rfind("emf/valid/EA-", 0) == 0 || name == "emf/valid/test-156.emf";
    };
    int compared = 0;
    for (const TSample& s : kSamples) {
        std::string name = s.Name;
        if (name.rfind("emf/", 0) != 0 || excluded(name)) continue;
        SCOPED_TRACE(name);
        std::string path = SamplesDir() + "/" + name;
        std::vector<std::uint8_t> bytes = ReadWholeFileBytes(path);
        ASSERT_GE(bytes.size(), 88u);
        TEmfGeometry geo = EmfGeometry(bytes);
        double scale =
            std::min(1.0, double(kLongSide) / std::max(geo.Bounds.width(), geo.Bounds.height()));
        QSize size(std::max(1, int(std::lround(geo.Bounds.width() * scale))),
                   std::max(1, int(std::lround(geo.Bounds.height() * scale))));

        const QImage theirs = reference::KeptImage("samples/" + name, [&] {
            QString svg = dir.filePath("ref.svg"), png = dir.filePath("ref.png");
            if (!RunTool("emf2svg-conv", {"-i", QString::fromStdString(path), "-o", svg}) ||
                !RunTool("rsvg-convert", {"-b", "white", "-w", QString::number(size.width()), "-h",
                                          QString::number(size.height()), "-o", png, svg}))
                return QImage();
            return QImage(png);
        });
        ASSERT_FALSE(theirs.isNull()) << "no kept reference picture";

        // Ours shows the same device area: the frame placed within the bounds.
        auto g = Load(name);
        QImage ours(size, QImage::Format_RGB32);
        ours.fill(Qt::white);
        {
            QPainter painter(&ours);
            QRectF frame((geo.Frame.left() - geo.Bounds.left()) * scale,
                         (geo.Frame.top() - geo.Bounds.top()) * scale, geo.Frame.width() * scale,
                         geo.Frame.height() * scale);
            g->StretchDraw(painter, frame.toRect());
        }
        TDifference d = Compare(ours, theirs);
        EXPECT_LT(d.Stray, kTolerance) << "share of our drawing that libemf2svg does not have";
        EXPECT_LT(d.Missing, kTolerance) << "share of libemf2svg's drawing that we do not have";
        ++compared;
    }
    EXPECT_EQ(compared, 25);
}

TEST(MetafileSamples, WindowsRenderingsMatchLibwmf) {
    if (!HaveSamples()) SAMPLES_MISSING("emf and wmf");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int compared = 0;
    // text.wmf is left out: it shows off fonts, which libwmf replaces by its own, and libwmf
    // frames it by its lines of text without the rotated one that rises above them.
    for (const char* name : {"2doorvan.wmf", "anim0002.wmf", "arrow01.wmf", "fjftest.wmf",
                             "formula2.wmf", "formula4.wmf", "p0000001.wmf", "sample.wmf"}) {
        SCOPED_TRACE(name);
        std::string relative = std::string("wmf/valid/") + name;
        QString png = dir.filePath("ref.png");
        auto g = Load(relative);
        // libwmf at a 96 dpi screen's resolution, lowered for large pictures.
        const QImage theirs = reference::KeptImage("samples/" + relative, [&] {
            for (double dpi = 96;;) {
                if (!RunTool("convert",
                             {"-density", QString::number(dpi, 'f', 2), "-background", "white",
                              QString::fromStdString(SamplesDir() + "/" + relative), "-flatten",
                              png}))
                    return QImage();
                QImage read(png);
                const int side = std::max(read.width(), read.height());
                if (read.isNull() || side <= kLongSide + 1) return read;
                dpi = dpi * kLongSide / side;
            }
        });
        ASSERT_FALSE(theirs.isNull()) << "no kept reference picture";
        QSize size = theirs.size();
        // libwmf frames p0000001 (no placeable header) and fjftest (a box elsewhere than its
        // window) by the extent of their drawing: those compare drawing to drawing.
        bool framedAlike =
            std::string(name) != "p0000001.wmf" && std::string(name) != "fjftest.wmf";
        QImage ours =
            framedAlike
                ? Render(*g, size.width(), size.height())
                : Render(*g, std::max(1, g->Width() * size.height() / g->Height()), size.height());
        TDifference d = framedAlike ? Compare(ours, theirs) : CompareDrawings(ours, theirs);
        double tolerance =
            std::string(name).rfind("formula", 0) == 0 || std::string(name) == "p0000001.wmf"
                ? kFormulaTolerance
                : kTolerance;
        EXPECT_LT(d.Stray, tolerance) << "share of our drawing that libwmf does not have";
        EXPECT_LT(d.Missing, tolerance) << "share of libwmf's drawing that we do not have";
        ++compared;
    }
    EXPECT_EQ(compared, 8);
}
