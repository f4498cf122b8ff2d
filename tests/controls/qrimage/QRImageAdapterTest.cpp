// SPDX-License-Identifier: GPL-2.0-or-later
// The printable picture item: its fit, its screen rectangle and what it prints, on a
// 96 pixels-per-inch screen and a 600 dots-per-inch printer.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include <QImage>
#include <QPainter>

#include "controls/QRImageAdapter.h"
#include "core/Exception.h"
#include "printing/QRPrinter.h"
#include "printing/QuickRep.h"

// Checks the item's geometry mainly by watching drawings rather than comparing pixels. Recording
// graphics write the rectangle, clip and palette of a drawing into a log that they share with the
// fixture, so copies of a graphic still report to the test. The fixture puts one item on a report,
// and PrintAt lends that report a printer on an image for a single PrintItem call. With 96 screen
// pixels per inch, the item's 640 x 960 pixels at (77, 79) become the area from (481, 494) to
// (4481, 6494) at 600 dpi, the basis of the expected values for that printer.
std::ostream& operator<<(std::ostream& out, const TRect& r) {
    return out << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

// What a drawing of the test graphic saw: the rectangle, the clipping, the palette
// selected into the printer at that moment.
struct TDrawLog {
    std::vector<TRect> Rects;
    std::vector<QRect> Clips; // null when the canvas was not clipped
    std::vector<std::vector<QRgb>> Palettes;
    const TQRPrinter* Printer = nullptr;
    bool Fail = false;
};

void Record(TDrawLog& log, QPainter& painter, const QRect& rect) {
    // Right and bottom are computed as left + width and top + height because QRect::right() and
    // bottom() give the last pixel inside, one less than the exclusive edges a TRect holds here.
    log.Rects.push_back(
        {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()});
    log.Clips.push_back(painter.hasClipping() ? painter.clipBoundingRect().toRect() : QRect());
    log.Palettes.push_back(log.Printer ? log.Printer->Palette() : std::vector<QRgb>{});
    // Thrown after the three entries are stored, so a failing drawing can still be examined in the
    // log.
    if (log.Fail) throw Exception("drawing failed");
}

// A graphic of a given size that records where it is drawn.
class TRecordingGraphic : public TGraphic {
public:
    TRecordingGraphic(int w, int h, std::shared_ptr<TDrawLog> log) : FW(w), FH(h), FLog(log) {}
    int Width() const override { return FW; }
    int Height() const override { return FH; }
    void StretchDraw(QPainter& painter, const QRect& rect) const override {
        Record(*FLog, painter, rect);
    }
    // The copy constructor copies the shared pointer, so a clone writes into the same log as its
    // original.
    std::unique_ptr<TGraphic> Clone() const override {
        return std::make_unique<TRecordingGraphic>(*this);
    }
    QString FormatName() const override { return QStringLiteral("Test"); }

private:
    int FW, FH;
    std::shared_ptr<TDrawLog> FLog;
};

// An 8-bit bitmap with a palette that records where it is drawn.
class TRecordingBitmap : public TBitmap {
public:
    TRecordingBitmap(const QImage& image, std::shared_ptr<TDrawLog> log)
        : TBitmap(image), FLog(log) {}
    void StretchDraw(QPainter& painter, const QRect& rect) const override {
        Record(*FLog, painter, rect);
    }
    std::unique_ptr<TGraphic> Clone() const override {
        return std::make_unique<TRecordingBitmap>(*this);
    }

private:
    std::shared_ptr<TDrawLog> FLog;
};

// The print report's item: 640 x 960 pixels at (77, 79) on an A4 report form.
class QRImageAdapterTest : public ::testing::Test {
protected:
    // The resolution is fixed at 96 so that the conversions to report units do not depend on the
    // machine's screen. It is set through a static function and outlives the fixture, which is why
    // TearDown sets it to 0.
    void SetUp() override {
        TQRImageAdapter::SetScreenPixelsPerInch(96);
        FItem = new TQRImageAdapter(&FReport);
        FItem->SetParent(&FReport);
        FItem->SetBounds(77, 79, 640, 960);
    }
    void TearDown() override { TQRImageAdapter::SetScreenPixelsPerInch(0); }

    // The picture is local and gone when this returns, so the item has to draw from a graphic of
    // its own; that one still reaches FLog through the shared pointer.
    void SetRecordingPicture(int w, int h) {
        TPicture picture;
        picture.AdoptGraphic(std::make_unique<TRecordingGraphic>(w, h, FLog));
        FItem->SetPicture(&picture);
    }
    // Prints the item on a canvas of the given resolution and size.
    QImage PrintAt(double dpi, QSize canvasSize, QColor background = Qt::black) {
        QImage canvas(canvasSize, QImage::Format_RGB32);
        canvas.fill(background);
        QPainter painter(&canvas);
        TQRPrinter printer(painter, dpi, dpi);
        FLog->Printer = &printer;
        // The printer lives only as long as this call while the report keeps its address, so the
        // report is set back to null on the normal way out and on the way of an exception.
        FReport.SetQRPrinter(&printer);
        try {
            FItem->PrintItem(0, 0);
        } catch (...) {
            FReport.SetQRPrinter(nullptr);
            throw;
        }
        FReport.SetQRPrinter(nullptr);
        FLog->Printer = nullptr;
        return canvas;
    }

    TQuickRep FReport;
    TQRImageAdapter* FItem = nullptr;
    std::shared_ptr<TDrawLog> FLog = std::make_shared<TDrawLog>();
};

// Positions have the page offset subtracted, sizes do not: with the offset (25, 10), XPos gives
// 481 - 25 while XSize gives the full 4000. The different resolutions, 600 across and 300 down,
// show up a mixed-up axis.
TEST(QRPrinter, ConvertsReportUnitsToDevicePixels) {
    QImage canvas(1, 1, QImage::Format_RGB32);
    QPainter painter(&canvas);
    TQRPrinter printer(painter, 600, 300, QPoint(25, 10));
    // A report unit is a tenth of a millimetre, 254 to the inch, so at 600 dpi one unit is about
    // 2.36 device pixels.
    EXPECT_DOUBLE_EQ(600 / 254.0, printer.XFactor());
    EXPECT_DOUBLE_EQ(300 / 254.0, printer.YFactor());
    // 203.73 units (77 form pixels) are 481.25 device pixels: 481, less the page offset.
    EXPECT_EQ(481 - 25, printer.XPos(77 * 254 / 96.0));
    EXPECT_EQ(247 - 10, printer.YPos(209.02083333333334)); // 246.875
    EXPECT_EQ(4000, printer.XSize(1693.3333333333333));
    EXPECT_EQ(3000, printer.YSize(2540.0));
    EXPECT_EQ(2, printer.XSize(0.635)); // 1.5 device pixels: the even neighbour
    EXPECT_EQ(2, printer.XSize(1.058)); // 2.5 device pixels: the even neighbour
}

TEST_F(QRImageAdapterTest, StartsAsTheItemMadeByHand) {
    TQRImageAdapter item;
    EXPECT_EQ(105, item.Width());
    EXPECT_EQ(105, item.Height());
    EXPECT_TRUE(item.Center());
    EXPECT_TRUE(item.Stretch());
    EXPECT_FALSE(item.AutoSize());
    EXPECT_TRUE(item.Picture().Empty());
    EXPECT_EQ(QColor(Qt::white), item.Color());
    EXPECT_FALSE(item.Frame().AnyLine());
}

// Units are pixels * 254 / 96, so 640 pixels give 1693.33. Writing through Size() goes the other
// way and changes the item itself: 1000 * 96 / 254 = 377.95, rounded to 378.
TEST_F(QRImageAdapterTest, SizeInReportUnits) {
    EXPECT_DOUBLE_EQ(203.72916666666666, FItem->Size().Left());
    EXPECT_DOUBLE_EQ(209.02083333333334, FItem->Size().Top());
    EXPECT_DOUBLE_EQ(1693.3333333333333, FItem->Size().Width());
    EXPECT_DOUBLE_EQ(2540.0, FItem->Size().Height());
    FItem->Size().SetWidth(1000.0); // 377.95 pixels
    EXPECT_EQ(378, FItem->Width());
}

struct TFitCase {
    TRect D;
    int PictureWidth, PictureHeight;
    TRect Expected;
};

// The area is 4000 x 6000. For 768 x 1024 the full width gives a height of 4000 * 1024 / 768 =
// 5333; the 667 spare rows are halved to 333 above, so the top is 494 + 333 = 827 and the odd row
// stays below.
TEST(QRImageAdapterFit, FitProportionalCentresInTheRectangle) {
    const TRect d{481, 494, 4481, 6494};
    const TFitCase cases[] = {
        {d, 1024, 768, {481, 1994, 4481, 4994}}, // wider: full width, 1500 below the top
        {d, 768, 1024, {481, 827, 4481, 6160}},  // relatively wider than 2 : 3: 5333 high
        {d, 640, 960, {481, 494, 4481, 6494}},   // same ratio: the whole area
        {d, 300, 1000, {1581, 494, 3381, 6494}}, // taller: full height, 1800 wide
        {d, 0, 50, d},                           // no picture: the rectangle itself
    };
    for (const TFitCase& c : cases) {
        TPicture picture;
        // A width of 0 leaves the picture without a graphic; the height of that case is not used.
        if (c.PictureWidth > 0) {
            TBitmap bitmap(QImage(c.PictureWidth, c.PictureHeight, QImage::Format_BGR888));
            // The bitmap ends with this block, before the fit is computed, so the picture must
            // hold a copy and not this address.
            picture.SetGraphic(&bitmap);
        }
        EXPECT_EQ(c.Expected, TQRImageAdapter::FitProportional(c.D, picture))
            << c.PictureWidth << " x " << c.PictureHeight;
    }
}

// Rectangles are relative to the item's own corner, not to the form. The 700 x 2000 picture ends
// up 960 high and 700 * 960 / 2000 = 336 wide, which leaves (640 - 336) / 2 = 152 on the left.
// Without a picture the result is the whole item.
TEST_F(QRImageAdapterTest, PreviewRectShrinksAndCentresOnScreen) {
    const struct {
        int W, H;
        bool Center;
        TRect Expected;
    } cases[] = {
        {1280, 960, true, {0, 240, 640, 720}}, // 640 x 480, 240 down
        {1280, 960, false, {0, 0, 640, 480}},
        {100, 100, true, {270, 430, 370, 530}}, // never enlarged
        {700, 2000, true, {152, 0, 488, 960}},  // 336 x 960 after both steps
    };
    for (const auto& c : cases) {
        SetRecordingPicture(c.W, c.H);
        FItem->SetCenter(c.Center);
        EXPECT_EQ(c.Expected, FItem->PreviewRect()) << c.W << " x " << c.H;
    }
    FItem->SetPicture(nullptr);
    EXPECT_EQ((TRect{0, 0, 640, 960}), FItem->PreviewRect());
}

TEST_F(QRImageAdapterTest, ScreenPaintingDrawsIntoThePreviewRectangle) {
    SetRecordingPicture(1280, 960);
    QImage screen(640, 960, QImage::Format_RGB32);
    {
        QPainter painter(&screen);
        FItem->Paint(painter);
        // Without Stretch the 1280 x 960 picture is not shrunk, and centring it gives a negative
        // left edge: (640 - 1280) / 2 = -320. The height equals the item's, so the top stays 0.
        FItem->SetStretch(false);
        FItem->Paint(painter); // centred at natural size
        FItem->SetCenter(false);
        FItem->Paint(painter);
    }
    ASSERT_EQ(3u, FLog->Rects.size());
    EXPECT_EQ((TRect{0, 240, 640, 720}), FLog->Rects[0]);
    EXPECT_EQ((TRect{-320, 0, 960, 960}), FLog->Rects[1]);
    EXPECT_EQ((TRect{0, 0, 1280, 960}), FLog->Rects[2]);
}

TEST_F(QRImageAdapterTest, PrintsLargerPicturesFittedIntoTheArea) {
    const struct {
        int W, H;
        TRect Expected;
    } cases[] = {
        {1024, 768, {481, 1994, 4481, 4994}}, // 4000 x 3000, 1500 below the area's top
        {768, 1024, {481, 827, 4481, 6160}},  // 4000 x 5333, 333 below
    };
    for (const auto& c : cases) {
        // The log is shared by the cases, so it is emptied for entry 0 to belong to the current
        // one.
        FLog->Rects.clear();
        FLog->Clips.clear();
        SetRecordingPicture(c.W, c.H);
        // An 8 x 8 canvas is enough although the area begins at (481, 494): the graphic logs the
        // rectangle it is given and paints nothing.
        PrintAt(600, QSize(8, 8));
        ASSERT_EQ(1u, FLog->Rects.size());
        EXPECT_EQ(c.Expected, FLog->Rects[0]) << c.W << " x " << c.H;
        EXPECT_TRUE(FLog->Clips[0].isNull()) << "a fitted picture is not clipped";
    }
}

TEST_F(QRImageAdapterTest, PrintsSmallerPicturesAtNaturalSizeClippedToTheArea) {
    // One screen pixel is 600 / 96 = 6.25 device pixels, so 320 x 240 print as 2000 x 1500. The
    // margins are (4000 - 2000) / 2 = 1000 and (6000 - 1500) / 2 = 2250.
    SetRecordingPicture(320, 240);
    PrintAt(600, QSize(5000, 7000));
    ASSERT_EQ(1u, FLog->Rects.size());
    // 2000 x 1500 (320 / 96 inch wide), shifted by (1000, 2250) into the area.
    EXPECT_EQ((TRect{1481, 2744, 3481, 4244}), FLog->Rects[0]);
    EXPECT_EQ(QRect(481, 494, 4000, 6000), FLog->Clips[0]);

    // Without Center it starts at the area's corner; without Stretch a larger picture
    // keeps its natural size and is cut at the area's edges.
    FLog->Rects.clear();
    FItem->SetCenter(false);
    FItem->SetStretch(false);
    SetRecordingPicture(1024, 768);
    PrintAt(600, QSize(5000, 7000));
    EXPECT_EQ((TRect{481, 494, 481 + 6400, 494 + 4800}), FLog->Rects.at(0));
    EXPECT_EQ(QRect(481, 494, 4000, 6000), FLog->Clips.at(0));
}

TEST_F(QRImageAdapterTest, EmptyPicturePrintsTheAreaWhite) {
    // At 60 dpi the area is (48, 49) to (448, 649).
    const QImage printed = PrintAt(60, QSize(500, 700));
    EXPECT_EQ(qRgb(255, 255, 255), printed.pixel(48, 49));
    EXPECT_EQ(qRgb(255, 255, 255), printed.pixel(447, 648));
    EXPECT_EQ(qRgb(255, 255, 255), printed.pixel(250, 350));
    // One pixel beyond each edge is still black: column 47, row 48, column 448 and row 649. The
    // right and bottom edges are therefore exclusive.
    EXPECT_EQ(qRgb(0, 0, 0), printed.pixel(47, 49));
    EXPECT_EQ(qRgb(0, 0, 0), printed.pixel(48, 48));
    EXPECT_EQ(qRgb(0, 0, 0), printed.pixel(448, 648));
    EXPECT_EQ(qRgb(0, 0, 0), printed.pixel(447, 649));
}

TEST_F(QRImageAdapterTest, PaletteIsSelectedWhileDrawingAndRestoredAfterAFailure) {
    QImage indexed(2000, 2000, QImage::Format_Indexed8);
    const QList<QRgb> colours{qRgb(10, 20, 30), qRgb(200, 100, 50)};
    indexed.setColorTable(colours);
    TPicture picture;
    picture.AdoptGraphic(std::make_unique<TRecordingBitmap>(indexed, FLog));
    FItem->SetPicture(&picture);
    EXPECT_EQ(std::vector<QRgb>(colours.begin(), colours.end()), FItem->GetPalette());

    FLog->Fail = true;
    QImage canvas(8, 8, QImage::Format_RGB32);
    QPainter painter(&canvas);
    // The printer is made here and not by PrintAt, because it has to outlive the exception for its
    // palette to be read afterwards.
    TQRPrinter printer(painter, 600, 600);
    // A palette that differs from the picture's, so that the one selected during the drawing and
    // the one restored after it can be told apart.
    const std::vector<QRgb> before{qRgb(1, 2, 3)};
    printer.SelectPalette(before);
    FLog->Printer = &printer;
    FReport.SetQRPrinter(&printer);
    EXPECT_THROW(FItem->PrintItem(0, 0), Exception);
    FReport.SetQRPrinter(nullptr);
    ASSERT_EQ(1u, FLog->Palettes.size());
    EXPECT_EQ(FItem->GetPalette(), FLog->Palettes[0]);
    EXPECT_EQ(before, printer.Palette());
    EXPECT_EQ(2000, FItem->Picture().Width()) << "the item keeps its picture";
}

TEST_F(QRImageAdapterTest, PictureChangesSetSizeAndOpacity) {
    TPicture large;
    TBitmap bitmap(QImage(700, 1000, QImage::Format_BGR888));
    // The item is 640 x 960, so 700 x 1000 covers it. The later 100 x 1000 bitmap is high enough
    // but fails on the width, and the recording graphic of 700 x 1000 fails only by its kind.
    large.SetGraphic(&bitmap);
    FItem->SetPicture(&large);
    EXPECT_TRUE(FItem->Opaque()) << "a bitmap covering the item";
    SetRecordingPicture(700, 1000);
    EXPECT_FALSE(FItem->Opaque()) << "not a bitmap";
    TBitmap small(QImage(100, 1000, QImage::Format_BGR888));
    large.SetGraphic(&small);
    FItem->SetPicture(&large);
    EXPECT_FALSE(FItem->Opaque()) << "narrower than the item";

    int repaints = 0;
    FReport.OnInvalidate = [&] { ++repaints; };
    FItem->SetAutoSize(true);
    EXPECT_EQ(100, FItem->Width());
    EXPECT_EQ(1000, FItem->Height());
    EXPECT_EQ(77, FItem->Left());
    EXPECT_GT(repaints, 0);
    // The counter starts again so that it shows the effect of SetCenter alone. Center is on from
    // the start, so the call writes the value already there and must not ask for a repaint.
    repaints = 0;
    FItem->SetCenter(true); // unchanged: nothing happens
    EXPECT_EQ(0, repaints);
}

} // namespace
