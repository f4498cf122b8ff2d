// SPDX-License-Identifier: GPL-2.0-or-later
#include "ReferenceDecoder.h"
#include "RunProcess.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace reference {

namespace {

// The words of a command line written without quotes ("/usr/bin/gm convert", "-coalesce").
std::vector<std::string> Words(const std::string& text) {
    // Splits on whitespace alone, so an argument holding a space would fall apart; Decode
    // therefore appends its source, which holds a path, as one word without passing it through
    // here.
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The largest channel difference of one pixel under the alpha rule.
int PixelDifference(QRgb ours, const std::uint8_t* ref, TAlpha alpha) {
    const int a = qAlpha(ours), ra = ref[3];
    // Rounds v * by / 255 to the nearest whole number: 200 under alpha 128 gives (25600 + 127) /
    // 255 = 100. Alpha 0 brings every colour to 0, whatever is stored under it.
    auto weighted = [&](int v, int by) {
        return alpha == TAlpha::Weighted ? (v * by + 127) / 255 : v;
    };
    int d = std::max({std::abs(weighted(qRed(ours), a) - weighted(ref[0], ra)),
                      std::abs(weighted(qGreen(ours), a) - weighted(ref[1], ra)),
                      std::abs(weighted(qBlue(ours), a) - weighted(ref[2], ra))});
    if (alpha != TAlpha::Ignored) d = std::max(d, std::abs(a - ra));
    return d;
}

} // namespace

// Runs the program twice over the same source and options, first for the size as text, then for
// the pixels. The source comes before the options because convert applies an operator to the
// images already read.
TReference Decode(const std::string& program, const std::string& source,
                  const std::string& options) {
    std::vector<std::string> command = Words(program);
    command.push_back(source);
    for (const std::string& word : Words(options))
        command.push_back(word);
    auto with = [&](std::initializer_list<std::string> more) {
        std::vector<std::string> argv = command;
        argv.insert(argv.end(), more);
        return RunProcess(argv).Out;
    };
    TReference ref;
    std::istringstream size(with({"-format", "%w %h", "info:-"}));
    if (!(size >> ref.Width >> ref.Height)) return {};
    std::string rgba = with({"-depth", "8", "rgba:-"});
    // A short or overlong answer counts as unreadable, so a non-empty result holds exactly four
    // bytes for each pixel.
    if (rgba.size() != static_cast<std::size_t>(ref.Width) * ref.Height * 4) return {};
    ref.Rgba.assign(rgba.begin(), rgba.end());
    return ref;
}

TReference DecodeFirstUpright(const std::string& program, const std::filesystem::path& path,
                              const std::string& format) {
    return Decode(program, format + ":" + path.string() + "[0]", "-auto-orient");
}

int MaxDifference(const QImage& image, const TReference& ref, TAlpha alpha, int tolerance,
                  std::string* firstDiff) {
    // Equal sizes keep the row and Rgba indexes below in range.
    if (image.width() != ref.Width || image.height() != ref.Height) return -1;
    // Not premultiplied, like the RGBA bytes of the reference, so the colours can be compared
    // directly.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < ref.Height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < ref.Width; ++x) {
            const std::uint8_t* r = &ref.Rgba[(static_cast<std::size_t>(y) * ref.Width + x) * 4];
            const QRgb c = row[x];
            const int d = PixelDifference(c, r, alpha);
            // Only an empty string is filled, so the caller must pass one that is empty to learn
            // of the first pixel in row order.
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
            // A premultiplied colour is at most its alpha, so the sum stays within 255: colour 200
            // at alpha 128 is stored as 100 and becomes 100 + 127 = 227.
            o[x] = qRgb(qRed(in[x]) + 255 - a, qGreen(in[x]) + 255 - a, qBlue(in[x]) + 255 - a);
        }
    }
    return out;
}

} // namespace reference
