// SPDX-License-Identifier: GPL-2.0-or-later
// TJPEGImage: encoding at the quality set (the bytes libjpeg-turbo's cjpeg writes with its
// defaults), greyscale, the file's bytes kept byte for byte, EXIF orientation, CMYK, and
// the invalid-picture error on damaged data.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QPainter>

#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

#include "LibjpegFile.h"

#include "ReferenceDecoder.h"
#include "RunProcess.h"
#include "core/Stream.h"
#include "graphics/JpegImage.h"
#include "graphics/JpegReader.h"
#include "graphics/Picture.h"
#include "graphics/PictureFormats.h"
#include "graphics/ReducedPicture.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A picture with a gradient in every channel.
TBitmap Pattern(int width = 40, int height = 30) {
    // The loops write three bytes a pixel, so they rely on a new bitmap being 24-bit by default,
    // with blue first in each pixel.
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // Scaling to 240 keeps each value within a byte: at the default width of 40 the last
            // column gives 39 * 240 / 40 = 234.
            row[3 * x] = static_cast<std::uint8_t>(x * 240 / width);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 240 / height);
            row[3 * x + 2] = static_cast<std::uint8_t>((x + y) * 240 / (width + height));
        }
    }
    return bitmap;
}

// Named after the process, so that runs side by side do not share files.
fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() / ("lumivel-jpeg-" + std::to_string(getpid()) + "-" + name);
}

// The frame header: marker (0xC0 baseline, 0xC2 progressive) and per-component sampling.
struct TFrame {
    // Stays 0, with no sampling, when FrameOf finds no frame header.
    int Marker = 0;
    std::vector<int> Sampling;
};

// Walks the marker segments from just after the two-byte start marker until the first frame
// header. Anything that does not begin with 0xFF ends the walk with an empty result, so a test
// comparing Marker or Sampling then fails.
TFrame FrameOf(const Bytes& jpeg) {
    TFrame frame;
    for (std::size_t i = 2; i + 4 < jpeg.size();) {
        if (jpeg[i] != 0xFF) return frame;
        const int marker = jpeg[i + 1];
        // The length is big-endian and counts its own two bytes but not the two of the marker. A
        // segment at offset 2 with length 16 is therefore followed by the next one at 2 + 2 + 16 =
        // 20.
        const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (marker >= 0xC0 && marker <= 0xC2 && i + 2 + length <= jpeg.size()) {
            frame.Marker = marker;
            // Marker (2), length (2), sample precision (1), height (2) and width (2) come first,
            // which puts the component count at offset 9. Three bytes a component follow:
            // identifier, sampling, quantisation table. Sampling is thus at offset 11, 14 and 17,
            // with the horizontal factor in the high four bits and the vertical one in the low
            // four.
            const int components = jpeg[i + 9];
            for (int c = 0; c < components; ++c)
                frame.Sampling.push_back(jpeg[i + 11 + 3 * c]);
            return frame;
        }
        i += 2 + length;
    }
    return frame;
}

// The same bytes with an EXIF block after the start marker, holding only an orientation.
Bytes WithOrientation(const Bytes& jpeg, int orientation) {
    // The Exif signature, then a big-endian ("MM") TIFF header whose first directory starts at
    // offset 8. It has one entry: tag 0x0112 (orientation), type 3 (16-bit), count 1, with the
    // value in the first two bytes of a four-byte field. The last four zeros say that no other
    // directory follows.
    const Bytes exif = {
        'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, 42, 0, 0, 0,
        8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,  1, 0, static_cast<std::uint8_t>(orientation),
        0,   0,   0,   0,    0,    0};
    // A segment's length includes the two length bytes: 32 bytes of Exif data give 34.
    const std::size_t length = exif.size() + 2;
    const Bytes marker = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                          static_cast<std::uint8_t>(length & 0xFF)};
    Bytes out;
    out.reserve(jpeg.size() + marker.size() + exif.size());
    for (std::size_t i = 0; i < jpeg.size(); ++i) {
        // Index 2 is the first byte after the start marker FF D8, so the new segment goes ahead of
        // the segments already there, which follow unchanged.
        if (i == 2)
            for (const Bytes* part : {&marker, &exif})
                for (std::uint8_t b : *part)
                    out.push_back(b);
        out.push_back(jpeg[i]);
    }
    return out;
}

