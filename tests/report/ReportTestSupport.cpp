// SPDX-License-Identifier: GPL-2.0-or-later
#include "ReportTestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <regex>

#include "graphics/Bitmap.h"

// The process id keeps test programs running side by side apart, and the counter does the same for
// folders within one process, giving names such as "lumivel-report-4711-0". The counter is atomic,
// so threads get different numbers too.
TTempDir::TTempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    FPath = fs::temp_directory_path() /
            ("lumivel-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder of this name may remain from a run that was killed.
    // Without this its old files would show up in the new folder.
    fs::remove_all(FPath);
    fs::create_directories(FPath);
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    // The overload with an error code does not throw for a failed removal; an exception leaving a
    // destructor would end the test program.
    fs::remove_all(FPath, ignored);
}

// Lists one level only, and subfolders appear by name like files. The directory iterator gives no
// fixed order, so the sort is what lets tests compare the result with a literal list. A folder
// that does not exist throws.
std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

::testing::AssertionResult PassesReaders(const fs::path& pdf, int pages) {
    // A missing qpdf gives exit code 127 and so fails the check instead of skipping it.
    TRun check = RunProgram("qpdf", {"--check", pdf.string()});
    // qpdf exits with 3 for warnings, 2 for errors.
    if (check.ExitCode != 0 || check.Out.find("WARNING") != std::string::npos || !check.Err.empty())
        return ::testing::AssertionFailure()
               << "qpdf --check " << pdf << " exit " << check.ExitCode << ":\n"
               << check.Out << check.Err;
    // With a page range pdfinfo prints a size line for each page; without one it prints a single
    // size, which would not show a later page that differs.
    TRun info = RunProgram("pdfinfo", {"-f", "1", "-l", std::to_string(pages), pdf.string()});
    if (info.ExitCode != 0 || !info.Err.empty())
        return ::testing::AssertionFailure()
               << "pdfinfo exit " << info.ExitCode << ": " << info.Err;
    // "Pages:           3" and "Page    1 size:  794 x 1123 pts", one line per page.
    int counted = -1;
    // Indexed by page number, so slot 0 is unused and three pages need four slots.
    std::vector<bool> sized(static_cast<std::size_t>(pages) + 1, false);
    std::size_t start = 0;
    // Splits the output into lines. A last line without a newline runs to the end of the text, and
    // start then passes the size and ends the loop.
    while (start < info.Out.size()) {
        std::size_t end = info.Out.find('\n', start);
        if (end == std::string::npos) end = info.Out.size();
        std::string line = info.Out.substr(start, end - start);
        start = end + 1;
        // rfind with position 0 tests for a prefix. The 6 skips "Pages:", and atoi skips the
        // blanks before the number.
        if (line.rfind("Pages:", 0) == 0) counted = std::atoi(line.c_str() + 6);
        if (line.rfind("Page ", 0) == 0 && line.find(" size:") != std::string::npos) {
            int number = std::atoi(line.c_str() + 5);
            // The range check guards the index into sized, as the number comes from the program's
            // output.
            if (number >= 1 && number <= pages &&
                line.find("size:  794 x 1123 pts") != std::string::npos)
                sized[static_cast<std::size_t>(number)] = true;
        }
    }
    // counted is still -1 when no "Pages:" line was found, so that fails here too.
    if (counted != pages) return ::testing::AssertionFailure() << "pdfinfo pages:\n" << info.Out;
    for (int p = 1; p <= pages; ++p)
        if (!sized[static_cast<std::size_t>(p)])
            return ::testing::AssertionFailure() << "page " << p << " size:\n" << info.Out;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PassesEveryReader(const fs::path& pdf, int pages) {
    if (::testing::AssertionResult readers = PassesReaders(pdf, pages); !readers) return readers;
    // Warnings from mutool are tolerated: only a failing exit code or the word "error" on standard
    // error counts.
    TRun mutool = RunProgram("mutool", {"info", pdf.string()});
    if (mutool.ExitCode != 0 || mutool.Err.find("error") != std::string::npos)
        return ::testing::AssertionFailure()
               << "mutool info exit " << mutool.ExitCode << ": " << mutool.Err;
    // -q silences the usual banner, so anything Ghostscript still prints is taken as a complaint.
    // -dNOPAUSE and -dBATCH keep it from waiting for input.
    TRun gs = RunProgram("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=nullpage", pdf.string()});
    if (gs.ExitCode != 0 || !gs.Err.empty() || !gs.Out.empty())
        return ::testing::AssertionFailure()
               << "gs exit " << gs.ExitCode << ": " << gs.Out << gs.Err;
    return ::testing::AssertionSuccess();
}

