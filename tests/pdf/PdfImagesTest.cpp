// SPDX-License-Identifier: GPL-2.0-or-later
// The converters: exact image dictionaries and samples for bitmaps of every pixel
// format, the lookup text of the indexed colour space, JPEG data passed through, and
// the registry's failures.
#include <gtest/gtest.h>
#include <ostream>

#include <QImage>

#include "PdfTestSupport.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegImage.h"
#include "pdf/PdfImages.h"
#include "pdf/PdfJpegImage.h"

namespace {

// The lookup text for palette entries given as "RRGGBB"; the rest of the 256 are black.
std::string Lookup(const std::vector<std::string>& entries) {
    // Each entry takes seven characters, six hex digits and a blank, so the text is always 2 + 256
    // * 7 = 1794 long when the entries given have six digits.
    std::string text = "<";
    for (std::size_t i = 0; i < 256; ++i)
        text += (i < entries.size() ? entries[i] : std::string("000000")) + " ";
    return text + ">";
}

// Builds the full expected text of an image stream, so the order of entries and the line ends
// count too. The size argument must bring its own Width and Height lines, each ending in CR LF,
// because it is inserted as it stands. The filter list is empty as the samples are stored
// uncompressed.
std::string ImageBytes(const std::string& length, const std::string& colorSpace,
                       const std::string& size, const std::string& data) {
    return "<<\r\n/Length " + length + "\r\n/Filter []\r\n/Type /XObject\r\n/Subtype /Image\r\n" +
           "/ColorSpace " + colorSpace + "\r\n" + size + "/BitsPerComponent 8\r\n>>\r\nstream\r\n" +
           data + "\nendstream";
}

// Appending one char at a time keeps zero bytes, at which a string made from a plain literal would
// end.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// A 3 x 2 picture whose pixels are (1,2,3) (4,5,6) (7,8,9) / (10,11,12) (13,14,15) (16,17,18).
QImage Counting3x2(QImage::Format format) {
    // setPixel takes a colour as QRgb and stores it in the image's own layout, so the same call
    // serves BGR888, RGB32 and ARGB32.
    QImage image(3, 2, format);
    int v = 1;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x, v += 3)
            image.setPixel(x, y, qRgb(v, v + 1, v + 2));
    return image;
}

// Expects at least six indexes, given row by row from the top: number 4 lands at column 4 % 3 = 1,
// row 4 / 3 = 1. Each value is a position in the palette, not a colour.
TBitmap PaletteBitmap(TPixelFormat format, const std::vector<QRgb>& palette,
                      const std::vector<int>& indexes) {
    TBitmap bitmap(3, 2, format);
    bitmap.SetPaletteEntries(palette);
    for (int i = 0; i < 6; ++i)
        bitmap.Image().setPixel(i % 3, i / 3,
                                static_cast<uint>(indexes[static_cast<std::size_t>(i)]));
    return bitmap;
}

// The samples of Counting3x2 in red, green, blue order, six pixels of three bytes with nothing
// between the rows.
const std::string kCounting =
    Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
const std::string kSize3x2 = "/Width 3\r\n/Height 2\r\n";

struct TBitmapCase {
    const char* Name;
    // Holds a recipe rather than a bitmap, so the picture is only made when the test body calls
    // it.
    std::function<TBitmap()> Make;
    std::string Expected;
};
// Test names and messages show the case by its name.
void PrintTo(const TBitmapCase& c, std::ostream* out) {
    *out << c.Name;
}

// Its instances run under the suite name EveryPixelFormat/BitmapConversion, which keeps them apart
// from the plain tests below that use BitmapConversion alone.
class BitmapConversion : public ::testing::TestWithParam<TBitmapCase> {};

