// SPDX-License-Identifier: GPL-2.0-or-later
#include "RasterReference.h"
#include "RunProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace rastertest {

// Gets reference pixels for a picture by running an external converter, and measures how far a
// decoded image strays from them. Decode runs the program twice with the same leading arguments,
// first for the size and then for the pixels, and returns a filled reference only when both
// answers agree. MaxDifference relies on that agreement when it indexes Rgba by Width and Height.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

namespace {} // namespace

TReference Decode(TDecoder decoder, const std::filesystem::path& path, const std::string& format) {
    // Debian's own programs, by their full paths, so that nothing else on PATH stands in.
    // Both keep a Targa file's origin as orientation data: -auto-orient applies it.
    std::vector<std::string> upright = decoder == TDecoder::ImageMagick
                                           ? std::vector<std::string>{"/usr/bin/convert"}
                                           : std::vector<std::string>{"/usr/bin/gm", "convert"};
    // The prefix names the format outright, and [0] takes the first picture of the file. The
    // option follows the file because it acts on a picture already read.
    upright.insert(upright.end(), {format + ":" + path.string() + "[0]", "-auto-orient"});
    auto with = [&](std::initializer_list<std::string> more) {
        std::vector<std::string> argv = upright;
        argv.insert(argv.end(), more);
        return RunProcess(argv).Out;
    };
    TReference ref;
    std::istringstream size(with({"-format", "%w %h", "info:-"}));
    if (!(size >> ref.Width >> ref.Height)) return {};
    std::string rgba = with({"-depth", "8", "rgba:-"});
    // A 200 by 32 picture must give exactly 25600 bytes. The cast comes first so that the product
    // is computed in size_t.
    if (rgba.size() != static_cast<std::size_t>(ref.Width) * ref.Height * 4) return {};
    ref.Rgba.assign(rgba.begin(), rgba.end());
    return ref;
}

int MaxDifference(const QImage& image, const TReference& ref, bool withAlpha, int tolerance,
                  std::string* firstDiff) {
    if (image.width() != ref.Width || image.height() != ref.Height) return -1;
    // One format for all inputs, palette ones included, lets each row be read as QRgb.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < ref.Height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < ref.Width; ++x) {
            const std::uint8_t* r = &ref.Rgba[(static_cast<std::size_t>(y) * ref.Width + x) * 4];
            const QRgb c = row[x];
            int d = std::max(
                {std::abs(qRed(c) - r[0]), std::abs(qGreen(c) - r[1]), std::abs(qBlue(c) - r[2])});
            if (withAlpha) d = std::max(d, std::abs(qAlpha(c) - r[3]));
            // Only an empty string is filled, so the caller passes one in fresh; null skips the
            // description.
            if (d > tolerance && firstDiff && firstDiff->empty()) {
                std::ostringstream s;
                s << "(" << x << "," << y << ") ours " << qRed(c) << "," << qGreen(c) << ","
                  << qBlue(c) << "," << qAlpha(c) << " reference " << int(r[0]) << "," << int(r[1])
                  << "," << int(r[2]) << "," << int(r[3]);
                *firstDiff = s.str();
            }
            // Differences within tolerance count here too, so the caller compares the result
            // itself.
            worst = std::max(worst, d);
        }
    }
    return worst;
}

} // namespace rastertest