// Goes through SaveToStream rather than Data(), so that the tests see what a saved file would
// hold.
Bytes SavedBytes(const TJPEGImage& jpeg) {
    TMemoryStream stream;
    jpeg.SaveToStream(stream);
    return stream.Bytes();
}

QRgb PixelAt(const TJPEGImage& jpeg, int x, int y) {
    return jpeg.Bitmap().Image().pixel(x, y);
}

// Compares red, green and blue one by one, each difference up to and including the tolerance;
// alpha is left out.
bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST(JpegImage, EncodesTheBytesOfLibjpegTurbosDefaultsAtTheQualitySet) {
    // A missing cjpeg fails the test rather than skipping it, since there would be nothing to
    // compare with.
    ASSERT_TRUE(fs::exists("/usr/bin/cjpeg")) << "libjpeg-turbo-progs is needed";
    TBitmap bitmap = Pattern();
    const fs::path ppm = TempPath("pattern.ppm");
    // PPM stores plain RGB without loss, so cjpeg starts from exactly the pixels the bitmap holds.
    ASSERT_TRUE(bitmap.Image()
                    .convertToFormat(QImage::Format_RGB888)
                    .save(QString::fromStdString(ppm.string()), "PPM"));
    for (int quality : {1, 40, 80, 100}) {
        SCOPED_TRACE(quality);
        TJPEGImage jpeg;
        jpeg.Assign(bitmap);
        jpeg.SetCompressionQuality(quality);
        // The -baseline switch holds quantisation values to 255. At quality 1 they would otherwise
        // go past a byte, and cjpeg would write 16-bit tables and another frame marker than 0xC0.
        const std::string expected = RunProcess({"/usr/bin/cjpeg", "-baseline", "-quality",
                                                 std::to_string(quality), ppm.string()})
                                         .Out;
        ASSERT_FALSE(expected.empty());
        const Bytes& data = jpeg.Data();
        EXPECT_EQ(std::string(data.begin(), data.end()), expected);
        // Checked apart from the comparison, so that a cjpeg with other defaults cannot quietly
        // change what is expected here.
        TFrame frame = FrameOf(data);
        EXPECT_EQ(frame.Marker, 0xC0);                                   // baseline
        EXPECT_EQ(frame.Sampling, (std::vector<int>{0x22, 0x11, 0x11})); // 4:2:0
    }
    fs::remove(ppm);
}

TEST(JpegImage, QualityIsKeptBetweenOneAndAHundredAndReencodesItsOwnBytes) {
    TJPEGImage jpeg;
    EXPECT_EQ(jpeg.CompressionQuality(), 90);
    jpeg.Assign(Pattern());
    const std::size_t at90 = jpeg.Data().size();
    jpeg.SetCompressionQuality(0);
    EXPECT_EQ(jpeg.CompressionQuality(), 1);
    // Kept as a copy, because the next change of quality may replace the bytes that Data() gives.
    const Bytes at1 = jpeg.Data();
    EXPECT_LT(at1.size(), at90);
    jpeg.SetCompressionQuality(-7);
    EXPECT_EQ(jpeg.CompressionQuality(), 1);
    // Both 0 and -7 become 1, so the encoding has to come out the same, byte for byte.
    EXPECT_EQ(jpeg.Data(), at1);
    jpeg.SetCompressionQuality(150);
    EXPECT_EQ(jpeg.CompressionQuality(), 100);
    EXPECT_GT(jpeg.Data().size(), at90);
}

