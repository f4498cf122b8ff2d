// SPDX-License-Identifier: GPL-2.0-or-later
#include "CodecReference.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace codectest {

namespace {

// Runs a shell command and returns what it prints on standard output. The exit status is not
// looked at, so callers judge success by the output; a pipe that cannot be opened gives an empty
// string.
std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

} // namespace

// Makes the text one shell word. A single quote cannot stand inside single quotes, so each one
// closes the quoting, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string Quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

QImage OverWhite(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    const QImage p = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < p.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < p.width(); ++x) {
            const int a = qAlpha(in[x]);
            // Premultiplied colours already carry their alpha, so adding 255 - a supplies the
            // white behind. Red 200 at alpha 128 is stored as 100 and becomes 100 + 127 = 227. A
            // channel never exceeds its alpha, so the sum stays within 255.
            o[x] = qRgb(qRed(in[x]) + 255 - a, qGreen(in[x]) + 255 - a, qBlue(in[x]) + 255 - a);
        }
    }
    return out;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TReference Decode(const std::string& program, const std::string& source, const std::string& options) {
    // Only the source is quoted; the program and options are left for the shell to split into
    // words.
    const std::string command = program + " " + Quoted(source) + " " + options + " ";
    TReference ref;
    std::istringstream size(Run(command + "-format '%w %h' info:- 2>/dev/null"));
    if (!(size >> ref.Width >> ref.Height)) return {};
    std::string rgba = Run(command + "-depth 8 rgba:- 2>/dev/null");
    // Four bytes per pixel are expected; a cut-off or longer output counts as a failure rather
    // than being compared.
    if (rgba.size() != std::size_t(ref.Width) * ref.Height * 4) return {};
    ref.Rgba.assign(rgba.begin(), rgba.end());
    return ref;
}

int MaxDifference(const QImage& image, const TReference& ref, int tolerance, std::string* where) {
    if (image.width() != ref.Width || image.height() != ref.Height) return -1;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < ref.Height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < ref.Width; ++x) {
            const std::uint8_t* r = &ref.Rgba[(std::size_t(y) * ref.Width + x) * 4];
            const QRgb c = row[x];
            const int a = qAlpha(c), ra = r[3];
            // Scales a colour by its alpha with rounding, so at alpha 0 every colour becomes 0.
            // Alpha itself is compared separately below.
            auto weighted = [](int v, int alpha) { return (v * alpha + 127) / 255; };
            int d = std::max({std::abs(weighted(qRed(c), a) - weighted(r[0], ra)),
                              std::abs(weighted(qGreen(c), a) - weighted(r[1], ra)),
                              std::abs(weighted(qBlue(c), a) - weighted(r[2], ra)), std::abs(a - ra)});
            // Only the first pixel over the tolerance is described, because where is no longer
            // empty afterwards; a null where skips the text.
            if (d > tolerance && where && where->empty()) {
                std::ostringstream s;
                s << "(" << x << "," << y << ") ours " << qRed(c) << "," << qGreen(c) << ","
                  << qBlue(c) << "," << a << " reference " << int(r[0]) << "," << int(r[1]) << ","
                  << int(r[2]) << "," << ra;
                *where = s.str();
            }
            worst = std::max(worst, d);
        }
    }
    return worst;
}

} // namespace codectest
