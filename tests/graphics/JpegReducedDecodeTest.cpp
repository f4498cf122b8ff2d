// SPDX-License-Identifier: GPL-2.0-or-later
// JPEG pictures decoded at a reduced size for the batch window's thumbnails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "ExifBlock.h"
#include "RunProcess.h"
#include "Samples.h"
#include "WholeFile.h"
#include "graphics/Graphic.h"
#include "graphics/JpegCodec.h"
#include "graphics/JpegReducedDecode.h"
#include "graphics/Orientation.h"

namespace fs = std::filesystem;

namespace {

// A 3200 x 1600 picture: dark top-left quarter, a colour ramp elsewhere.
QImage TestPicture() {
    // The sides divide evenly by 8 (400 x 200), and so does the dark quarter (200 x 100), so no 8
    // x 8 block mixes the dark area with the ramp or runs past the edge.
    QImage image(3200, 1600, QImage::Format_BGR888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y,
                                x < 1600 && y < 800 ? QColor(10, 10, 10)
                                                    : QColor(x * 255 / 3200, y * 255 / 1600, 128));
    return image;
}

// The same bytes rewritten as a progressive file by libjpeg-turbo's jpegtran.
std::vector<std::uint8_t> Progressive(const std::vector<std::uint8_t>& baseline) {
    const fs::path dir = fs::temp_directory_path();
    // The process id keeps test processes running side by side from overwriting each other's
    // files. Within one process the names repeat, so both files are removed before returning.
    const fs::path in = dir / ("lumivel-reduced-" + std::to_string(::getpid()) + ".jpg");
    const fs::path out = dir / ("lumivel-reduced-" + std::to_string(::getpid()) + "-p.jpg");
    WriteWholeFile(in, baseline);
    // An ASSERT cannot stand in a function that returns a value, so a failed run is recorded here
    // and the caller checks for an empty result.
    EXPECT_EQ(
        RunProcess({"jpegtran", "-progressive", "-outfile", out.string(), in.string()}).ExitCode,
        0);
    std::vector<std::uint8_t> bytes = ReadWholeFileBytes(out);
    fs::remove(in);
    fs::remove(out);
    return bytes;
}

// The mean of each 8 x 8 block of the full decode, against the reduced pixel: at most a
// few levels apart in every channel.
int LargestBlockDifference(const QImage& full, const QImage& reduced) {
    // The full picture must be at least eight times the reduced one each way, or the pixel reads
    // leave it. Steps of 7 keep the test quick: 400 x 200 gives 58 x 29 = 1682 blocks instead of
    // 80000. The integer division drops less than one level from each mean.
    int largest = 0;
    for (int by = 0; by < reduced.height(); by += 7)
        for (int bx = 0; bx < reduced.width(); bx += 7) {
            int sum[3] = {0, 0, 0};
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const QColor p = full.pixelColor(bx * 8 + x, by * 8 + y);
                    sum[0] += p.red(), sum[1] += p.green(), sum[2] += p.blue();
                }
            const QColor r = reduced.pixelColor(bx, by);
            largest =
                std::max({largest, std::abs(sum[0] / 64 - r.red()),
                          std::abs(sum[1] / 64 - r.green()), std::abs(sum[2] / 64 - r.blue())});
        }
    return largest;
}

} // namespace

TEST(DecodeJpegReduced, TakesTheStrongestReductionThatKeepsTheLongSide) {
    const std::vector<std::uint8_t> bytes = EncodeJpeg(TestPicture(), 90, false);
    struct TCase {
        int MinLongSide, Reduction, Width;
    };
    // The expected reduction is the largest of 1, 2, 4 and 8 that leaves the long side no shorter
    // than asked. For 401, an eighth gives 400, one pixel short, so a quarter with 800 is taken;
    // 1601 rules out even the half.
    for (const TCase& c :
         {TCase{65, 8, 400}, TCase{401, 4, 800}, TCase{900, 2, 1600}, TCase{1601, 1, 3200}}) {
        const TReducedJpeg r = DecodeJpegReduced(bytes.data(), bytes.size(), c.MinLongSide);
        EXPECT_EQ(r.Reduction, c.Reduction) << c.MinLongSide;
        // Width and Height give the size of the whole picture whatever the reduction; only Pixels
        // shrinks.
        EXPECT_EQ(r.Width, 3200);
        EXPECT_EQ(r.Height, 1600);
        EXPECT_EQ(r.Pixels.width(), c.Width) << c.MinLongSide;
        EXPECT_EQ(r.Pixels.height(), c.Width / 2) << c.MinLongSide;
        // An eighth of the way in lies inside the dark quarter at every scale: (50, 25) of 400 x
        // 200 stands for (400, 200) of the original. The grey there was 10, so 30 leaves room for
        // compression loss.
        EXPECT_LT(qGray(r.Pixels.pixel(r.Pixels.width() / 8, r.Pixels.height() / 8)), 30);
    }
}