TEST(JpegImage, RoundTripKeepsTheSizeAndTheColours) {
    TBitmap bitmap = Pattern(64, 48);
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.SetCompressionQuality(95);
    // Encoding is lossy, yet the bitmap compared below must still equal the source exactly: asking
    // for the bytes must not replace the pixels assigned.
    const Bytes data = jpeg.Data();
    EXPECT_EQ(jpeg.Width(), 64);
    EXPECT_EQ(jpeg.Height(), 48);
    // The picture keeps showing the pixels it was given.
    EXPECT_EQ(jpeg.Bitmap().Image(), bitmap.Image());

    std::unique_ptr<TGraphic> read = ReadJpegPicture(data.data(), data.size());
    auto& back = dynamic_cast<TJPEGImage&>(*read);
    ASSERT_EQ(back.Width(), 64);
    ASSERT_EQ(back.Height(), 48);
    EXPECT_EQ(SavedBytes(back), data);
    TBitmap decoded = back.Bitmap();
    EXPECT_EQ(decoded.PixelFormat(), TPixelFormat::pf24bit);
    int worst = 0;
    // Runs over 64 * 3 bytes of each row, which is the pixels alone without any padding at the
    // row's end.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64 * 3; ++x)
            worst = std::max(worst, std::abs(decoded.ScanLine(y)[x] - bitmap.ScanLine(y)[x]));
    EXPECT_LE(worst, 8);
    // Some loss has to show. A difference of 0 would mean that the pixels were not decoded from
    // the JPEG data.
    EXPECT_GT(worst, 0);

    // An independent decoder reads the same pixels from the bytes.
    const auto ref = reference::Kept(reference::TestKey("jpeg"), [&] {
        // The file is written and removed inside the callback, so it exists only if Kept asks for
        // a fresh decode.
        const fs::path file = TempPath("roundtrip.jpg");
        WriteWholeFile(file, data);
        auto fresh = reference::Decode(reference::kImageMagickProgram, "jpg:" + file.string(), "");
        fs::remove(file);
        return fresh;
    });
    ASSERT_FALSE(ref.Empty()) << "no kept reference picture";
    // Tolerance 0: both decoders must agree on every pixel, unlike the comparison with the source
    // above, which allows for the loss of encoding.
    EXPECT_EQ(
        reference::MaxDifference(decoded.Image(), ref, reference::TAlpha::Weighted, 0, nullptr), 0);
}

TEST(JpegImage, GrayscaleEncodesOneChannelAndShowsGrey) {
    TJPEGImage jpeg;
    jpeg.Assign(Pattern());
    jpeg.SetGrayscale(true);
    EXPECT_TRUE(jpeg.Grayscale());
    // One sampling entry means one component: the file itself is grey, not a colour file with
    // equal channels.
    EXPECT_EQ(FrameOf(jpeg.Data()).Sampling.size(), 1u);
    QImage shown = jpeg.Bitmap().Image();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            QRgb c = shown.pixel(x, y);
            ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
        }
    // Switched off again, the colour pixels and a colour encoding come back.
    jpeg.SetGrayscale(false);
    EXPECT_EQ(FrameOf(jpeg.Data()).Sampling.size(), 3u);
    // One grey channel cannot give the colours back, so this holds only if the assigned pixels
    // outlive the switch to greyscale.
    EXPECT_EQ(jpeg.Bitmap().Image(), Pattern().Image());
}

