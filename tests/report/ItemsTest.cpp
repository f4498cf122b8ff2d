// SPDX-License-Identifier: GPL-2.0-or-later
// Picture items: the fitting of the single-picture layout (exact matrices, and where
// real readers show the picture), shared and per-page image names, clipped placement,
// the items that print nothing, and the picture setters.
#include <ostream>
#include <set>

#include <QPainter>

#include "ExifBlock.h"
#include "ReportFixture.h"
#include "Samples.h"
#include "core/Random.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegCodec.h"
#include "graphics/PictureFormats.h"
#include "pdf/PdfDoc.h"

namespace {

using ItemsTest = ReportFixture;

const QColor kRed(200, 30, 40);

// Matrix is in PDF coordinates, where y grows upwards and the last number is the picture's bottom
// edge. OnPage measures downwards, so each case must satisfy bottom + height + OnPage.Top = 1123,
// the page height: 326 + 480 + 317 for the first one.
struct TFitCase {
    int PictureWidth;
    int PictureHeight;
    std::string Matrix;
    TRect OnPage; // where the picture shows, y down from the page's top
};
// Test names and messages show the case by its name.
void PrintTo(const TFitCase& c, std::ostream* out) {
    *out << c.PictureWidth << "x" << c.PictureHeight;
}

// ReportFixture is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class SinglePictureLayout : public ReportFixture, public ::testing::WithParamInterface<TFitCase> {};

TEST_P(SinglePictureLayout, FitsCentresAndDrawsThePicture) {
    const TFitCase& c = GetParam();
    TSingleLayout layout;
    layout.Item.Picture()->AdoptGraphic(SolidJpeg(c.PictureWidth, c.PictureHeight, kRed));
    fs::path pdf = FDir / "single.pdf";
    layout.Report.SetFileName(pdf.string());
    layout.Report.BeginDocument();
    layout.Report.PrintPage(&layout.Page);
    // The operators are checked while the document is still open. The rendering after EndDocument
    // then shows that the same numbers put the picture where a reader should show it.
    EXPECT_EQ(PageContent(layout.Report),
              "/F0 10 Tf\nq\n" + c.Matrix + " cm\n/PRJpegImage1 Do\nQ\n");
    layout.Report.EndDocument();

    // ASSERT, because rendering a file that readers refuse would only add a misleading second
    // failure.
    ASSERT_TRUE(PassesReaders(pdf, 1));
    EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, 1), c.OnPage, kRed));
}

// The item is 640 x 960 with its corner at 77, 77. A larger picture is scaled by the smaller of
// the two ratios: 500 x 2000 takes 960 / 2000 = 0.48, becomes 240 x 960 and is centred at 77 +
// (640 - 240) / 2 = 277. An odd remainder is halved downwards: 1200 x 1600 becomes 640 x 853, and
// (960 - 853) / 2 gives 53, so the top is 130.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, SinglePictureLayout,
    ::testing::Values(TFitCase{1600, 1200, "640 0 0 480 77 326", {77, 317, 717, 797}},
                      TFitCase{1200, 1600, "640 0 0 853 77 140", {77, 130, 717, 983}},
                      TFitCase{500, 2000, "240 0 0 960 277 86", {277, 77, 517, 1037}},
                      // Smaller than the item: its own size, centred.
                      TFitCase{300, 200, "300 0 0 200 247 466", {247, 457, 547, 657}},
                      // 2.5 rounds to the even 2, 3.5 to 4.
                      TFitCase{1280, 5, "640 0 0 2 77 565", {77, 556, 717, 558}},
                      TFitCase{1280, 7, "640 0 0 4 77 564", {77, 555, 717, 559}}),
    [](const auto& test) {
        // GoogleTest accepts just letters, digits and underscores in these names, and they must
        // differ from each other, so two cases of the same size would clash.
        return std::to_string(test.param.PictureWidth) + "x" +
               std::to_string(test.param.PictureHeight);
    });

