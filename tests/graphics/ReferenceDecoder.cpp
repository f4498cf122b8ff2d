// SPDX-License-Identifier: GPL-2.0-or-later
#include "ReferenceDecoder.h"
#include "RunProcess.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <map>

#include <gtest/gtest.h>

#include <QImageReader>
#include <QImageWriter>

namespace reference {

namespace {

// The words of a command line written without quotes ("/usr/bin/gm convert", "-coalesce").
std::vector<std::string> Words(const std::string& text) {
    // Splits on whitespace and knows no quoting, so a path containing a space must not pass
    // through here; Decode adds its source as one argument for that reason.
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The largest channel difference of one pixel under the alpha rule.
int PixelDifference(QRgb ours, const std::uint8_t* ref, TAlpha alpha) {
    // Weighting scales each colour by its own side's alpha and rounds to nearest: 200 at alpha 128
    // gives (25600 + 127) / 255 = 100. At alpha 0 any colour becomes 0, so hidden colours cannot
    // differ.
    const int a = qAlpha(ours), ra = ref[3];
    auto weighted = [&](int v, int by) {
        return alpha == TAlpha::Weighted ? (v * by + 127) / 255 : v;
    };
    int d = std::max({std::abs(weighted(qRed(ours), a) - weighted(ref[0], ra)),
                      std::abs(weighted(qGreen(ours), a) - weighted(ref[1], ra)),
                      std::abs(weighted(qBlue(ours), a) - weighted(ref[2], ra))});
    if (alpha != TAlpha::Ignored) d = std::max(d, std::abs(a - ra));
    return d;
}

// Above this many pixels a reference keeps a sample of its rows, so that the kept pictures
// of large photographs stay small.
constexpr std::int64_t kKeptPixels = 65536;

// An unset and an empty variable both give null, which means the normal mode of reading kept
// references. MadePath and NoteDifference build a path from this result, so call them only after
// it was found non-null.
const char* MakingFolder() {
    const char* folder = std::getenv("LUMIVEL_MAKE_REFERENCES");
    return folder && *folder ? folder : nullptr;
}

std::filesystem::path KeptPath(const std::string& key) {
    // The environment variable, read at run time, takes precedence over the macro of the same name
    // that is compiled in.
    const char* data = std::getenv("LUMIVEL_TESTDATA_DIR");
    return std::filesystem::path(data ? data : LUMIVEL_TESTDATA_DIR) / "reference" / key;
}

std::filesystem::path MadePath(const std::string& key) {
    const std::filesystem::path path = std::filesystem::path(MakingFolder()) / key;
    // Keys hold a folder part ("raster/..."), which may not exist yet below the making folder.
    std::filesystem::create_directories(path.parent_path());
    return path;
}

void NoteDifference(const std::string& key, const std::string& what) {
    // Append mode keeps the lines noted by earlier cases; the temporary stream closes at the end
    // of the statement.
    std::ofstream(std::filesystem::path(MakingFolder()) / "differences.txt", std::ios::app)
        << key << ": " << what << "\n";
}

QImage ReadPng(const std::filesystem::path& path) {
    QImageReader reader(QString::fromStdString(path.string()), "png");
    return reader.read();
}

void WritePng(QImage image, const std::filesystem::path& path) {
    bool opaque = true;
    // Reads the fourth byte of each pixel as alpha, so the image must come in as RGBA8888, the
    // format ToImage gives. The scan stops at the first pixel that is not opaque.
    for (int y = 0; y < image.height() && opaque; ++y)
        for (int x = 0; x < image.width() && opaque; ++x)
            opaque = image.constScanLine(y)[x * 4 + 3] == 255;
    // Without an alpha channel the file is smaller; it reads back as the same pixels.
    if (opaque) image = image.convertToFormat(QImage::Format_RGB888);
    QImageWriter writer(QString::fromStdString(path.string()), "png");
    // PNG is lossless, so the quality changes the compression effort and not the pixels.
    writer.setQuality(0); // the smallest file
    if (!writer.write(image))
        throw std::runtime_error("cannot write " + path.string() + ": " +
                                 writer.errorString().toStdString());
}

TReference FromImage(const QImage& image) {
    TReference ref;
    if (image.isNull()) return ref;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    ref.Width = rgba.width();
    // A sampled PNG holds fewer rows than the picture it stands for, so KeptReference stores the
    // full height and the step as texts. Without them the image counts as complete, with step 1.
    ref.Height = image.text("Height").isEmpty() ? rgba.height() : image.text("Height").toInt();
    ref.RowStep = image.text("RowStep").isEmpty() ? 1 : image.text("RowStep").toInt();
    // toInt gives 0 for a text that is no number, and KeptRows divides by RowStep, so the step is
    // tested first. A row count that does not fit the texts makes the reference empty.
    if (ref.RowStep < 1 || ref.KeptRows() != rgba.height()) return {};
    ref.Rgba.resize(static_cast<std::size_t>(ref.Width) * 4 * rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(rgba.constScanLine(y), ref.Width * 4,
                    ref.Rgba.begin() + static_cast<std::ptrdiff_t>(y) * ref.Width * 4);
    return ref;
}

// A fresh reading cut to the rows a reference of its size keeps.
TReference Sampled(TReference ref) {
    const std::int64_t pixels = std::int64_t(ref.Width) * ref.Height;
    if (ref.Empty() || ref.RowStep != 1 || pixels <= kKeptPixels) return ref;
    // Rounded up, so that a picture just over the limit gets step 2. For 4000 × 3000, 12,000,000
    // pixels give step 184, which keeps 17 rows (0 to 2944), or 68,000 pixels.
    ref.RowStep = static_cast<int>((pixels + kKeptPixels - 1) / kKeptPixels);
    std::vector<std::uint8_t> rows;
    const std::size_t stride = static_cast<std::size_t>(ref.Width) * 4;
    // Row 0 is kept whatever the step, and the number of rows copied equals KeptRows(), on which
    // FromImage and MaxDifference rely. Height stays that of the full picture.
    for (int y = 0; y < ref.Height; y += ref.RowStep)
        rows.insert(rows.end(), ref.Rgba.begin() + static_cast<std::ptrdiff_t>(y * stride),
                    ref.Rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    ref.Rgba = std::move(rows);
    return ref;
}

// The largest channel difference between two references of one size; -1 when the sizes or
// row steps differ.
int Disagreement(const TReference& a, const TReference& b) {
    // Equal byte counts are also what lets the loop below index both vectors with one counter.
    if (a.Width != b.Width || a.Height != b.Height || a.RowStep != b.RowStep ||
        a.Rgba.size() != b.Rgba.size())
        return -1;
    int worst = 0;
    for (std::size_t i = 0; i < a.Rgba.size(); ++i)
        worst = std::max(worst, std::abs(a.Rgba[i] - b.Rgba[i]));
    return worst;
}

// Kept() with or without the sample of rows for large pictures.
TReference KeptReference(const std::string& key, const std::function<TReference()>& make,
                         bool sample) {
    const std::string file = key + ".png";
    TReference kept = FromImage(ReadPng(KeptPath(file)));
    // In normal mode this returns before make is called, so no decoder runs; an absent or
    // unreadable PNG shows up as an empty reference.
    if (!MakingFolder()) return kept;
    TReference made = sample ? Sampled(make()) : make();
    // No PNG is written for a failed reading, just the note.
    if (made.Empty()) {
        NoteDifference(key, "the decoder cannot read it");
        return made;
    }
    QImage image = ToImage(made);
    image.setText("Height", QString::number(made.Height));
    image.setText("RowStep", QString::number(made.RowStep));
    WritePng(image, MadePath(file));
    // The PNG has been written by now even when nothing changed. A disagreement of 0 leaves no
    // note, and -1 means that the size or the row step differs.
    if (kept.Empty())
        NoteDifference(key, "new");
    else if (const int d = Disagreement(kept, made); d != 0)
        NoteDifference(key, d < 0 ? "another size" : "differs by up to " + std::to_string(d));
    return made;
}

} // namespace

TReference Kept(const std::string& key, const std::function<TReference()>& make) {
    return KeptReference(key, make, true);
}

// make's picture goes through TReference and back, so the result is RGBA8888 whatever format make
// used, and a null picture comes back null.
QImage KeptImage(const std::string& key, const std::function<QImage()>& make) {
    // Compared by other means than pixel by pixel: kept whole.
    return ToImage(KeptReference(
        key, [&] { return FromImage(make()); }, false));
}

std::string KeptFile(const std::string& key, const std::function<std::string()>& make) {
    const std::filesystem::path path = KeptPath(key);
    // A file that does not exist is treated as empty content, which the code below reports as
    // "new".
    std::string kept = std::filesystem::exists(path) ? ReadWholeFile(path) : std::string();
    if (!MakingFolder()) return kept;
    const std::string made = make();
    if (made.empty()) {
        NoteDifference(key, "the tool could not make it");
        return made;
    }
    WriteWholeFile(MadePath(key), made);
    if (kept.empty())
        NoteDifference(key, "new");
    else if (kept != made)
        NoteDifference(key, "other bytes");
    return made;
}

// The count runs per test name, whatever the folder, for the life of the process. Reordering the
// calls within a test therefore changes which kept file each one gets.
std::string TestKey(const std::string& folder) {
    static std::map<std::string, int> asked;
    // There is a current test only while one is running, so this cannot be called from outside a
    // test.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names, which would otherwise become subfolders:
    // "A/Suite.Test/0" turns into "A_Suite.Test_0". Counting happens after this, so names that
    // become equal still get separate keys.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.') ch = '_';
    std::ostringstream key;
    key << folder << '/' << name;
    if (const int n = ++asked[name]; n > 1) key << '-' << n;
    return key.str();
}

QImage ToImage(const TReference& ref) {
    if (ref.Empty()) return {};
    QImage image(ref.Width, ref.KeptRows(), QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(ref.Rgba.begin() + static_cast<std::ptrdiff_t>(y) * ref.Width * 4,
                    ref.Width * 4, image.scanLine(y));
    return image;
}

QImage KeptRowsOf(const QImage& image, int rowStep) {
    if (rowStep <= 1) return image;
    // The same rounding up as KeptRows: 10 rows at step 4 give (10 + 3) / 4 = 3, namely rows 0, 4
    // and 8.
    QImage rows(image.width(), (image.height() + rowStep - 1) / rowStep, image.format());
    // In an indexed format the copied bytes are indices, which mean nothing without the table.
    rows.setColorTable(image.colorTable());
    for (int y = 0; y < rows.height(); ++y)
        std::copy_n(image.constScanLine(y * rowStep), image.bytesPerLine(), rows.scanLine(y));
    return rows;
}

TReference Decode(const std::string& program, const std::string& source,
                  const std::string& options) {
    // The program text may be two words ("gm convert"). The options follow the source because they
    // act on the picture already read.
    std::vector<std::string> command = Words(program);
    command.push_back(source);
    for (const std::string& word : Words(options))
        command.push_back(word);
    // Each run starts from a fresh copy of the command, so the arguments of the size query do not
    // leak into the pixel run.
    auto with = [&](std::initializer_list<std::string> more) {
        std::vector<std::string> argv = command;
        argv.insert(argv.end(), more);
        return RunProcess(argv).Out;
    };
    TReference ref;
    std::istringstream size(with({"-format", "%w %h", "info:-"}));
    // The size is asked for with the same options applied, so it is the size after any turning. A
    // program that fails prints no two numbers, and the reference stays empty.
    if (!(size >> ref.Width >> ref.Height)) return {};
    std::string rgba = with({"-depth", "8", "rgba:-"});
    // Raw RGBA output has no header, so its length is the one check that the pixels are complete
    // and belong to the size read before.
    if (rgba.size() != static_cast<std::size_t>(ref.Width) * ref.Height * 4) return {};
    ref.Rgba.assign(rgba.begin(), rgba.end());
    return ref;
}

TReference DecodeFirstUpright(const std::string& program, const std::filesystem::path& path,
                              const std::string& format) {
    // The format prefix makes the program use that reader instead of choosing one itself, and
    // "[0]" selects the first frame.
    return Decode(program, format + ":" + path.string() + "[0]", "-auto-orient");
}

int MaxDifference(const QImage& image, const TReference& ref, TAlpha alpha, int tolerance,
                  std::string* firstDiff) {
    // The image must have the full size of the picture, not that of the sampled rows.
    if (image.width() != ref.Width || image.height() != ref.Height) return -1;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int kept = 0; kept < ref.KeptRows(); ++kept) {
        // kept counts rows in Rgba, y rows in the full image: at step 184, kept row 2 is compared
        // with image row 368.
        const int y = kept * ref.RowStep;
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < ref.Width; ++x) {
            const std::uint8_t* r = &ref.Rgba[(static_cast<std::size_t>(kept) * ref.Width + x) * 4];
            const QRgb c = row[x];
            const int d = PixelDifference(c, r, alpha);
            // The text must come in empty to be filled, and once filled it is left alone. The
            // tolerance affects this text alone; the returned maximum includes smaller differences
            // too.
            if (d > tolerance && firstDiff && firstDiff->empty()) {
                std::ostringstream s;
                s << "(" << x << "," << y << ") ours " << qRed(c) << "," << qGreen(c) << ","
                  << qBlue(c) << "," << qAlpha(c) << " reference " << int(r[0]) << "," << int(r[1])
                  << "," << int(r[2]) << "," << int(r[3]);
                *firstDiff = s.str();
            }
            worst = std::max(worst, d);
        }
    }
    return worst;
}

QImage OverWhite(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    const QImage p = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < p.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < p.width(); ++x) {
            const int a = qAlpha(in[x]);
            // The colours are already multiplied by alpha, so white adds its remaining share, 255
            // - a. Red 200 at alpha 128 is stored as 100 and becomes 100 + 127 = 227. A
            // premultiplied colour is at most a, so the sum stays within 255.
            o[x] = qRgb(qRed(in[x]) + 255 - a, qGreen(in[x]) + 255 - a, qBlue(in[x]) + 255 - a);
        }
    }
    return out;
}

} // namespace reference