TEST(JpegImage, DataLoadedIsSavedByteForByteWhateverTheSettingsAndCopies) {
    TJPEGImage source;
    source.Assign(Pattern());
    // The first file is our own baseline encoding; the progressive one added below is a kind that
    // our encoder does not write here.
    std::vector<Bytes> files = {source.Data()};
    {
        // A progressive file too, made by libjpeg from the same pixels.
        TBitmap pattern = Pattern();
        Bytes samples;
        // 120 bytes are 40 pixels of three bytes, in the blue, green, red order that JCS_EXT_BGR
        // names.
        for (int y = 0; y < 30; ++y)
            samples.insert(samples.end(), pattern.ScanLine(y), pattern.ScanLine(y) + 120);
        files.push_back(LibjpegEncode(40, 30, 3, JCS_EXT_BGR, samples, false, true));
        EXPECT_EQ(FrameOf(files.back()).Marker, 0xC2);
    }
    for (const Bytes& file : files) {
        TJPEGImage jpeg;
        jpeg.LoadFromData(file.data(), file.size());
        EXPECT_EQ(SavedBytes(jpeg), file);
        // None of these three calls may touch the loaded bytes: the settings wait for Compress,
        // and DIBNeeded must not make the pixels the source of what is saved.
        jpeg.SetCompressionQuality(10);
        jpeg.SetGrayscale(true);
        jpeg.DIBNeeded();
        EXPECT_EQ(SavedBytes(jpeg), file);

        TPicture picture;
        picture.SetGraphic(&jpeg);
        TPicture copy = picture;
        // The cast to a reference throws if the copied picture holds another kind of graphic, so
        // the class is checked along with the bytes.
        EXPECT_EQ(SavedBytes(dynamic_cast<TJPEGImage&>(*copy.Graphic())), file);

        // Compress encodes the pixels anew, at the quality and mode set.
        jpeg.Compress();
        EXPECT_NE(SavedBytes(jpeg), file);
        // The quality and greyscale set earlier now take effect: one component, and a baseline
        // frame even where the loaded file was progressive.
        EXPECT_EQ(FrameOf(jpeg.Data()).Marker, 0xC0);
        EXPECT_EQ(FrameOf(jpeg.Data()).Sampling.size(), 1u);
    }

    TMemoryStream stream(files[1]);
    TJPEGImage fromStream;
    fromStream.LoadFromStream(stream);
    EXPECT_EQ(fromStream.Width(), 40);
    EXPECT_EQ(fromStream.Data(), files[1]);
}

TEST(JpegImage, ExifOrientationShowsThePictureUprightAndSavesItUpright) {
    // Left half red, right half blue, stored 24 × 16, to be turned a quarter clockwise:
    // upright it is 16 × 24 with red on top.
    TBitmap stored(24, 16);
    // Each painter is a temporary that ends with its statement, so the drawing is complete before
    // Assign reads the bitmap.
    QPainter(&stored.Image()).fillRect(12, 0, 12, 16, Qt::blue);
    QPainter(&stored.Image()).fillRect(0, 0, 12, 16, Qt::red);
    TJPEGImage plain;
    plain.Assign(stored);
    plain.SetCompressionQuality(95);
    const Bytes file = WithOrientation(plain.Data(), 6);

    TJPEGImage jpeg;
    jpeg.LoadFromData(file.data(), file.size());
    EXPECT_EQ(jpeg.Width(), 16);
    EXPECT_EQ(jpeg.Height(), 24);
    // A quarter turn clockwise takes stored (x, y) to (15 - y, x). Upright (8, 2) thus comes from
    // stored (2, 7), which is red, and (8, 21) from stored (21, 7), which is blue.
    EXPECT_TRUE(Near(PixelAt(jpeg, 8, 2), qRgb(255, 0, 0), 12));
    EXPECT_TRUE(Near(PixelAt(jpeg, 8, 21), qRgb(0, 0, 255), 12));

    // The bytes saved hold the upright picture, for readers that ignore EXIF.
    const Bytes saved = SavedBytes(jpeg);
    EXPECT_NE(saved, file);
    TJPEGImage again;
    again.LoadFromData(saved.data(), saved.size());
    EXPECT_EQ(again.Width(), 16);
    EXPECT_EQ(again.Height(), 24);
    // These pixels have been through two lossy encodings, hence a wider tolerance than for the
    // first reading.
    EXPECT_TRUE(Near(PixelAt(again, 8, 2), qRgb(255, 0, 0), 16));

    // Orientation 1 is no turn: the file's bytes stay.
    const Bytes upright = WithOrientation(plain.Data(), 1);
    // Loads into the object that held the turned picture, so nothing of the earlier size or
    // orientation may remain.
    jpeg.LoadFromData(upright.data(), upright.size());
    EXPECT_EQ(jpeg.Width(), 24);
    EXPECT_EQ(SavedBytes(jpeg), upright);
}

