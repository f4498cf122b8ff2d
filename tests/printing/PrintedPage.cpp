// SPDX-License-Identifier: GPL-2.0-or-later
#include "PrintedPage.h"

#include <algorithm>

#include "ReportTestSupport.h"

namespace fs = std::filesystem;

// Renders page 1 and no other, so a test that expects more pages has to check their number by
// other means, such as PdfInfoValue.
QImage RenderPdfPage(const fs::path& pdf, int dpi) {
    return RenderPage(pdf, 1, dpi);
}

// The box starts inside out, so the first dark pixel sets all four edges and a right edge still at
// -1 means that none was found. A pixel counts as white only when all three channels exceed 200,
// which leaves out faint smoothing at edges.
QRectF InkBoxMillimetres(const QImage& page, int dpi) {
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        // The rows are read as QRgb values, so the page must be in a 32-bit format.
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = row[x];
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    const double mm = 25.4 / dpi;
    // The edges are the first and last dark pixels, both included, hence the + 1: at 254 dpi,
    // columns 10 to 19 are 1 mm wide.
    return QRectF(left * mm, top * mm, (right - left + 1) * mm, (bottom - top + 1) * mm);
}

std::string PdfInfoValue(const fs::path& pdf, const std::string& key) {
    const TRun run = RunProgram("pdfinfo", {pdf.string()});
    // The colon keeps the key "Page" from matching the line "Pages:".
    const std::string prefix = key + ":";
    std::size_t start = 0;
    while (start < run.Out.size()) {
        std::size_t end = run.Out.find('\n', start);
        if (end == std::string::npos) end = run.Out.size();
        const std::string line = run.Out.substr(start, end - start);
        if (line.starts_with(prefix)) {
            std::string value = line.substr(prefix.size());
            // If the value is all blanks, the search returns npos and erase clears the whole
            // string.
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
        start = end + 1;
    }
    return {};
}

TPicture SolidPicture(int width, int height) {
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(QColor(40, 60, 120));
    TPicture picture;
    TBitmap bitmap(image);
    picture.SetGraphic(&bitmap);
    return picture;
}

QRectF FittedInItemAreaMm(int pw, int ph) {
    const QRectF area = kItemAreaMm;
    // Compares the two ratios by cross-multiplication. For 1024 x 768, the wider case, the height
    // is 169.33 * 768 / 1024 = 127 mm, with 63.5 mm left free above and below.
    if (pw * area.height() > ph * area.width()) {
        const double h = area.width() * ph / pw;
        return QRectF(area.left(), area.top() + (area.height() - h) / 2, area.width(), h);
    }
    const double w = area.height() * pw / ph;
    return QRectF(area.left() + (area.width() - w) / 2, area.top(), w, area.height());
}