TEST(DecodeJpegReduced, AnEighthShowsTheBlockMeansOfBaselineAndProgressiveFiles) {
    const QImage picture = TestPicture();
    const std::vector<std::uint8_t> baseline = EncodeJpeg(picture, 90, false);
    // jpegtran rearranges the coefficients without quantising them again, so both files describe
    // the same picture and one tolerance serves both.
    const std::vector<std::uint8_t> progressive = Progressive(baseline);
    ASSERT_FALSE(progressive.empty());
    for (const std::vector<std::uint8_t>* bytes : {&baseline, &progressive}) {
        const QImage full = DecodeJpeg(bytes->data(), bytes->size(), false);
        const TReducedJpeg reduced = DecodeJpegReduced(bytes->data(), bytes->size(), 65);
        // This must stop the test on failure, since the block comparison relies on an exact factor
        // of 8 to stay inside the full picture.
        ASSERT_EQ(reduced.Pixels.size(), QSize(400, 200));
        EXPECT_LE(LargestBlockDifference(full, reduced.Pixels), 6)
            << (bytes == &baseline ? "baseline" : "progressive");
    }
}

// A picture of one colour, or of four quarters (red, green, blue, white) when colour is
// invalid.
std::vector<std::uint8_t> Encoded(int width, int height, const QColor& colour = QColor()) {
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Numbers the quarters from left to right and top to bottom. In a 66 x 33 picture the
            // lower half starts at row 16, so pixel (40, 20) gets 2 + 1 = 3, white.
            const int quarter = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
            const QColor quarters[4] = {Qt::red, Qt::green, Qt::blue, Qt::white};
            image.setPixelColor(x, y, colour.isValid() ? colour : quarters[quarter]);
        }
    return EncodeJpeg(image, 90, false);
}

TEST(DecodeJpegReduced, TakesTheExifPreviewOnlyWhereItIsLargeEnoughAndOfTheSameShape) {
    // The picture is 640 x 320 and dark blue; its previews are in quarters, so that the
    // pixels tell where they came from.
    const std::vector<std::uint8_t> picture = Encoded(640, 320, QColor(0, 0, 90));
    // A preview that cannot be decoded must not make the whole file fail: the expected result is
    // the main picture, as if there were no preview.
    std::vector<std::uint8_t> damaged = {0xFF, 0xD8, 0xFF, 0xC0, 0, 5, 1, 2, 3};
    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Preview;
        int Orientation;
        bool Used;
        int Reduction;
    };
    // With 65 asked for, a used preview is itself reduced where it can be: 160 / 2 = 80 is enough
    // but 160 / 4 = 40 is not, hence 2, while 66 stays whole. Without a preview, the main picture
    // gives 640 / 8 = 80, hence 8. The shape may differ slightly: 130 / 66 is 1.97 against 2 and
    // passes, 160 / 84 is 1.90 and does not.
    const TCase cases[] = {
        {"same shape", Encoded(160, 80), 1, true, 2},
        {"just large enough", Encoded(66, 33), 1, true, 1},
        {"1.5 % off", Encoded(130, 66), 1, true, 2},
        {"turned with the picture", Encoded(160, 80), 6, true, 2},
        {"too small", Encoded(64, 32), 1, false, 8},
        {"4.8 % off", Encoded(160, 84), 1, false, 8},
        {"another shape", Encoded(160, 120), 3, false, 8},
        {"none", {}, 1, false, 8},
        {"damaged", damaged, 1, false, 8},
    };
    for (const TCase& c : cases) {
        const std::vector<std::uint8_t> file = WithExifBlock(picture, c.Orientation, c.Preview);
        const TReducedJpeg reduced = DecodeJpegReduced(file.data(), file.size(), 65);
        EXPECT_EQ(reduced.FromPreview, c.Used) << c.Name;
        EXPECT_EQ(reduced.Reduction, c.Reduction) << c.Name;
        // Orientations 5 to 8 include a quarter turn, which swaps the sides. The reported size is
        // that of the turned main picture even when the pixels come from the preview.
        const bool swapped = c.Orientation >= 5;
        EXPECT_EQ(reduced.Width, swapped ? 320 : 640) << c.Name;
        EXPECT_EQ(reduced.Height, swapped ? 640 : 320) << c.Name;
        const std::vector<std::uint8_t>& source = c.Used ? c.Preview : picture;
        // The reduction is passed on as eighths: 8 becomes 1, 2 becomes 4 and 1 becomes 8. The
        // turn comes after decoding, because picture and preview are both stored unturned.
        QImage expected = DecodeJpeg(source.data(), source.size(), false, 8 / c.Reduction);
        expected = ApplyOrientation(expected, c.Orientation);
        EXPECT_EQ(reduced.Pixels, expected) << c.Name;
    }
}

TEST(DecodeJpegReduced, EverySampleLoadsOrFailsCleanly) {
    NEED_SAMPLES(SharedSamplesDir() / "jpg");
    int read = 0, refused = 0;
    for (const char* kind : {"valid", "bad"}) {
        const fs::path dir = fs::path(LUMIVEL_SAMPLES_DIR) / "jpg" / kind;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::vector<std::uint8_t> bytes = ReadWholeFileBytes(entry.path());
            // Only EInvalidGraphic counts as a refusal; another exception type escapes and fails
            // the test. Files of either folder may load or be refused, as only the totals are
            // checked.
            try {
                const TReducedJpeg r = DecodeJpegReduced(bytes.data(), bytes.size(), 65);
                EXPECT_GT(r.Pixels.width(), 0) << entry.path();
                ++read;
            } catch (const EInvalidGraphic&) {
                ++refused;
            }
        }
    }
    // These floors keep the test from passing over empty folders, where the loop would check
    // nothing.
    EXPECT_GT(read, 10);
    EXPECT_GT(refused, 0);
}