// Every EXIF orientation, each against where its definition puts the stored corners: the
// tag names the sides of the upright picture on which the stored first row and first
// column lie (6: first row on the right, first column at the top).
TEST(JpegImage, AllEightExifOrientationsComeOutUpright) {
    // Stored 32 x 16: red top left, green top right, blue bottom left, yellow bottom right.
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
               yellow = qRgb(255, 255, 0);
    TBitmap stored(32, 16);
    QPainter painter(&stored.Image());
    painter.fillRect(0, 0, 16, 8, QColor(red));
    painter.fillRect(16, 0, 16, 8, QColor(green));
    painter.fillRect(0, 8, 16, 8, QColor(blue));
    painter.fillRect(16, 8, 16, 8, QColor(yellow));
    // This painter would otherwise stay active on the image to the end of the test, while Assign
    // reads it below.
    painter.end();
    TJPEGImage plain;
    plain.Assign(stored);
    plain.SetCompressionQuality(95);

    // Orientation 6, for example, turns the picture a quarter clockwise: the stored bottom left
    // (blue) comes to the top left and the stored top left (red) to the top right.
    const struct {
        int Orientation;
        QRgb TopLeft, TopRight, BottomLeft, BottomRight; // of the upright picture
    } cases[] = {
        {1, red, green, blue, yellow}, {2, green, red, yellow, blue}, {3, yellow, blue, green, red},
        {4, blue, yellow, red, green}, {5, red, blue, green, yellow}, {6, blue, red, yellow, green},
        {7, yellow, green, blue, red}, {8, green, yellow, red, blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Orientation);
        const Bytes file = WithOrientation(plain.Data(), c.Orientation);
        TJPEGImage jpeg;
        jpeg.LoadFromData(file.data(), file.size());
        // Orientations 5 to 8 exchange rows and columns, so 32 x 16 becomes 16 x 32.
        const bool sideways = c.Orientation >= 5;
        ASSERT_EQ(jpeg.Width(), sideways ? 16 : 32);
        ASSERT_EQ(jpeg.Height(), sideways ? 32 : 16);
        const int w = jpeg.Width(), h = jpeg.Height();
        // The four points are the centres of the quarters, away from the colour edges, where
        // chroma stored at half resolution blends neighbours. For 16 x 32 they are (4, 8), (12,
        // 8), (4, 24) and (12, 24).
        EXPECT_TRUE(Near(PixelAt(jpeg, w / 4, h / 4), c.TopLeft, 24));
        EXPECT_TRUE(Near(PixelAt(jpeg, w * 3 / 4, h / 4), c.TopRight, 24));
        EXPECT_TRUE(Near(PixelAt(jpeg, w / 4, h * 3 / 4), c.BottomLeft, 24));
        EXPECT_TRUE(Near(PixelAt(jpeg, w * 3 / 4, h * 3 / 4), c.BottomRight, 24));
    }
}

TEST(JpegImage, CmykComesOutInRgbWithAndWithoutAdobesInversion) {
    // Pure cyan: plain CMYK writes 255, 0, 0, 0; Adobe's inverted CMYK writes 0, 255, 255, 255.
    const struct {
        bool Adobe;
        std::uint8_t C, M, Y, K;
    } cases[] = {{false, 255, 0, 0, 0}, {true, 0, 255, 255, 255}};
    // Both files must give the same cyan from opposite bytes. Reading either one the other way
    // round would turn its black channel to full ink and the picture to black.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Adobe);
        Bytes samples;
        for (int i = 0; i < 16 * 8; ++i)
            samples.insert(samples.end(), {c.C, c.M, c.Y, c.K});
        const Bytes file = LibjpegEncode(16, 8, 4, JCS_CMYK, samples, c.Adobe, false);
        std::unique_ptr<TGraphic> graphic = ReadJpegPicture(file.data(), file.size());
        auto& jpeg = dynamic_cast<TJPEGImage&>(*graphic);
        EXPECT_TRUE(Near(PixelAt(jpeg, 7, 4), qRgb(0, 255, 255), 3));
        EXPECT_EQ(SavedBytes(jpeg), file);
    }
}

