// SPDX-License-Identifier: GPL-2.0-or-later
#include "LayeredSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <QPainter>

#include "ReferenceDecoder.h"
#include "RunProcess.h"
#include "graphics/Bitmap.h"

namespace layeredtest {

// Puts the file in a folder of this process's own, so that parallel test runs do not collide. The
// same name gives the same path again within a run, and the folder is left in place afterwards.
std::filesystem::path WriteTemp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    auto dir =
        std::filesystem::temp_directory_path() / ("lumivel-layered-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    WriteWholeFile(path, bytes);
    return path;
}

std::filesystem::path SamplesDir() {
    std::filesystem::path dir(LUMIVEL_SAMPLES_DIR);
    // The manifest decides, not the folder: a folder without it counts as absent.
    return std::filesystem::exists(dir / "MANIFEST.tsv") ? dir : std::filesystem::path();
}

std::vector<TSample> Samples(const std::string& format) {
    std::vector<TSample> result;
    auto dir = SamplesDir();
    if (dir.empty()) return result;
    std::ifstream in(dir / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, '\t');)
            cols.push_back(c);
        // Columns 0, 1, 2 and 7 are read below, so shorter rows are passed over before any of them
        // is touched.
        if (cols.size() < 8 || cols[1] != format) continue;
        TSample s;
        s.Name = cols[0];
        s.Path = dir / cols[0];
        s.Valid = cols[2] == "valid";
        // "640x480" sets both sides; text that does not start with a number leaves both at 0.
        std::sscanf(cols[7].c_str(), "%dx%d", &s.Width, &s.Height);
        result.push_back(s);
    }
    return result;
}

QImage Decode(const TPictureReader& reader, const std::vector<std::uint8_t>& bytes) {
    auto graphic = reader(bytes.data(), bytes.size(), TDecodeLimits{});
    auto* bitmap = dynamic_cast<TBitmap*>(graphic.get());
    // A graphic that is not a bitmap gives a null image, which Compare reports as a mismatch.
    if (!bitmap) return {};
    QImage flat(bitmap->Width(), bitmap->Height(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, bitmap->Image());
    // The painter refers to flat, so painting ends before the image is returned.
    p.end();
    return flat;
}

bool RunConvert(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"convert"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, {.TimeoutSeconds = 60}).ExitCode == 0;
}

reference::TReference ImageMagickReference(const std::string& key,
                                           const std::filesystem::path& path,
                                           const std::string& format) {
    // The lambda captures the parameters by reference, so it is valid only during this call.
    return reference::Kept(key, [&] {
        // The first image of a Photoshop file is the merged one; a Photo CD file's first
        // image would be its smallest resolution instead of the base.
        const std::string frame = format == "psd" || format == "psb" ? "[0]" : "";
        return reference::Decode(reference::kImageMagickProgram,
                                 format + ":" + path.string() + frame,
                                 "-background white -flatten");
    });
}

TDifference Compare(const QImage& a, const QImage& b) {
    TDifference d;
    // Null or unequal pictures keep Max at -1. A check with only an upper limit would accept that,
    // so callers must also rule out negative values.
    if (a.size() != b.size() || a.isNull()) return d;
    QImage x = a.convertToFormat(QImage::Format_RGB888),
           y = b.convertToFormat(QImage::Format_RGB888);
    d.Max = 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        // Rows are fetched one by one because QImage pads them to four bytes: five pixels use 15
        // bytes of 16.
        const std::uint8_t* p = x.constScanLine(row);
        const std::uint8_t* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) {
            int e = std::abs(p[i] - q[i]);
            d.Max = std::max(d.Max, e);
            sum += e;
        }
    }
    // The mean is per channel value: two pixels with one channel off by 6 give Max 6 and Mean 6 /
    // 6 = 1.
    d.Mean = sum / (3.0 * x.width() * x.height());
    return d;
}

TDifference Compare(const QImage& ours, const reference::TReference& ref) {
    // The full sizes are compared first, since the reference may hold only some of the rows; ours
    // is then thinned to the same ones.
    if (ref.Empty() || ours.width() != ref.Width || ours.height() != ref.Height) return {};
    return Compare(reference::KeptRowsOf(ours, ref.RowStep), reference::ToImage(ref));
}

} // namespace layeredtest