TEST_P(BitmapConversion, WritesTheImageDictionaryAndSamplesExactly) {
    TBitmap bitmap = GetParam().Make();
    TPdfBitmapImage converter;
    std::unique_ptr<TPdfImage> image = converter.CreateImage(bitmap);
    ASSERT_TRUE(image);
    // Compares dictionary and samples in one string, so a wrong Length or an extra padding byte
    // fails as surely as a wrong colour.
    EXPECT_EQ(ValueBytes(*image), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPixelFormat, BitmapConversion,
    ::testing::Values(
        // Two colours widen to one byte per pixel; the lookup starts with them.
        TBitmapCase{
            "OneBit",
            [] {
                return PaletteBitmap(TPixelFormat::pf1bit, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                                     {0, 1, 0, 1, 1, 0});
            },
            ImageBytes("6", "[/Indexed /DeviceRGB 255 " + Lookup({"FF0000", "0000FF"}) + " ]",
                       kSize3x2, Bytes({0, 1, 0, 1, 1, 0}))},
        // Six bytes, although each row is padded to four in memory.
        TBitmapCase{
            "EightBit",
            [] {
                return PaletteBitmap(TPixelFormat::pf8bit,
                                     {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0x12, 0x34, 0x56)},
                                     {0, 1, 2, 2, 1, 0});
            },
            ImageBytes("6",
                       "[/Indexed /DeviceRGB 255 " + Lookup({"FF0000", "00FF00", "123456"}) + " ]",
                       kSize3x2, Bytes({0, 1, 2, 2, 1, 0}))},
        // Blue, green, red in memory, red, green, blue in the file; 18 bytes, no padding.
        TBitmapCase{"TwentyFourBit", [] { return TBitmap(Counting3x2(QImage::Format_BGR888)); },
                    ImageBytes("18", "/DeviceRGB", kSize3x2, kCounting)},
        // The fourth byte of each pixel is dropped.
        TBitmapCase{"ThirtyTwoBit", [] { return TBitmap(Counting3x2(QImage::Format_RGB32)); },
                    ImageBytes("18", "/DeviceRGB", kSize3x2, kCounting)},
        // Transparent pixels come out white, as drawn on the white page.
        TBitmapCase{"ThirtyTwoBitWithAlpha",
                    [] {
                        QImage image = Counting3x2(QImage::Format_ARGB32);
                        // Keeps the colour 4, 5, 6 but with alpha 0. Merely dropping the alpha
                        // byte would write 4, 5, 6 for this second pixel; the expected 255, 255,
                        // 255 needs the alpha to be taken into account.
                        image.setPixel(1, 0, qRgba(4, 5, 6, 0));
                        return TBitmap(image);
                    },
                    ImageBytes("18", "/DeviceRGB", kSize3x2,
                               Bytes({1, 2, 3, 255, 255, 255, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                      17, 18}))},
        TBitmapCase{"SixteenBit",
                    [] {
                        // This format keeps only five or six bits per channel. Channels that are
                        // fully on or off survive the widening to eight bits exactly, so the
                        // expected bytes need no rounding: three pixels, nine bytes.
                        QImage image(3, 1, QImage::Format_RGB16);
                        image.setPixel(0, 0, qRgb(255, 0, 0));
                        image.setPixel(1, 0, qRgb(0, 255, 0));
                        image.setPixel(2, 0, qRgb(0, 0, 255));
                        return TBitmap(image);
                    },
                    ImageBytes("9", "/DeviceRGB", "/Width 3\r\n/Height 1\r\n",
                               Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255}))}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST(BitmapConversion, LeavesThePictureAsItWas) {
    TBitmap bitmap =
        PaletteBitmap(TPixelFormat::pf1bit, {qRgb(255, 0, 0), qRgb(0, 0, 255)}, {0, 1, 0, 1, 1, 0});
    // A deep copy, so the comparison below cannot end up looking at the same pixels that the
    // converter was given.
    QImage before = bitmap.Image().copy();
    TPdfBitmapImage converter;
    converter.CreateImage(bitmap);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(bitmap.Image(), before);
}