TEST(JpegImage, DamagedDataFailsWithTheInvalidPictureError) {
    TJPEGImage good;
    good.Assign(Pattern());
    const Bytes file = good.Data();

    const Bytes garbage = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    // Thirty bytes take in the start marker and the 18-byte JFIF segment, then end inside the
    // first quantisation table, before any frame header.
    const Bytes headerOnly(file.begin(), file.begin() + 30);
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.LoadFromData(garbage.data(), garbage.size()), EInvalidGraphic);
    EXPECT_THROW(jpeg.LoadFromData(nullptr, 0), EInvalidGraphic);
    EXPECT_THROW(jpeg.LoadFromData(headerOnly.data(), headerOnly.size()), EInvalidGraphic);
    // Three failed loads must leave the object as empty as it began.
    EXPECT_TRUE(jpeg.Empty());

    // A progressive file whose second scan has impossible parameters: the headers read,
    // the pixels do not. The reader fails at once; a picture given the data fails on drawing.
    TBitmap pattern = Pattern();
    Bytes samples;
    for (int y = 0; y < 30; ++y)
        samples.insert(samples.end(), pattern.ScanLine(y), pattern.ScanLine(y) + 120);
    Bytes broken = LibjpegEncode(40, 30, 3, JCS_EXT_BGR, samples, false, true);
    int scans = 0;
    // Looks for the start-of-scan marker FF DA. Inside compressed data a byte 0xFF is followed by
    // a zero or a restart marker, so the search does not stop there by mistake.
    for (std::size_t i = 0; i + 1 < broken.size(); ++i)
        if (broken[i] == 0xFF && broken[i + 1] == 0xDA && ++scans == 2) {
            // After the marker and length comes the component count at offset 4, then two bytes a
            // component, then the start and end of the spectral selection. With one component the
            // end lies at offset 5 + 2 + 1 = 8.
            const int components = broken[i + 4];
            broken[i + 5 + 2 * components + 1] = 200; // end of spectral selection past 63
            break;
        }
    ASSERT_EQ(scans, 2);
    EXPECT_THROW(ReadJpegPicture(broken.data(), broken.size()), EInvalidGraphic);
    // Must not throw: loading reads only as far as the size, and the damage shows once the pixels
    // are needed.
    jpeg.LoadFromData(broken.data(), broken.size());
    EXPECT_EQ(jpeg.Width(), 40);
    QImage canvas(40, 30, QImage::Format_RGB32);
    QPainter painter(&canvas);
    EXPECT_THROW(jpeg.Draw(painter, 0, 0), EInvalidGraphic);

    // A file cut short in its scan shows what it holds, the rest filled in grey.
    std::size_t scan = 0;
    // Stops at the first scan. Zero can mean "not found", because offset 0 holds the start marker.
    for (std::size_t i = 0; i + 1 < file.size() && !scan; ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) scan = i;
    ASSERT_GT(scan, 0u);
    // Cuts halfway between the start of the scan and the end of the file, so all headers stay
    // whole and only compressed data is lost.
    const Bytes truncated(file.begin(), file.begin() + (scan + file.size()) / 2);
    std::unique_ptr<TGraphic> partial;
    ASSERT_NO_THROW(partial = ReadJpegPicture(truncated.data(), truncated.size()));
    EXPECT_EQ(partial->Width(), 40);
}

