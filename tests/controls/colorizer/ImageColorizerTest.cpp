// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>

#include <QDir>
#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>

#include "Samples.h"
#include "TestApplication.h"
#include "WholeFile.h"
#include "controls/ImageColorizer.h"
#include "graphics/JpegImage.h"
#include "graphics/PictureFormats.h"

namespace {

// Exercises the TImageColorizer widget, which derives an adjusted picture from a source picture
// and paints it fitted into its own area. A change made through PictureOriginal reaches
// PictureProcessed without a further call, and the effect setters recompute it from the source.
// The tests observe this through pixels, PaintRect, the number of OnAdjusted signals and grabs of
// the painted pane. Most of them build a TPane, whose parent is filled with this colour, so a
// pixel that still shows it was not covered by the picture.
const QColor kBackground(10, 200, 30);

std::string Sample(const std::string& relative) {
    return std::string(LUMIVEL_SAMPLES_DIR) + "/" + relative;
}

// A gradient, so that pixels differ from each other.
TBitmap Gradient(int width, int height) {
    // The loop writes three bytes per pixel, so it relies on the default format of a new bitmap
    // being 24 bits.
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            // The casts wrap modulo 256, so wide pictures repeat the ramp: column 300 stores 44.
            row[3 * x] = static_cast<std::uint8_t>(x);
            row[3 * x + 1] = static_cast<std::uint8_t>(y);
            row[3 * x + 2] = static_cast<std::uint8_t>(x + y);
        }
    }
    return bitmap;
}

// A JPEG file of the gradient, written once per size under a name of this process.
std::string JpegFile(int width, int height) {
    // The process id keeps test programs running at the same time from writing to the same file.
    const std::string path = QDir::temp()
                                 .filePath(QStringLiteral("colorizer-%1-%2x%3.jpg")
                                               .arg(QCoreApplication::applicationPid())
                                               .arg(width)
                                               .arg(height))
                                 .toStdString();
    TJPEGImage jpeg;
    jpeg.Assign(Gradient(width, height));
    WriteWholeFile(path, jpeg.Data());
    return path;
}

// An empty picture or a graphic of another type fails the test, yet the caller still gets a valid,
// empty bitmap and can run on without a null check. EXPECT is used because ASSERT cannot return
// from a function with a result. The reference points into the picture's own graphic, so it must
// not be used after that graphic is replaced.
const TBitmap& BitmapOf(const TPicture& picture) {
    const auto* bitmap = dynamic_cast<const TBitmap*>(picture.Graphic());
    EXPECT_NE(bitmap, nullptr);
    static const TBitmap none;
    return bitmap ? *bitmap : none;
}

QImage Pixels(const TPicture& picture) {
    return BitmapOf(picture).Image();
}

// A graphic that is not a bitmap: a blue square in the top-left quarter, nothing elsewhere.
class TQuarterGraphic : public TGraphic {
public:
    int Width() const override { return 40; }
    int Height() const override { return 20; }
    void StretchDraw(QPainter& painter, const QRect& rect) const override {
        // For a 40 x 20 target this fills 20 x 10 pixels and leaves the rest as the painter had
        // it, which lets a test see the colour underneath.
        painter.fillRect(QRect(rect.topLeft(), rect.size() / 2), Qt::blue);
    }
    std::unique_ptr<TGraphic> Clone() const override {
        return std::make_unique<TQuarterGraphic>(*this);
    }
    bool IsMetafile() const override { return true; }
    QString FormatName() const override { return QStringLiteral("Metafile"); }
};

// The main window's left pane: 321 x 321, centred and proportional, in a parent of a known
// colour.
struct TPane {
    // Declared first because members are built in this order, and the application must exist
    // before the Parent widget is constructed.
    QApplication& App = TestApplication();
    QWidget Parent;
    // Owned by Parent, its Qt parent, which deletes it.
    TImageColorizer* Colorizer;