TEST_F(ItemsTest, FitRectangleIsRelativeToTheItem) {
    // The picture's size comes first, then the item's. The result starts from the item's corner:
    // left (640 - 300) / 2 = 170 and top (960 - 200) / 2 = 380. Adding 77 to both gives the page
    // position 247, 457 of the 300 x 200 case above.
    EXPECT_EQ(FitPictureRect(300, 200, 640, 960), (TRect{170, 380, 470, 580}));
    EXPECT_EQ(FitPictureRect(1600, 1200, 640, 960), (TRect{0, 240, 640, 720}));
    TPRJpegImage item;
    item.SetBounds(0, 0, 640, 960);
    // Without a picture the client area is the whole item; once a picture is there it shrinks to
    // the fitted area.
    EXPECT_EQ(item.ClientRect(), (TRect{0, 0, 640, 960}));
    item.Picture()->AdoptGraphic(SolidJpeg(300, 200, kRed));
    EXPECT_EQ(item.ClientRect(), (TRect{170, 380, 470, 580}));
}

// The registered images of the document, in registration order.
std::vector<TPdfStream*> Images(TPdfDoc& doc) {
    std::vector<TPdfStream*> images;
    // Object numbers start at 1: entry 0 of a PDF cross-reference table is the head of the free
    // list, not an object.
    for (int i = 1; i < doc.ObjectMgr()->EntryCount(); ++i) {
        auto* stream = dynamic_cast<TPdfStream*>(doc.ObjectMgr()->Entry(i)->Object());
        // The cast gives null for objects that are not streams, and the lookup gives null for
        // streams without a Subtype. Both are passed over.
        TPdfName* subtype = stream ? stream->StreamDict()->LookupName("Subtype") : nullptr;
        if (subtype && subtype->Value() == "Image") images.push_back(stream);
    }
    return images;
}

std::string JpegBytes(const TJPEGImage& jpeg) {
    return std::string(jpeg.Data().begin(), jpeg.Data().end());
}

TEST_F(ItemsTest, SharedImageIsConvertedOncePerDocument) {
    TSingleLayout layout;
    auto first = SolidJpeg(1600, 1200, kRed);
    auto second = SolidJpeg(1200, 1600, QColor(20, 40, 200));
    // SetGraphic gets a bare pointer and the test keeps its own picture, which it needs below to
    // compare the bytes.
    layout.Item.Picture()->SetGraphic(first.get());
    layout.Report.BeginDocument();
    layout.Report.PrintPage(&layout.Page);
    std::vector<TPdfStream*> images = Images(*layout.Report.Doc());
    ASSERT_EQ(images.size(), 1u);
    // The JPEG goes into the document byte for byte, without being decoded and encoded again.
    EXPECT_EQ(images[0]->StreamData()->Text(), JpegBytes(*first));
    layout.Item.Picture()->SetGraphic(second.get());
    layout.Report.PrintPage(&layout.Page);

    // The second page draws the first picture again (written out with the first page by
    // then), in its own proportions.
    EXPECT_EQ(Images(*layout.Report.Doc()).size(), 1u);
    // The second picture, 1200 x 1600, would have given 640 x 853. The matrix still shows 640 x
    // 480 because size and image both come from the one stored under the item's name.
    EXPECT_EQ(PageContent(layout.Report),
              "/F0 10 Tf\nq\n640 0 0 480 77 326 cm\n/PRJpegImage1 Do\nQ\n");

    // A new document has no image under that name yet, so the item's present picture is converted
    // this time. The stream pointers taken from the former document are replaced before they are
    // read again.
    layout.Report.BeginDocument();
    layout.Report.PrintPage(&layout.Page);
    images = Images(*layout.Report.Doc());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->StreamData()->Text(), JpegBytes(*second));
}

// Both picture items, with their choice of a free image name in the open.
template <class TItem> class TNamingItem : public TItem {
public:
    // The base class depends on the template parameter, so the compiler finds the inherited method
    // only through this->.
    std::string Free(TPdfDoc* doc) const { return this->FreeImageName(doc); }
};

std::unique_ptr<TPdfImage> TinyImage(TPdfDoc& doc) {
    // The image has no data, just the two names that mark it as an image, which keeps tens of
    // thousands of them cheap.
    auto image = std::make_unique<TPdfImage>(doc.ObjectMgr());
    image->StreamDict()->SetEntry("Type", std::make_unique<TPdfName>("XObject"));
    image->StreamDict()->SetEntry("Subtype", std::make_unique<TPdfName>("Image"));
    return image;
}