TEST(BitmapConversion, JpegPictureBecomesItsPixelsInTrueColour) {
    TJPEGImage jpeg;
    QImage pixels(2, 1, QImage::Format_BGR888);
    pixels.fill(QColor(0, 0, 255));
    jpeg.Assign(TBitmap(pixels));
    std::unique_ptr<TPdfImage> image = TPdfBitmapImage().CreateImage(jpeg);
    EXPECT_EQ(image->StreamDict()->LookupName("ColorSpace")->Value(), "DeviceRGB");
    // Two blue pixels in red, green, blue order. The match is exact because the colour is the one
    // assigned above, and this test never asks the picture to compress itself.
    EXPECT_EQ(DataBytes(*image), Bytes({0, 0, 255, 0, 0, 255}));
}

// Opens the colour-space builder that converters inherit.
class TColorSpaceProbe : public TPdfImageCreator {
public:
    using TPdfImageCreator::CreateIndexedColorSpace;
};

TEST(IndexedColorSpace, LookupTextIsTheHexOfEveryEntryWithABlankAfterEach) {
    std::vector<QRgb> palette(256);
    // Red rises, green falls and blue rises at half speed, so swapped channels or shifted entries
    // change the text. Entry 1 becomes 01FE00 and entry 254 becomes FE017F.
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = qRgb(i, 255 - i, i / 2);
    // Replaces the 00FF00 that the loop gave entry 0, so that the text starts with plain red.
    palette[0] = qRgb(255, 0, 0);
    TBitmap bitmap(1, 1, TPixelFormat::pf8bit);
    bitmap.SetPaletteEntries(palette);

    std::unique_ptr<TPdfArray> space = TColorSpaceProbe().CreateIndexedColorSpace(bitmap);
    // The four items are the name Indexed, the base space DeviceRGB, the highest index 255 and the
    // lookup table.
    ASSERT_EQ(space->ItemCount(), 4);
    auto* table = dynamic_cast<TPdfBinary*>(space->ItemAt(3));
    ASSERT_TRUE(table);
    std::string text = table->Bytes()->Text();
    // Two angle brackets and 256 entries of seven characters: 2 + 1792 = 1794.
    EXPECT_EQ(text.size(), 1794u);
    EXPECT_EQ(text.substr(0, 8), "<FF0000 ");
    // Entry n starts at 1 + 7 * n, past the opening bracket, so entry 1 is at offset 8.
    EXPECT_EQ(text.substr(8, 7), "01FE00 ");
    // The last 15 characters are two entries of seven and the closing bracket.
    EXPECT_EQ(text.substr(text.size() - 15), "FE017F FF007F >");
    EXPECT_EQ(InPlaceBytes(*space).substr(0, 26), "[/Indexed /DeviceRGB 255 <");
}

TEST(IndexedColorSpace, RefusesOtherPixelFormatsAndEmptyPalettes) {
    TBitmap trueColour(2, 2, TPixelFormat::pf24bit);
    EXPECT_TRUE(FailsWith<EPdfInvalidImageFormat>(
        [&] { TColorSpaceProbe().CreateIndexedColorSpace(trueColour); },
        "only 8 bit color image is allowed."));
    TBitmap noPalette(2, 2, TPixelFormat::pf8bit);
    // The bitmap passes the pixel format check, so the failure must come from the missing palette,
    // as the different message shows.
    noPalette.SetPaletteEntries({});
    EXPECT_TRUE(FailsWith<EPdfInvalidImageFormat>(
        [&] { TColorSpaceProbe().CreateIndexedColorSpace(noPalette); }, "failed to get Palette.."));
}