    TPane() {
        RegisterStandardPictureFormats();
        // 321 plus a margin of 10 on each side.
        Parent.resize(341, 341);
        // Without this the parent would not paint its palette colour behind the pane.
        Parent.setAutoFillBackground(true);
        QPalette palette = Parent.palette();
        palette.setColor(QPalette::Window, kBackground);
        Parent.setPalette(palette);
        Colorizer = new TImageColorizer(&Parent);
        Colorizer->setGeometry(10, 10, 321, 321);
        Colorizer->SetCenter(true);
        Colorizer->SetProportional(true);
    }
    QImage Shot() {
        // Grabbing renders the parent with its child, so no window has to be shown. The rectangle
        // is the pane's geometry, so positions in the shot are the pane's own coordinates.
        return Parent.grab(QRect(10, 10, 321, 321)).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST(ImageColorizer, StartsEmptyAt105PixelsWithPaintingPropertiesOff) {
    // A widget cannot be constructed before the application object exists.
    TestApplication();
    TImageColorizer c;
    EXPECT_EQ(c.size(), QSize(105, 105));
    EXPECT_FALSE(c.Center());
    EXPECT_FALSE(c.Proportional());
    EXPECT_FALSE(c.Stretch());
    EXPECT_EQ(c.ZoomX(), 100);
    EXPECT_EQ(c.ZoomY(), 100);
    EXPECT_TRUE(c.ZoomEven());
    EXPECT_EQ(c.PictureOriginal().Graphic(), nullptr);
    EXPECT_EQ(c.PictureProcessed().Graphic(), nullptr);
    EXPECT_EQ(c.PicBrightness(), 0);
    EXPECT_EQ(c.PicColorNoise(), 0);
    EXPECT_FALSE(c.PicGrayScale());
    EXPECT_EQ(c.NoiseLayer(), nullptr);
    EXPECT_EQ(c.FilterCache(), nullptr);
}

TEST(ImageColorizer, JpegBecomesA24BitSourceShownUnchangedAtTheFittedPlace) {
    TPane pane;
    pane.Colorizer->PictureOriginal().LoadFromFile(JpegFile(1024, 768));
    const TGraphic* source = pane.Colorizer->PictureOriginal().Graphic();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsBitmap());
    EXPECT_EQ(BitmapOf(pane.Colorizer->PictureOriginal()).PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(source->Width(), 1024);
    EXPECT_EQ(source->Height(), 768);
    EXPECT_EQ(Pixels(pane.Colorizer->PictureProcessed()),
              Pixels(pane.Colorizer->PictureOriginal()));
    // The width limits the fit: 321 * 768 / 1024 = 240.75, cut to 240. Centring leaves (321 - 240)
    // / 2 = 40 above, so the picture spans rows 40 to 279; the bottom of 280 is exclusive.
    EXPECT_EQ(pane.Colorizer->PaintRect(), (TRect{0, 40, 321, 280}));

    const QImage shot = pane.Shot();
    EXPECT_EQ(shot.pixelColor(160, 20), kBackground); // above the picture
    EXPECT_NE(shot.pixelColor(160, 45), kBackground);
    EXPECT_NE(shot.pixelColor(160, 275), kBackground);
    EXPECT_EQ(shot.pixelColor(160, 300), kBackground); // below it
}

TEST(ImageColorizer, EightBitBitmapFileIsConvertedTo24BitsWithItsColours) {
    TPane pane;
    const std::string file = Sample("bmp/valid/pal8.bmp");
    NEED_SAMPLES(file);
    // Read once outside the widget to prove that the file really arrives with 8 bits; otherwise
    // the 24-bit check below would say nothing about a conversion. It also supplies the colours to
    // compare with.
    std::unique_ptr<TGraphic> asRead = ReadPictureFile(file);
    auto* read = dynamic_cast<TBitmap*>(asRead.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->PixelFormat(), TPixelFormat::pf8bit);

    pane.Colorizer->PictureOriginal().LoadFromFile(file);
    const TBitmap& source = BitmapOf(pane.Colorizer->PictureOriginal());
    EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(BitmapOf(pane.Colorizer->PictureProcessed()).PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(source.Width(), read->Width());
    // A sample of the pixels is enough here. pixel() looks palette entries up, so both sides are
    // compared as colours, not as indices.
    for (int y = 0; y < read->Height(); y += 7)
        for (int x = 0; x < read->Width(); x += 5)
            ASSERT_EQ(source.Image().pixel(x, y), read->Image().pixel(x, y)) << x << "," << y;
}

TEST(ImageColorizer, OtherGraphicsAreDrawnOntoWhiteAndReplacedByTheirBitmap) {
    TPane pane;
    pane.Colorizer->PictureOriginal().AdoptGraphic(std::make_unique<TQuarterGraphic>());
    const TBitmap& source = BitmapOf(pane.Colorizer->PictureOriginal());
    EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(source.Width(), 40);
    EXPECT_EQ(source.Image().pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(source.Image().pixelColor(30, 15), QColor(Qt::white)); // nothing drawn: white
    EXPECT_EQ(Pixels(pane.Colorizer->PictureProcessed()), source.Image());
}

TEST(ImageColorizer, ClearingTheSourceEmptiesTheAdjustedPictureAndThePane) {
    TPane pane;
    pane.Colorizer->PictureOriginal().AdoptGraphic(Gradient(200, 100).Clone());
    ASSERT_NE(pane.Shot().pixelColor(160, 160), kBackground);
    pane.Colorizer->PictureOriginal().Clear();
    EXPECT_EQ(pane.Colorizer->PictureProcessed().Graphic(), nullptr);
    const QImage shot = pane.Shot();
    // The 200 x 100 picture was centred at (60, 110) and reached to column 259 and row 209, so
    // these points are its middle and places just inside two opposite corners.
    for (QPoint p : {QPoint(160, 160), QPoint(61, 111), QPoint(258, 208)})
        EXPECT_EQ(shot.pixelColor(p), kBackground);
}

TEST(ImageColorizer, PaintingPropertiesRepaintWithoutTouchingAPixel) {
    TPane pane;
    pane.Colorizer->PictureOriginal().AdoptGraphic(Gradient(200, 100).Clone());
    QSignalSpy passes(pane.Colorizer, &TImageColorizer::OnAdjusted);
    // The key changes when image data is replaced or written to, so an equal key at the end also
    // rules out a pass that produced the same pixels again.
    const qint64 key = Pixels(pane.Colorizer->PictureProcessed()).cacheKey();
    const QImage before = pane.Shot();

    struct TCase {
        const char* Change;
        std::function<void(TImageColorizer&)> Apply;
        TRect Expected;
    };
    // The cases build on each other, each starting from the state the last one left. Stretch fills
    // the pane even while Proportional is on, so turning that off changes nothing. At zoom 50 the
    // picture is 100 x 50, as setting X also sets Y while ZoomEven is on; its left is (321 - 100)
    // / 2 = 110 and its top (321 - 50) / 2 = 135.
    const TCase cases[] = {
        {"Center off", [](TImageColorizer& c) { c.SetCenter(false); }, {0, 0, 200, 100}},
        {"Stretch on", [](TImageColorizer& c) { c.SetStretch(true); }, {0, 0, 321, 321}},
        {"Proportional off",
         [](TImageColorizer& c) { c.SetProportional(false); },
         {0, 0, 321, 321}},
        {"zoom 50",
         [](TImageColorizer& c) {
             c.SetStretch(false);
             c.SetCenter(true);
             c.SetZoomX(50);
         },
         {110, 135, 210, 185}},
    };
    for (const TCase& c : cases) {
        c.Apply(*pane.Colorizer);
        EXPECT_EQ(pane.Colorizer->PaintRect(), c.Expected) << c.Change;
    }
    EXPECT_NE(pane.Shot(), before);
    EXPECT_EQ(passes.count(), 0);
    EXPECT_EQ(Pixels(pane.Colorizer->PictureProcessed()).cacheKey(), key);
}

TEST(ImageColorizer, EveryEffectSetterRecomputesOnceWithItsValueLimited) {
    TPane pane;
    pane.Colorizer->PictureOriginal().AdoptGraphic(Gradient(64, 64).Clone());
    // Created after the picture is set, so that only passes caused by the setters are counted.
    QSignalSpy passes(pane.Colorizer, &TImageColorizer::OnAdjusted);
    TImageColorizer& c = *pane.Colorizer;
    c.SetPicBrightness(300);
    EXPECT_EQ(c.PicBrightness(), 255);
    EXPECT_EQ(Pixels(c.PictureProcessed()).pixelColor(3, 3), QColor(Qt::white));
    // At 255 the pixels were saturated to white, so getting the source back shows that each pass
    // starts from the original and not from the last result.
    c.SetPicBrightness(0);
    EXPECT_EQ(Pixels(c.PictureProcessed()), Pixels(c.PictureOriginal()));
    c.SetPicContrast(-400);
    EXPECT_EQ(c.PicContrast(), -255);
    c.SetPicSaturation(-255);
    c.SetPicGrayScale(true);
    c.SetPicInvert(true);
    c.SetPicEmboss(true);
    EXPECT_NE(c.FilterCache(), nullptr);
    // Two brightness changes, then contrast, saturation, grey scale, invert and emboss, one pass
    // each.
    EXPECT_EQ(passes.count(), 7);
}

// A slider step on a photo larger than the pane leaves the pane's copy ready, reduced from
// the rows as the pass wrote them (in bands): it shows what a copy made afresh from the
// adjusted picture shows. A picture stretched larger than it is is drawn at paint time.
TEST(ImageColorizer, SliderStepLeavesThePanesCopyReadyAsAFreshOneWouldBe) {
    TPane pane;
    TImageColorizer& c = *pane.Colorizer;
    c.PictureOriginal().AdoptGraphic(Gradient(2400, 2400).Clone());
    // Ready before anything has been painted, so setting the source prepares the copy too.
    EXPECT_TRUE(c.CopyReady());
    const QImage original = pane.Shot();
    for (int brightness : {40, -25}) {
        c.SetPicBrightness(brightness);
        EXPECT_TRUE(c.CopyReady()) << brightness;
        const QImage stepped = pane.Shot();
        // Drops the prepared copy, so the next shot has to build one from the adjusted picture.
        // The stepped shot must be taken before this call, or both shots would come from a fresh
        // copy.
        c.PictureProcessedChanged();
        EXPECT_FALSE(c.CopyReady());
        EXPECT_EQ(pane.Shot(), stepped) << brightness;
        EXPECT_NE(stepped, original) << brightness;
    }

    c.PictureOriginal().AdoptGraphic(Gradient(100, 80).Clone());
    c.SetStretch(true);
    c.SetPicBrightness(10);
    EXPECT_FALSE(c.CopyReady());
    // Painting makes the copy that the pass left out, and it is kept afterwards.
    pane.Shot();
    EXPECT_TRUE(c.CopyReady());
}

TEST(ImageColorizer, PastedBitmapBecomes24BitsAndTheAdjustedCopyFollows) {
    TPane pane;
    TImageColorizer& c = *pane.Colorizer;
    // Set while there is no picture yet; the value has to be kept and applied to the bitmap pasted
    // later.
    c.SetPicBrightness(40);
    QImage clipboard(30, 20, QImage::Format_ARGB32);
    clipboard.fill(QColor(100, 50, 20));

    // As the main window pastes: clear the source, then copy into its bitmap.
    c.PictureOriginal().Clear();
    c.PictureOriginal().Bitmap().SetImage(clipboard);
    const TBitmap& source = BitmapOf(c.PictureOriginal());
    EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf24bit);
    // The source keeps the pasted colour; the 40 is added only in the adjusted picture, giving
    // 140, 90 and 60.
    EXPECT_EQ(source.Image().pixelColor(10, 10), QColor(100, 50, 20));
    const QImage adjusted = Pixels(c.PictureProcessed());
    EXPECT_EQ(adjusted.size(), QSize(30, 20));
    EXPECT_EQ(adjusted.pixelColor(10, 10), QColor(140, 90, 60));
}

TEST(ImageColorizer, EmptyBitmapSourceTakesEffectsWithoutAPass) {
    TPane pane;
    TImageColorizer& c = *pane.Colorizer;
    QSignalSpy passes(&c, &TImageColorizer::OnAdjusted);
    c.PictureOriginal().Bitmap(); // a paste with no bitmap on the clipboard
    c.SetPicBrightness(50);
    c.SetPicColorNoise(10);
    EXPECT_TRUE(c.PictureProcessed().Empty());
    EXPECT_EQ(passes.count(), 0);
}

TEST(ImageColorizer, NoiseStaysAcrossSliderMovesAndIsDrawnAnewForANewSource) {
    TPane pane;
    TImageColorizer& c = *pane.Colorizer;
    c.PictureOriginal().AdoptGraphic(Gradient(120, 80).Clone());
    c.SetPicColorNoise(60);
    ASSERT_NE(c.NoiseLayer(), nullptr);
    // Deep copies, so that later writes into the layer or the adjusted picture cannot change what
    // is compared against.
    const QImage noise = c.NoiseLayer()->Image().copy();
    const QImage noisy = Pixels(c.PictureProcessed()).copy();

    c.SetPicBrightness(20);
    // Back at brightness 0 the result must equal the first noisy picture exactly, which needs both
    // the same noise layer and a pass that starts from the source again.
    c.SetPicBrightness(0);
    ASSERT_NE(c.NoiseLayer(), nullptr);
    EXPECT_EQ(c.NoiseLayer()->Image(), noise);
    EXPECT_EQ(Pixels(c.PictureProcessed()), noisy);

    // The same gradient in the same size, so a difference in the result can come only from newly
    // drawn noise.
    c.PictureOriginal().AdoptGraphic(Gradient(120, 80).Clone());
    ASSERT_NE(c.NoiseLayer(), nullptr);
    EXPECT_NE(c.NoiseLayer()->Image(), noise);
    EXPECT_NE(Pixels(c.PictureProcessed()), noisy);
}

TEST(ImageColorizer, ReportsTheMouseEnteringAndLeaving) {
    TPane pane;
    QSignalSpy entered(pane.Colorizer, &TImageColorizer::OnMouseEnter);
    QSignalSpy left(pane.Colorizer, &TImageColorizer::OnMouseExit);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers at once, so the signals can be counted without an event loop, a visible
    // window or a real pointer.
    QCoreApplication::sendEvent(pane.Colorizer, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(pane.Colorizer, &leave);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
}