// A document with as many images as there are random numbers (a very long export) goes on
// with the numbers above them, rather than failing for want of a name.
TEST(ImageNames, GoOnPastTheRandomNumbers) {
    TPdfDoc doc;
    doc.StartDocument();
    // Takes the numbers 0 to 65534 behind the item's name, which are all the values Random(65535)
    // can give. The item's name ends in a digit itself, so the first free one reads PRJpegImage1
    // followed by 65535.
    for (int i = 0; i < 65535; ++i)
        doc.AddImage("PRJpegImage1" + std::to_string(i), TinyImage(doc));
    TNamingItem<TPRJpegImage> jpeg;
    jpeg.SetName("PRJpegImage1");
    TNamingItem<TPRImage> bitmap;
    bitmap.SetName("PRJpegImage1");
    EXPECT_EQ(jpeg.Free(&doc), "PRJpegImage165535");
    // Asking for a free name does not reserve it, so the second item gets the same answer until
    // AddImage takes the name.
    EXPECT_EQ(bitmap.Free(&doc), "PRJpegImage165535");
    doc.AddImage("PRJpegImage165535", TinyImage(doc));
    EXPECT_EQ(jpeg.Free(&doc), "PRJpegImage165536");
    // Another item's names do not stand in the way.
    doc.AddImage("PRJpegImage165536", TinyImage(doc));
    TNamingItem<TPRJpegImage> other;
    other.SetName("PRJpegImage2");
    // By now 65537 images have been added, and that is the number given out, although no name
    // starting with PRJpegImage2 is taken.
    EXPECT_EQ(other.Free(&doc), "PRJpegImage265537");
    EXPECT_EQ(jpeg.Free(&doc), "PRJpegImage165537");
}

TEST_F(ItemsTest, PerPageImagesGetFreshNumberedNames) {
    TPReport report;
    report.SetUseOutlines(true);
    TPRPage page;
    page.SetBounds(0, 0, 794, 1123);
    page.SetMarginBottom(20);
    TPRGridPanel grid;
    grid.SetParent(&page);
    grid.SetAlign(alClient);
    TPRJpegImage item;
    item.SetName("PRJpegImage1");
    item.SetParent(&grid);
    item.SetBounds(44, 44, 640, 960);
    // With sharing off, each printed page converts the item's current picture again and stores it
    // under the item's name followed by a number.
    item.SetSharedImage(false);

    fs::path pdf = FDir / "batch.pdf";
    report.SetFileName(pdf.string());
    report.BeginDocument();
    std::set<std::string> names;
    const QColor colours[] = {kRed, QColor(20, 160, 40), QColor(20, 40, 200)};
    for (const QColor& colour : colours) {
        item.Picture()->AdoptGraphic(SolidJpeg(1600, 1200, colour));
        report.PrintPage(&page);
        // The head ends with the item's name, so whatever stands between head and tail is the
        // number that was chosen.
        const std::string head = "/F0 10 Tf\nq\n640 0 0 480 77 326 cm\n/PRJpegImage1";
        const std::string tail = " Do\nQ\n";
        std::string content = PageContent(report);
        ASSERT_EQ(content.rfind(head, 0), 0u) << content;
        // Guards the unsigned subtractions below: with shorter content they would wrap round to
        // huge positions.
        ASSERT_GT(content.size(), head.size() + tail.size());
        ASSERT_EQ(content.substr(content.size() - tail.size()), tail) << content;
        std::string number =
            content.substr(head.size(), content.size() - head.size() - tail.size());
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
        // A leading zero is refused because the number must be in its plain decimal form; a single
        // 0 is a valid draw.
        EXPECT_TRUE(number == "0" || number[0] != '0') << number;
        EXPECT_LE(std::stoi(number), 65534);
        names.insert("PRJpegImage1" + number);
    }
    // Three different names and three stored images: no page has reused the image of an earlier
    // one.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(Images(*report.Doc()).size(), 3u);
    report.EndDocument();
    ASSERT_TRUE(PassesReaders(pdf, 3));
    // Pages count from 1 and the colours from 0. Each page must show its own colour, not that of
    // the last picture the item held.
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, p), {77, 317, 717, 797}, colours[p - 1]));
    EXPECT_NE(ReadWholeFile(pdf).find("<<\r\n/Type /Outlines\r\n/Count 0\r\n>>"),
              std::string::npos);
}