// Makes a picture that already holds compressed data. The gradient fits a byte up to 42 pixels
// wide, where 41 * 6 = 246, and 32 high, where 31 * 8 = 248; beyond that the channels wrap round.
std::unique_ptr<TJPEGImage> EncodedJpeg(int width, int height, bool grey = false) {
    QImage pixels(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.setPixel(x, y, qRgb(x * 6, y * 8, 128));
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->Assign(TBitmap(pixels));
    // Greyscale and quality are set before Compress, so they are in place when the data that
    // callers read through Data is made.
    jpeg->SetGrayscale(grey);
    jpeg->SetCompressionQuality(80);
    jpeg->Compress();
    return jpeg;
}

TEST(JpegConversion, PassesTheStoredStreamUnchangedUnderDCTDecode) {
    RegisterStandardImageCreators();
    std::unique_ptr<TJPEGImage> jpeg = EncodedJpeg(40, 30);
    const std::vector<std::uint8_t>& stored = jpeg->Data();
    // Takes a separate copy of the stored bytes, so the expected value stays fixed while the
    // picture is converted twice.
    std::string data(stored.begin(), stored.end());

    std::unique_ptr<TPdfImage> first = ConvertPicture(*jpeg, "Pdf-Jpeg");
    // A second conversion of the same picture shows that the first one did not use up or alter its
    // data.
    std::unique_ptr<TPdfImage> second = ConvertPicture(*jpeg, "Pdf-Jpeg");
    EXPECT_EQ(DataBytes(*first), data);
    EXPECT_EQ(DataBytes(*second), DataBytes(*first));
    EXPECT_EQ(ValueBytes(*first),
              "<<\r\n/Length " + std::to_string(data.size()) +
                  "\r\n/Filter [/DCTDecode ]\r\n/Type /XObject\r\n/Subtype /Image\r\n"
                  "/ColorSpace /DeviceRGB\r\n/Width 40\r\n/Height 30\r\n/BitsPerComponent 8\r\n"
                  ">>\r\nstream\r\n" +
                  data + "\nendstream");
}

TEST(JpegConversion, DataLoadedFromAFileStayByteForByte) {
    std::unique_ptr<TJPEGImage> made = EncodedJpeg(17, 9);
    std::vector<std::uint8_t> file = made->Data();
    // Goes in after the two bytes of the start marker. The segment length 5 counts its own two
    // bytes and the three letters. Seven bytes are added in all, and they reach the output only if
    // the loaded file is passed on as it is.
    file.insert(file.begin() + 2, {0xFF, 0xFE, 0x00, 0x05, 'h', 'i', '!'}); // a comment segment
    TJPEGImage loaded;
    loaded.LoadFromData(file.data(), file.size());
    std::unique_ptr<TPdfImage> image = TPdfJpegImage().CreateImage(loaded);
    EXPECT_EQ(DataBytes(*image), std::string(file.begin(), file.end()));
    EXPECT_EQ(image->StreamDict()->LookupNumber("Width")->Value(), 17);
    EXPECT_EQ(image->StreamDict()->LookupNumber("Height")->Value(), 9);
}

TEST(JpegConversion, GreyDataIsDescribedAsGrey) {
    // The temporary picture lives until the end of this statement, long enough for the conversion,
    // and is gone when the next line reads the image.
    std::unique_ptr<TPdfImage> image = TPdfJpegImage().CreateImage(*EncodedJpeg(8, 8, true));
    EXPECT_EQ(image->StreamDict()->LookupName("ColorSpace")->Value(), "DeviceGray");
}

TEST(JpegConversion, FourComponentDataFromAdobeIsCmykWithInvertedDecode) {
    // SOI, APP14 "Adobe" (transform 2), SOF0 with four components; nothing else is read.
    const std::string frame =
        Bytes({8, 0, 1, 0, 1, 4, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0, 4, 0x11, 0});
    // Segment lengths include their own two bytes: 0x0E is 14, for the 12 bytes from the A of
    // Adobe to the transform, and 0x14 is 20, for the 18 bytes of the frame.
    std::string adobe = Bytes({0xFF, 0xD8, 0xFF, 0xEE, 0x00, 0x0E, 'A', 'd',  'o',  'b',  'e',
                               0,    100,  0,    0,    0,    0,    2,   0xFF, 0xC0, 0x00, 0x14}) +
                        frame;
    bool inverted = false;
    EXPECT_STREQ(
        JpegColorSpace(reinterpret_cast<const std::uint8_t*>(adobe.data()), adobe.size(), inverted),
        "DeviceCMYK");
    EXPECT_TRUE(inverted);
    // The same frame under SOF2 and without the Adobe segment. The flag is still true from the
    // call before, so the check below also proves that the function clears it.
    std::string plain = Bytes({0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x14}) + frame;
    EXPECT_STREQ(
        JpegColorSpace(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), inverted),
        "DeviceCMYK");
    EXPECT_FALSE(inverted);
    // Ends in the middle of the segment length, so no component count can be read and the answer
    // falls back to DeviceRGB.
    std::string truncated = Bytes({0xFF, 0xD8, 0xFF, 0xC0, 0x00});
    EXPECT_STREQ(JpegColorSpace(reinterpret_cast<const std::uint8_t*>(truncated.data()),
                                truncated.size(), inverted),
                 "DeviceRGB");
}