TEST(JpegImage, FilesLoadThroughTheirExtensionWithoutRegardToCaseAndDraw) {
    // Loading by file name finds its reader through the registered extensions, so this comes
    // before the first LoadFromFile.
    RegisterStandardPictureFormats();
    TJPEGImage source;
    source.Assign(Pattern());
    for (const char* name : {"upper.JPG", "long.jpeg", "mixed.JpEg"}) {
        SCOPED_TRACE(name);
        const fs::path path = TempPath(name);
        WriteWholeFile(path, source.Data());
        TPicture picture;
        picture.LoadFromFile(path.string());
        auto* jpeg = dynamic_cast<TJPEGImage*>(picture.Graphic());
        ASSERT_NE(jpeg, nullptr);
        EXPECT_EQ(jpeg->FormatName(), "JPEG");
        EXPECT_EQ(SavedBytes(*jpeg), source.Data());

        QImage canvas(80, 60, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        jpeg->StretchDraw(painter, QRect(0, 0, 80, 60));
        painter.end();
        // The picture is drawn at twice its size, so the last canvas pixel (79, 59) shows the last
        // source pixel (39, 29).
        EXPECT_TRUE(Near(canvas.pixel(79, 59), jpeg->Bitmap().Image().pixel(39, 29), 8));
        fs::remove(path);
    }
}

TEST(ReducedPictureFile, JpegIsReducedBehindTheChecksOfEveryRead) {
    RegisterStandardPictureFormats();
    TJPEGImage source;
    source.Assign(Pattern(400, 300));
    const fs::path path = TempPath("reduced.Jpeg");
    WriteWholeFile(path, source.Data());
    const TReducedPicture reduced = ReadReducedPictureFile(path.string(), 50);
    // The size reported is that of the file's picture, not of the reduced pixels.
    EXPECT_EQ(reduced.Width(), 400);
    EXPECT_EQ(reduced.Height(), 300);
    const QImage scaled = reduced.Scaled(40, 30, Qt::black);
    ASSERT_EQ(scaled.size(), QSize(40, 30));
    // Each scaled pixel stands for 10 x 10 source pixels: (39, 29) covers 390 to 399 across and
    // 290 to 299 down, with (395, 295) near the middle.
    EXPECT_TRUE(Near(scaled.pixel(39, 29), source.Bitmap().Image().pixel(395, 295), 16));
    fs::remove(path);

    // A folder, a pipe and an unknown extension are refused as ReadPictureFile refuses them,
    // the pipe without blocking.
    const fs::path folder = TempPath("folder.jpg");
    const fs::path pipe = TempPath("pipe.jpg");
    fs::create_directory(folder);
    // Nothing ever writes to this pipe, so a reader that simply opened it would wait for ever and
    // hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The folder and the pipe have a .jpg name, so their refusal must come from what they are and
    // not from the extension.
    for (const fs::path& refused : {folder, pipe, TempPath("text.txt")})
        EXPECT_THROW(ReadReducedPictureFile(refused.string(), 50), EInvalidGraphic) << refused;
    fs::remove(folder);
    fs::remove(pipe);
}

TEST(JpegImage, ABitmapCopiedIntoThePictureOfAnotherKindIsDrawnOnWhite) {
    TBitmap seeThrough(4, 4, TPixelFormat::pf32bit);
    seeThrough.Image() = QImage(4, 4, QImage::Format_ARGB32);
    // Qt::transparent is black with alpha 0. An encoder that merely dropped the alpha would give
    // black, which the check for white below would catch.
    seeThrough.Image().fill(Qt::transparent);
    TJPEGImage jpeg;
    jpeg.Assign(seeThrough);
    jpeg.SetCompressionQuality(100);
    const Bytes data = jpeg.Data();
    std::unique_ptr<TGraphic> back = ReadJpegPicture(data.data(), data.size());
    EXPECT_TRUE(Near(dynamic_cast<TJPEGImage&>(*back).Bitmap().Image().pixel(1, 1),
                     qRgb(255, 255, 255), 2));
}