TEST_F(ItemsTest, TakenNamesAreSkippedByEachItemKindsRule) {
    TSingleLayout layout;
    layout.Item.SetSharedImage(false);
    layout.Item.Picture()->AdoptGraphic(SolidJpeg(30, 20, kRed));
    // Declared after the layout, so it is destroyed before the panel it has as its parent.
    TPRImage bitmapItem;
    bitmapItem.SetName("PRImage1");
    bitmapItem.SetParent(&layout.Panel);
    bitmapItem.SetSharedImage(false);
    bitmapItem.Picture()->AdoptGraphic(std::make_unique<TBitmap>(4, 4));

    // A rehearsal of the draws that printing will make, in the same order and with the same
    // bounds: two for the JPEG item, whose first number will be taken, then one for the bitmap
    // item. The seed must give two different JPEG numbers, or the second attempt would meet a
    // taken name as well.
    RandSeed(7);
    int jpegFirst = Random(65535);
    int jpegSecond = Random(65535);
    int bitmapStart = Random(65534);
    layout.Report.BeginDocument();
    TPdfDoc& doc = *layout.Report.Doc();
    TBitmap filler(1, 1);
    // A JPEG item draws a new number per attempt; a bitmap item counts on from one draw.
    for (const std::string& name :
         {"PRJpegImage1" + std::to_string(jpegFirst), "PRImage1" + std::to_string(bitmapStart),
          "PRImage1" + std::to_string(bitmapStart + 1)})
        doc.AddImage(name, ConvertPicture(filler, "Pdf-Bitmap"));
    // Seeding again after the names are taken makes printing repeat the rehearsed numbers. Any
    // draw added between here and the items, or a change in their order, would shift them.
    RandSeed(7);
    layout.Report.PrintPage(&layout.Page);
    std::string content = PageContent(layout.Report);
    EXPECT_NE(content.find("/PRJpegImage1" + std::to_string(jpegSecond) + " Do"), std::string::npos)
        << content;
    // The start number and the one after it are taken, so counting on ends at the start plus 2.
    EXPECT_NE(content.find("/PRImage1" + std::to_string(bitmapStart + 2) + " Do"),
              std::string::npos)
        << content;
}

TEST_F(ItemsTest, BitmapItemStretchesOverTheWholeItem) {
    TSingleLayout layout;
    TPRImage item;
    item.SetName("PRImage1");
    item.SetParent(&layout.Panel);
    item.SetBounds(44, 44, 640, 960);
    auto bitmap = std::make_unique<TBitmap>(20, 10);
    bitmap->Image().fill(kRed);
    item.Picture()->AdoptGraphic(std::move(bitmap));
    // Empties the layout's own JPEG item, so that the bitmap is the one picture in the content.
    layout.Item.Picture()->Clear();
    fs::path pdf = FDir / "bitmap.pdf";
    layout.Report.SetFileName(pdf.string());
    layout.Report.BeginDocument();
    layout.Report.PrintPage(&layout.Page);
    // The 20 x 10 bitmap fills all of 640 x 960, without regard to its proportions. A JPEG item
    // would have kept a picture this small at its own size and centred it.
    EXPECT_EQ(PageContent(layout.Report), "/F0 10 Tf\nq\n640 0 0 960 77 86 cm\n/PRImage1 Do\nQ\n");
    std::vector<TPdfStream*> images = Images(*layout.Report.Doc());
    ASSERT_EQ(images.size(), 1u);
    // Three bytes for each pixel, not compressed: 600 in all.
    EXPECT_EQ(images[0]->StreamData()->Size(), 20 * 10 * 3);
    layout.Report.EndDocument();
    ASSERT_TRUE(PassesReaders(pdf, 1));
    EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, 1), {77, 77, 717, 1037}, kRed));
}