// Searches the raw bytes, so it finds only dictionaries where Height directly follows Width with
// CR LF line ends: "/Width 360", "/Height 240" gives "360x240".
std::vector<std::string> ImageSizes(const std::string& file) {
    std::vector<std::string> sizes;
    const std::regex size("/Width (\\d+)\r\n/Height (\\d+)\r\n");
    for (std::sregex_iterator it(file.begin(), file.end(), size), end; it != end; ++it)
        sizes.push_back((*it)[1].str() + "x" + (*it)[2].str());
    return sizes;
}

QImage RenderPage(const fs::path& pdf, int page, int dpi) {
    fs::path prefix = pdf.parent_path() / (pdf.stem().string() + "-render");
    TRun run = RunProgram("pdftoppm", {"-r", std::to_string(dpi), "-f", std::to_string(page), "-l",
                                       std::to_string(page), "-singlefile", "-png", pdf.string(),
                                       prefix.string()});
    if (run.ExitCode != 0) {
        ADD_FAILURE() << "pdftoppm exit " << run.ExitCode << ": " << run.Err;
        return {};
    }
    QImage image(QString::fromStdString(prefix.string() + ".png"));
    // The pixels are in memory by now. Removing the file keeps it out of later listings of the
    // folder.
    fs::remove(prefix.string() + ".png");
    return image.convertToFormat(QImage::Format_RGB32);
}

namespace {

bool IsWhite(QRgb p) {
    return qRed(p) >= 250 && qGreen(p) >= 250 && qBlue(p) >= 250;
}

// JPEG coding and rendering shift colours slightly, so each channel may differ by up to 24.
bool Near(QRgb p, const QColor& c) {
    return std::abs(qRed(p) - c.red()) <= 24 && std::abs(qGreen(p) - c.green()) <= 24 &&
           std::abs(qBlue(p) - c.blue()) <= 24;
}

} // namespace

::testing::AssertionResult PictureFillsRect(const QImage& page, const TRect& rect,
                                            const QColor& colour, int margin) {
    if (page.isNull()) return ::testing::AssertionFailure() << "no rendering";
    int insideChecked = 0;
    int insideColoured = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            QRgb p = page.pixel(x, y);
            // Pixels close to an edge are neither inside nor outside, as rounding may blur them.
            // With Left 44 and margin 2, x up to 41 is outside, 42 to 45 is not judged, and 46
            // onwards is inside.
            bool inside = x >= rect.Left + margin && x < rect.Right - margin &&
                          y >= rect.Top + margin && y < rect.Bottom - margin;
            bool outside = x < rect.Left - margin || x >= rect.Right + margin ||
                           y < rect.Top - margin || y >= rect.Bottom + margin;
            if (outside && !IsWhite(p))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") outside the rectangle is "
                       << QColor(p).name().toStdString();
            if (inside) {
                ++insideChecked;
                if (!IsWhite(p)) ++insideColoured;
                // A default QColor is invalid, which turns this check off for pictures of many
                // colours.
                if (colour.isValid() && !Near(p, colour))
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") inside the rectangle is "
                           << QColor(p).name().toStdString();
            }
        }
    }
    // No inside pixel is an error only when the rectangle is large enough to have some: one no
    // wider or higher than twice the margin has none anyway.
    if (insideChecked == 0 && rect.Width() > 2 * margin && rect.Height() > 2 * margin)
        return ::testing::AssertionFailure() << "the rectangle lies outside the page";
    // A photograph may have white parts, but not mostly.
    if (insideColoured * 2 < insideChecked)
        return ::testing::AssertionFailure()
               << insideChecked - insideColoured << " of " << insideChecked
               << " pixels inside the rectangle are white";
    return ::testing::AssertionSuccess();
}

// The quality is set before Compress so that the encoding uses it.
std::unique_ptr<TJPEGImage> SolidJpeg(int width, int height, const QColor& colour) {
    TBitmap bitmap(width, height, TPixelFormat::pf24bit);
    bitmap.Image().fill(colour);
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->Assign(bitmap);
    jpeg->SetCompressionQuality(80);
    jpeg->Compress();
    return jpeg;
}