TEST(JpegConversion, RefusesAnyOtherPicture) {
    TBitmap bitmap(2, 2);
    EXPECT_TRUE(FailsWith<EPdfInvalidValue>([&] { TPdfJpegImage().CreateImage(bitmap); },
                                            "only jpeg image is allowed."));
}

// Both counters are shared by the registry tests, so a test sets the ones it checks to zero before
// it starts.
int gCreatorsAlive = 0;
int gCreatorsMade = 0;

// Counts its constructions and destructions and throws on every conversion, which lets a test see
// what happens to a converter when its work fails.
class TFailingCreator : public TPdfImageCreator {
public:
    TFailingCreator() {
        ++gCreatorsAlive;
        ++gCreatorsMade;
    }
    ~TFailingCreator() override { --gCreatorsAlive; }
    std::unique_ptr<TPdfImage> CreateImage(const TGraphic&) override {
        throw EPdfInvalidOperation("CreateImage --failed");
    }
};

TEST(ConverterRegistry, StandardConvertersAreRegisteredByName) {
    RegisterStandardImageCreators();
    EXPECT_NE(FindImageCreator("Pdf-Bitmap"), nullptr);
    EXPECT_NE(FindImageCreator("Pdf-Jpeg"), nullptr);
    TBitmap bitmap(1, 1);
    // The bitmap is never drawn on, and its single pixel is expected to come out white, as three
    // bytes of 255.
    EXPECT_EQ(DataBytes(*ConvertPicture(bitmap, "Pdf-Bitmap")), Bytes({255, 255, 255}));
}

TEST(ConverterRegistry, UnknownNameFailsBeforeAnyConverterIsMade) {
    gCreatorsMade = 0;
    TBitmap bitmap(1, 1);
    // The message ends with the requested name, so the caller can see which converter was not
    // found.
    EXPECT_TRUE(FailsWith<Exception>([&] { ConvertPicture(bitmap, "Pdf-Gif"); },
                                     "AddImage --InvalidImageClassName:Pdf-Gif"));
    EXPECT_EQ(gCreatorsMade, 0);
}

TEST(ConverterRegistry, ConverterIsDiscardedWhenItsConversionFails) {
    RegisterImageCreator<TFailingCreator>("Pdf-Failing");
    gCreatorsAlive = 0;
    gCreatorsMade = 0;
    TBitmap bitmap(1, 1);
    EXPECT_TRUE(FailsWith<EPdfInvalidOperation>([&] { ConvertPicture(bitmap, "Pdf-Failing"); },
                                                "CreateImage --failed"));
    EXPECT_EQ(gCreatorsMade, 1);
    // One converter was made and none is left, so it was destroyed while the exception left
    // ConvertPicture.
    EXPECT_EQ(gCreatorsAlive, 0);
    // Removes the entry so that later tests do not find it. The checks above are EXPECT rather
    // than ASSERT, so this line is reached even when one of them fails.
    UnregisterImageCreator("Pdf-Failing");
    EXPECT_EQ(FindImageCreator("Pdf-Failing"), nullptr);
}

} // namespace