TEST_F(ItemsTest, UnstretchedPictureKeepsItsSizeClippedToTheItem) {
    struct TCase {
        int Width, Height;
        std::string Content;
        TRect OnPage;
    };
    // The re, W and n operators set the item's area as the clip before the picture is placed at
    // its own size in the top left corner. The bottom edge is 1123 - 77 - height: 846 for 200, and
    // -154 for 1200, which reaches below the sheet. The clip cuts that second picture down to the
    // item, so the whole item shows red.
    const TCase cases[] = {
        {300,
         200,
         "q\n77 86 640 960 re\nW\nn\n300 0 0 200 77 846 cm\n/PRJpegImage1 Do\nQ\n",
         {77, 77, 377, 277}},
        {1600,
         1200,
         "q\n77 86 640 960 re\nW\nn\n1600 0 0 1200 77 -154 cm\n/PRJpegImage1 Do\nQ\n",
         {77, 77, 717, 1037}},
    };
    for (const TCase& c : cases) {
        TSingleLayout layout;
        layout.Item.SetStretch(false);
        layout.Item.Picture()->AdoptGraphic(SolidJpeg(c.Width, c.Height, kRed));
        fs::path pdf = FDir / "unstretched.pdf";
        layout.Report.SetFileName(pdf.string());
        layout.Report.BeginDocument();
        layout.Report.PrintPage(&layout.Page);
        EXPECT_EQ(PageContent(layout.Report), "/F0 10 Tf\n" + c.Content);
        layout.Report.EndDocument();
        ASSERT_TRUE(PassesReaders(pdf, 1));
        EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, 1), c.OnPage, kRed)) << c.Width;
    }
}

// A file of four coloured quarters stored 96 x 64, kept as it is: shown as its EXIF
// orientation and the quarter turns say.
std::unique_ptr<TJPEGImage> KeptQuarters(int orientation, int quarterTurns) {
    QImage stored(96, 64, QImage::Format_RGB32);
    QPainter painter(&stored);
    painter.fillRect(0, 0, 48, 32, QColor(220, 30, 30));
    painter.fillRect(48, 0, 48, 32, QColor(30, 200, 30));
    painter.fillRect(0, 32, 48, 32, QColor(30, 30, 220));
    painter.fillRect(48, 32, 48, 32, QColor(230, 220, 40));
    // The painter must let go of the image before it is encoded.
    painter.end();
    auto jpeg = std::make_unique<TJPEGImage>();
    // The orientation goes into the finished JPEG bytes, so the stored pixels stay 96 x 64 and
    // just the EXIF entry says how to turn them.
    jpeg->LoadFromBytes(WithExifBlock(EncodeJpeg(stored, 95, false), orientation));
    jpeg->KeepDataAsIs(quarterTurns);
    return jpeg;
}

// Whether the middle of each quarter of rect on the page shows the colour the upright
// picture has there.
::testing::AssertionResult ShowsUpright(const QImage& page, const TRect& rect,
                                        const QImage& upright) {
    // One and three quarters of the way along each side are the middles of the quarters, well away
    // from the edges where JPEG and rendering blend the colours.
    for (int qy : {1, 3})
        for (int qx : {1, 3}) {
            const QColor shown = page.pixelColor(rect.Left + rect.Width() * qx / 4,
                                                 rect.Top + rect.Height() * qy / 4);
            const QColor wanted =
                upright.pixelColor(upright.width() * qx / 4, upright.height() * qy / 4);
            // The limit of 24 per channel leaves room for JPEG loss. The four colours differ from
            // one another by far more in at least one channel, so swapped quarters are noticed.
            if (std::max({std::abs(shown.red() - wanted.red()),
                          std::abs(shown.green() - wanted.green()),
                          std::abs(shown.blue() - wanted.blue())}) > 24)
                return ::testing::AssertionFailure()
                       << "quarter " << qx << "," << qy << " shows " << shown.name().toStdString()
                       << " for " << wanted.name().toStdString();
        }
    return ::testing::AssertionSuccess();
}

// Kept bytes stored turned show upright whichever way the item places them: at their own
// size, and drawn again as the shared image after the item took another picture.
TEST_F(ItemsTest, KeptTurnedJpegShowsUprightUnstretchedAndWhenDrawnAgain) {
    struct TCase {
        int Orientation, QuarterTurns;
        bool Stretch;
        TRect OnPage; // 64 x 96 upright: at the item's corner, or centred in it
    };
    // Orientations 6 and 8 are the two quarter turns of EXIF; the third case has an upright
    // orientation and gets its turn from KeepDataAsIs. Centred, 64 x 96 starts at 77 + (640 - 64)
    // / 2 = 365 and 77 + (960 - 96) / 2 = 509.
    const TCase cases[] = {{6, 0, false, {77, 77, 141, 173}},
                           {8, 0, false, {77, 77, 141, 173}},
                           {1, 1, false, {77, 77, 141, 173}},
                           {6, 0, true, {365, 509, 429, 605}},
                           {8, 0, true, {365, 509, 429, 605}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Orientation << " turned " << c.QuarterTurns
                                          << (c.Stretch ? " stretched" : " unstretched"));
        TSingleLayout layout;
        layout.Item.SetStretch(c.Stretch);
        auto kept = KeptQuarters(c.Orientation, c.QuarterTurns);
        // The picture's own upright decoding is the reference for both pages. The size check after
        // it makes sure that the turn has been applied, 96 x 64 to 64 x 96.
        const QImage upright = kept->Bitmap().Image();
        ASSERT_EQ(upright.size(), QSize(64, 96));
        layout.Item.Picture()->SetGraphic(kept.get());
        fs::path pdf = FDir / "kept.pdf";
        layout.Report.SetFileName(pdf.string());
        layout.Report.BeginDocument();
        layout.Report.PrintPage(&layout.Page);
        // The new picture has another size and is plain red, so page 2 fails if it shows either
        // the new picture or the old one in the new one's place.
        layout.Item.Picture()->AdoptGraphic(SolidJpeg(300, 200, kRed));
        layout.Report.PrintPage(&layout.Page);
        layout.Report.EndDocument();
        ASSERT_TRUE(PassesReaders(pdf, 2));
        for (int page = 1; page <= 2; ++page)
            EXPECT_TRUE(ShowsUpright(RenderPage(pdf, page), c.OnPage, upright)) << "page " << page;
    }
}

TEST_F(ItemsTest, ItemsWithoutAPictureOfTheirKindPrintNothing) {
    TSingleLayout layout;
    TPRImage bitmapItem;
    bitmapItem.SetParent(&layout.Panel);
    bitmapItem.Picture()->AdoptGraphic(SolidJpeg(10, 10, kRed)); // a JPEG in a bitmap item
    layout.Item.Picture()->AdoptGraphic(std::make_unique<TBitmap>(10, 10)); // and the reverse
    TPRJpegImage empty;
    empty.SetParent(&layout.Panel);
    // The right kind of graphic, but with no image loaded into it.
    empty.Picture()->AdoptGraphic(std::make_unique<TJPEGImage>());
    TPRJpegImage hidden;
    hidden.SetName("hidden");
    hidden.SetParent(&layout.Panel);
    hidden.SetPrintable(false);
    hidden.Picture()->AdoptGraphic(SolidJpeg(10, 10, kRed));
    // The last item is an ordinary one and shows that the skipped items before it do not stop the
    // rest of the panel from printing.
    TPRJpegImage sibling;
    sibling.SetName("sibling");
    sibling.SetParent(&layout.Panel);
    sibling.Picture()->AdoptGraphic(SolidJpeg(10, 10, kRed));

    layout.Report.BeginDocument();
    layout.Report.PrintPage(&layout.Page);
    EXPECT_EQ(PageContent(layout.Report), "/F0 10 Tf\nq\n10 0 0 10 78 1070 cm\n/sibling Do\nQ\n");
    // The skipped items leave no unused image behind in the document either.
    EXPECT_EQ(Images(*layout.Report.Doc()).size(), 1u);
}

TEST_F(ItemsTest, PictureSettersTakeOnlyTheirKind) {
    TPicture jpeg;
    jpeg.AdoptGraphic(SolidJpeg(10, 10, kRed));
    TPicture bitmap;
    bitmap.AdoptGraphic(std::make_unique<TBitmap>(3, 3));

    TPRImage bitmapItem;
    bitmapItem.SetPicture(&bitmap);
    EXPECT_TRUE(FailsWith<Exception>([&] { bitmapItem.SetPicture(&jpeg); },
                                     "only bitmap image is allowed."));
    // The refused picture has not replaced the former one, which is still 3 wide.
    EXPECT_EQ(bitmapItem.Picture()->Width(), 3);
    EXPECT_NE(bitmapItem.Picture()->Graphic(), bitmap.Graphic()); // a copy

    TPRJpegImage jpegItem;
    jpegItem.SetPicture(&jpeg);
    EXPECT_TRUE(FailsWith<Exception>([&] { jpegItem.SetPicture(&bitmap); },
                                     "Seules les images jpeg sont autorisées !     "));
    EXPECT_EQ(jpegItem.Picture()->Width(), 10);
    TPicture empty;
    // An empty picture has no kind to object to, so the setter accepts it and clears the item. A
    // null pointer does the same for the bitmap item below.
    jpegItem.SetPicture(&empty);
    EXPECT_TRUE(jpegItem.Picture()->Empty());
    bitmapItem.SetPicture(nullptr);
    EXPECT_TRUE(bitmapItem.Picture()->Empty());
}

TEST_F(ItemsTest, FailedConversionLeavesTheSharedNameFree) {
    TSingleLayout layout;
    layout.Item.Picture()->AdoptGraphic(SolidJpeg(10, 10, kRed));
    layout.Report.BeginDocument();
    // The creators are registered for the whole program, not for one document, so they must be
    // back before the second PrintPage and for the tests that come after.
    UnregisterImageCreator("Pdf-Jpeg");
    EXPECT_TRUE(FailsWith<Exception>([&] { layout.Report.PrintPage(&layout.Page); },
                                     "AddImage --InvalidImageClassName:Pdf-Jpeg"));
    RegisterStandardImageCreators();
    // If the name were taken by the failed attempt, the next PrintPage would find it and draw an
    // image that does not exist instead of converting the picture.
    EXPECT_EQ(layout.Report.Doc()->FindXObject("PRJpegImage1"), nullptr);
    layout.Report.PrintPage(&layout.Page);
    EXPECT_NE(layout.Report.Doc()->FindXObject("PRJpegImage1"), nullptr);
}

TEST_F(ItemsTest, CmykJpegShowsItsColoursInReaders) {
    fs::path sample = fs::path(LUMIVEL_SAMPLES_DIR) / "jpg/valid/pil_sample_cmyk.jpg";
    NEED_SAMPLES(sample);
    // The formats must be registered before LoadFromFile, which has to recognise the file as a
    // JPEG.
    RegisterStandardPictureFormats();
    TSingleLayout layout;
    layout.Item.Picture()->LoadFromFile(sample.string());
    auto* jpeg = dynamic_cast<TJPEGImage*>(layout.Item.Picture()->Graphic());
    ASSERT_NE(jpeg, nullptr);
    fs::path pdf = FDir / "cmyk.pdf";
    layout.Report.SetFileName(pdf.string());
    layout.Report.BeginDocument();
    layout.Report.PrintPage(&layout.Page);
    TPdfStream* image = layout.Report.Doc()->FindXObject("PRJpegImage1");
    EXPECT_EQ(image->StreamDict()->LookupName("ColorSpace")->Value(), "DeviceCMYK");
    layout.Report.EndDocument();
    ASSERT_TRUE(PassesReaders(pdf, 1));

    // The rendered page and our own decoding agree on the picture's average colour.
    QImage page = RenderPage(pdf, 1);
    // The fitted area counts from the item's corner, hence the 77 added below. Two pixels are left
    // off on each side, because the edge of the picture may be blended with the white page.
    TRect fit = FitPictureRect(jpeg->Width(), jpeg->Height(), 640, 960);
    QImage shown = page.copy(77 + fit.Left + 2, 77 + fit.Top + 2, fit.Width() - 4, fit.Height() - 4)
                       .scaled(8, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Both images are reduced to 8 x 8 in the same way, so that small shifts and JPEG noise
    // average out and broad colour areas are compared.
    QImage decoded = jpeg->Bitmap()
                         .Image()
                         .convertToFormat(QImage::Format_RGB32)
                         .scaled(8, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Keeps the largest difference of any channel in any of the 64 cells, so one wrong area is
    // enough to fail the test.
    int worst = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            QRgb a = shown.pixel(x, y), b = decoded.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    // Readers convert CMYK in their own ways; samples read without the inversion would be
    // about 150 off.
    EXPECT_LE(worst, 64);
}

} // namespace
