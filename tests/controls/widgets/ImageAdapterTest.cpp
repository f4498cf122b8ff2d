// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "WidgetTestApp.h"
#include "controls/ImageAdapter.h"
#include "controls/ScaledPicture.h"
#include "graphics/Bitmap.h"
#include "graphics/JpegImage.h"

namespace {

// Tests the picture viewer widget and the scaled copies used to draw a picture. The geometry tests
// read PaintRect, while the painting tests grab a parent of known colour, so that a pixel the
// viewer leaves alone shows this background. Further tests call TScaledPicture directly to compare
// image sizes, pixel ratios and copies built from fed rows, and the last ones follow progress and
// mouse events through the viewer's signals. WidgetTestApp has to run before a widget is created,
// so it comes first in the widget tests, either directly or through TPane.
const QColor kBackground(10, 200, 30);

// A bitmap of one colour.
TBitmap Filled(int width, int height, QColor colour) {
    // Returned by value; a caller that needs a graphic to hand over to a picture calls Clone() on
    // the result, as AdoptGraphic takes a unique_ptr.
    TBitmap bitmap(width, height);
    bitmap.Image().fill(colour);
    return bitmap;
}

// A graphic that is not a bitmap, with its own transparency, as metafiles have.
class TFakeMetafile : public TGraphic {
public:
    // Transparent from the start, whereas a viewer's own setting is off by default, so a test can
    // see whether the viewer writes its setting over that of the graphic.
    TFakeMetafile() { TGraphic::SetTransparent(true); }
    int Width() const override { return 50; }
    int Height() const override { return 40; }
    void StretchDraw(QPainter& painter, const QRect& rect) const override {
        painter.fillRect(rect, Qt::blue);
    }
    std::unique_ptr<TGraphic> Clone() const override {
        return std::make_unique<TFakeMetafile>(*this);
    }
    bool IsMetafile() const override { return true; }
    QString FormatName() const override { return QStringLiteral("Metafile"); }
};

// The main window's right pane: 321 x 321 inside a parent of a known colour.
struct TPane {
    // Members are initialised in the order of their declaration, so this one must stay above
    // Parent: a QWidget cannot be constructed before the QApplication exists.
    QApplication& App = WidgetTestApp(); // before any widget
    QWidget Parent;
    TImageAdapter* Viewer;

    TPane() {
        Parent.resize(341, 341);
        // Makes the parent fill itself with its Window colour, which is what shows wherever the
        // viewer paints nothing.
        Parent.setAutoFillBackground(true);
        QPalette palette = Parent.palette();
        palette.setColor(QPalette::Window, kBackground);
        Parent.setPalette(palette);
        Viewer = new TImageAdapter(&Parent);
        // 341 is 10 + 321 + 10, so a strip of the parent surrounds the viewer on all four sides.
        Viewer->setGeometry(10, 10, 321, 321);
    }
    // What the pane shows, in the viewer's coordinates.
    QImage Shot() {
        // The parent is grabbed and not the viewer, so uncovered pixels have the parent's colour.
        // The rectangle is fixed: after the viewer shrinks, the shot is still 321 x 321 and shows
        // the parent beside it.
        return Parent.grab(QRect(10, 10, 321, 321)).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST(ImageAdapter, StartsCentredProportionalUnzoomedAndEmpty) {
    WidgetTestApp();
    TImageAdapter viewer;
    EXPECT_TRUE(viewer.Center());
    EXPECT_TRUE(viewer.Proportional());
    EXPECT_FALSE(viewer.Stretch());
    EXPECT_FALSE(viewer.Transparent());
    EXPECT_FALSE(viewer.IncrementalDisplay());
    EXPECT_FALSE(viewer.AutoSize());
    EXPECT_EQ(viewer.ZoomX(), 100);
    EXPECT_EQ(viewer.ZoomY(), 100);
    EXPECT_TRUE(viewer.ZoomEven());
    EXPECT_EQ(viewer.size(), QSize(105, 105));
    EXPECT_EQ(viewer.Picture().Graphic(), nullptr);
}

// For 1024 x 768 the width is cut to 321 and the height becomes 321 * 768 / 1024 = 240.75, taken
// as 240, with (321 - 240) / 2 = 40 above. The 200 x 100 picture is smaller than the pane and
// keeps its size, centred at (60, 110).
TEST(ImageAdapter, PaintRectOfThePaneFollowsThePictureAndTheSettings) {
    TPane pane;
    struct TCase {
        int Width, Height;
        TRect Expected;
    } cases[] = {
        {1024, 768, {0, 40, 321, 280}},
        {768, 1024, {40, 0, 280, 321}},
        {500, 500, {0, 0, 321, 321}},
        {200, 100, {60, 110, 260, 210}},
    };
    for (const TCase& c : cases) {
        pane.Viewer->Picture().AdoptGraphic(std::make_unique<TBitmap>(c.Width, c.Height));
        EXPECT_EQ(pane.Viewer->PaintRect(), c.Expected) << c.Width << " x " << c.Height;
    }

    pane.Viewer->Picture().AdoptGraphic(std::make_unique<TBitmap>(1024, 768));
    // Proportional is still on, yet without Center the picture keeps its natural size from the
    // corner and reaches beyond the pane.
    pane.Viewer->SetCenter(false);
    EXPECT_EQ(pane.Viewer->PaintRect(), (TRect{0, 0, 1024, 768}));
    // Stretch fills the pane in both directions, giving up the 4 : 3 shape even though
    // Proportional is on.
    pane.Viewer->SetStretch(true);
    EXPECT_EQ(pane.Viewer->PaintRect(), (TRect{0, 0, 321, 321}));

    pane.Viewer->SetStretch(false);
    pane.Viewer->Picture().AdoptGraphic(std::make_unique<TBitmap>(100, 100));
    // ZoomEven is on by default, so setting the horizontal zoom also doubles the height: 100 x 100
    // becomes 200 x 200. Centred, that leaves (321 - 200) / 2 = 60, and 10 once the viewer is 221
    // wide.
    pane.Viewer->SetZoomX(200);
    EXPECT_EQ(pane.Viewer->PaintRect(), (TRect{0, 0, 200, 200}));
    pane.Viewer->SetCenter(true);
    EXPECT_EQ(pane.Viewer->PaintRect(), (TRect{60, 60, 260, 260}));
    pane.Viewer->resize(221, 221); // the client size counts, not the stored one
    EXPECT_EQ(pane.Viewer->PaintRect(), (TRect{10, 10, 210, 210}));
}

TEST(ImageAdapter, ZoomEvenKeepsBothZoomsAlike) {
    WidgetTestApp();
    TImageAdapter viewer;
    viewer.SetZoomX(150);
    EXPECT_EQ(viewer.ZoomY(), 150);
    viewer.SetZoomY(80);
    EXPECT_EQ(viewer.ZoomX(), 80);

    // Switching ZoomEven off leaves both zooms at 80; from here on a change of one does not touch
    // the other. When it is switched on again, the horizontal 120 replaces the vertical 60.
    viewer.SetZoomEven(false);
    viewer.SetZoomX(120);
    EXPECT_EQ(viewer.ZoomY(), 80);
    viewer.SetZoomY(60);
    EXPECT_EQ(viewer.ZoomX(), 120);

    viewer.SetZoomEven(true); // copies ZoomX into ZoomY
    EXPECT_EQ(viewer.ZoomX(), 120);
    EXPECT_EQ(viewer.ZoomY(), 120);
}

TEST(ImageAdapter, IsOpaqueOnlyWhenStretchedNotProportionalAndNotTransparent) {
    WidgetTestApp();
    struct TCase {
        bool Stretch, Proportional, Transparent, Opaque;
    } cases[] = {
        {true, false, false, true},   {true, true, false, false},  {true, false, true, false},
        {false, false, false, false}, {false, true, false, false},
    };
    for (const TCase& c : cases) {
        TImageAdapter viewer;
        viewer.Picture().AdoptGraphic(std::make_unique<TBitmap>(20, 20));
        viewer.SetStretch(c.Stretch);
        viewer.SetProportional(c.Proportional);
        viewer.SetTransparent(c.Transparent);
        EXPECT_EQ(viewer.Opaque(), c.Opaque) << c.Stretch << c.Proportional << c.Transparent;
        // The viewer's setting is passed on to the graphic it shows, here to a bitmap that was
        // adopted before the setting was made.
        EXPECT_EQ(viewer.Picture().Graphic()->Transparent(), c.Transparent);
    }

    TImageAdapter viewer;
    // Here the settings come before the picture, the reverse of the loop above, and must count
    // just the same for the bitmap adopted afterwards.
    viewer.SetStretch(true);
    viewer.SetProportional(false);
    viewer.Picture().AdoptGraphic(std::make_unique<TBitmap>(20, 20));
    EXPECT_TRUE(viewer.Opaque());
    viewer.Picture().Clear(); // an empty picture never covers anything
    EXPECT_FALSE(viewer.Opaque());

    // A metafile keeps its own transparency, so it is not opaque either.
    viewer.Picture().AdoptGraphic(std::make_unique<TFakeMetafile>());
    EXPECT_TRUE(viewer.Picture().Graphic()->Transparent());
    // Stretch, Proportional and Transparent of the viewer are still as in the opaque case, so the
    // graphic's own transparency alone makes the difference.
    EXPECT_FALSE(viewer.Opaque());
}

TEST(ImageAdapter, PaintsThePictureInsidePaintRectAndNothingElse) {
    TPane pane;
    QImage shot = pane.Shot();
    EXPECT_EQ(shot.pixelColor(160, 160), kBackground); // empty: nothing painted

    pane.Viewer->Picture().AdoptGraphic(Filled(1024, 768, Qt::red).Clone());
    shot = pane.Shot();
    // The 1024 x 768 picture is painted in rows 40 to 279 over the full width. The pixels on both
    // sides of the upper and lower edge are read, so a shift by one row is noticed.
    EXPECT_EQ(shot.pixelColor(160, 39), kBackground);
    EXPECT_EQ(shot.pixelColor(160, 40), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(0, 160), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(320, 279), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(160, 280), kBackground);

    // A zoomed picture larger than the pane is clipped to it.
    pane.Viewer->Picture().AdoptGraphic(Filled(300, 300, Qt::yellow).Clone());
    pane.Viewer->SetZoomX(300);
    shot = pane.Shot();
    // Without the zoom a 300 x 300 picture would leave a margin of 10 pixels; yellow in the
    // outermost corners shows that the zoom reached the painting.
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(shot.pixelColor(320, 320), QColor(Qt::yellow));
}

TEST(ImageAdapter, RepaintsNewPixelsAfterEveryChangeOfThePicture) {
    TPane pane;
    pane.Viewer->Picture().AdoptGraphic(Filled(2000, 1000, Qt::red).Clone());
    EXPECT_EQ(pane.Shot().pixelColor(160, 160), QColor(Qt::red));

    // Pixels changed in place, then announced.
    TBitmap& bitmap = pane.Viewer->Picture().Bitmap();
    bitmap.Image().fill(Qt::blue);
    // The fill writes straight into the image. Modified() announces the change, after which a copy
    // scaled from the red pixels must not be shown again.
    bitmap.Modified();
    EXPECT_EQ(pane.Shot().pixelColor(160, 160), QColor(Qt::blue));

    // A new size of the control fits the picture anew: 2:1 in 100 x 321.
    pane.Viewer->resize(100, 321);
    QImage shot = pane.Shot();
    EXPECT_EQ(shot.pixelColor(50, 160), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(50, 100), kBackground);
    EXPECT_EQ(shot.pixelColor(150, 160), kBackground);
}

TEST(ImageAdapter, ShrinksALargePhotoSmoothlyWhetherBitmapOrJpeg) {
    // One white column in four averages to dark grey when shrunk four times, rather than
    // picking black or white columns; the converted JPEG of the right pane is reduced the
    // same way as the bitmap of the left one.
    TBitmap stripes(1284, 1284);
    for (int y = 0; y < stripes.Height(); ++y) {
        uchar* row = stripes.ScanLine(y);
        for (int x = 0; x < stripes.Width(); ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = (x % 4) ? 0 : 255;
    }
    TJPEGImage jpeg;
    jpeg.Assign(stripes);
    QImage shots[2];
    int i = 0;
    for (const TGraphic* graphic :
         {static_cast<const TGraphic*>(&stripes), static_cast<const TGraphic*>(&jpeg)}) {
        // A new pane for each graphic, so the second shot cannot come from a scaled copy left by
        // the first.
        TPane pane;
        pane.Viewer->Picture().SetGraphic(graphic);
        shots[i] = pane.Shot();
        int far = 0;
        for (int x = 100; x < 220; ++x)
            if (std::abs(shots[i].pixelColor(x, 160).red() - 64) > 12) ++far;
        EXPECT_EQ(far, 0) << graphic->FormatName().toStdString();
        ++i;
    }
    // Stricter than the tolerance above: the two shots must agree in every pixel.
    EXPECT_EQ(shots[0], shots[1]);
}

TEST(ImageAdapter, ReducesToTheDevicesPixelsAtAHigherPixelRatio) {
    WidgetTestApp();
    TBitmap photo(1000, 800);
    photo.Image().fill(QColor(30, 90, 150));
    TJPEGImage jpeg;
    jpeg.Assign(photo);
    for (const TGraphic* graphic :
         {static_cast<const TGraphic*>(&photo), static_cast<const TGraphic*>(&jpeg)}) {
        for (qreal ratio : {1.0, 2.0}) {
            TScaledPicture scaled;
            QPoint at;
            const QRect paint(10, 20, 300, 240);
            const QImage& image = scaled.Render(*graphic, paint, QRect(0, 0, 321, 321), at, ratio);
            EXPECT_EQ(at, paint.topLeft());
            // At ratio 2 the 300 x 240 rectangle needs 600 x 480 pixels, which the 1000 x 800
            // picture can supply. The image carries the ratio, so its device-independent size
            // remains 300 x 240.
            EXPECT_EQ(image.size(), paint.size() * ratio);
            EXPECT_EQ(image.devicePixelRatio(), ratio);
            EXPECT_EQ(image.deviceIndependentSize().toSize(), paint.size());
        }
        // Never more pixels than the picture has.
        TScaledPicture scaled;
        QPoint at;
        const QImage& image =
            scaled.Render(*graphic, QRect(0, 0, 625, 500), QRect(0, 0, 700, 700), at, 2.0);
        // The device would take 1250 x 1000 pixels, more than there are. The image stays at 1000 x
        // 800 and covers 625 x 500 with a ratio of 1000 / 625 = 1.6, which fits the height as
        // well.
        EXPECT_EQ(image.size(), QSize(1000, 800));
        EXPECT_EQ(image.deviceIndependentSize().toSize(), QSize(625, 500));
        // A stretch out of proportion, with fewer pixels than the device on one axis only,
        // still fills its rectangle on both.
        TScaledPicture stretched;
        const QImage& wide =
            stretched.Render(*graphic, QRect(0, 0, 800, 500), QRect(0, 0, 900, 900), at, 2.0);
        // An image has one pixel ratio for both axes, but 1000 / 800 is 1.25 and 800 / 500 is 1.6.
        // The picture's own pixels therefore cannot fill this rectangle, and the copy has the
        // device's 1600 x 1000 instead.
        EXPECT_EQ(wide.deviceIndependentSize().toSize(), QSize(800, 500));
        EXPECT_EQ(wide.size(), QSize(1600, 1000));
    }
}

// A copy reduced from rows fed as they are written is the one Render makes from the
// finished picture: at both pixel ratios, in and out of proportion; pictures Render would
// not reduce get nothing to feed.
TEST(ScaledPicture, FedReductionIsTheCopyRenderMakes) {
    WidgetTestApp();
    TBitmap photo(1203, 917);
    for (int y = 0; y < photo.Height(); ++y)
        for (int x = 0; x < photo.Width() * 3; ++x)
            photo.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 3 + (x * y >> 5));
    const QRect clip(0, 0, 900, 900);
    for (const QRect& paint : {QRect(10, 20, 300, 229), QRect(0, 0, 800, 500)}) {
        for (qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(std::to_string(paint.width()) + " at " + std::to_string(ratio));
            TScaledPicture fresh;
            QPoint at;
            const QImage want = fresh.Render(photo, paint, clip, at, ratio);

            TScaledPicture fed;
            TBoxReduction* reduction = fed.PrepareFed(photo, paint, clip, ratio);
            ASSERT_NE(reduction, nullptr);
            // Rows are fed in whole block rows, so top moves by the vertical factor. The last
            // range may end below the picture: with a factor of 4, for example, it would run from
            // 916 to 920 in a picture of 917 rows.
            const int step = reduction->FactorY();
            for (int top = 0; top < photo.Height(); top += step)
                reduction->Reduce(photo.Image().constBits(), photo.BytesPerLine(), top, top + step);
            // Invalidate comes between feeding and adopting, so the fed rows have to survive it.
            // AdoptFed then makes the copy valid again, and Render must return the same pixels,
            // position and ratio as the fresh one.
            fed.Invalidate();
            fed.AdoptFed();
            EXPECT_TRUE(fed.Valid());
            QPoint fedAt;
            const QImage& got = fed.Render(photo, paint, clip, fedAt, ratio);
            EXPECT_EQ(fedAt, at);
            EXPECT_EQ(got.devicePixelRatio(), want.devicePixelRatio());
            EXPECT_EQ(got, want);
        }
    }
    TScaledPicture none;
    EXPECT_EQ(none.PrepareFed(photo, QRect(0, 0, 1300, 900), QRect(0, 0, 1400, 1400), 1.0),
              nullptr); // larger than the picture
    EXPECT_EQ(none.PrepareFed(photo, QRect(-5, 0, 300, 200), clip, 1.0), nullptr); // clipped
    // Both requests above returned null, so there is nothing to adopt and the copy must stay
    // invalid.
    none.AdoptFed();
    EXPECT_FALSE(none.Valid());
}

TEST(ImageAdapter, WritingThePictureCopiesIt) {
    WidgetTestApp();
    TImageAdapter viewer;
    TPicture source;
    source.AdoptGraphic(std::make_unique<TBitmap>(30, 20));
    viewer.SetPicture(&source);
    // Resizing the source after the assignment shows that the viewer has its own graphic: it still
    // reports a width of 30 and not 5.
    source.Bitmap().SetSize(5, 5);
    EXPECT_EQ(viewer.Picture().Width(), 30);
    EXPECT_NE(viewer.Picture().Graphic(), source.Graphic());
    viewer.SetPicture(nullptr);
    EXPECT_EQ(viewer.Picture().Graphic(), nullptr);
}

TEST(ImageAdapter, AutoSizeTakesThePictureSizeAndKeepsThePosition) {
    TPane pane;
    pane.Viewer->Picture().AdoptGraphic(std::make_unique<TBitmap>(200, 100));
    pane.Viewer->SetAutoSize(true);
    EXPECT_EQ(pane.Viewer->geometry(), QRect(10, 10, 200, 100));
    // With AutoSize on, a new picture resizes the viewer again without another call, and the
    // corner stays at (10, 10).
    pane.Viewer->Picture().AdoptGraphic(std::make_unique<TBitmap>(64, 48));
    EXPECT_EQ(pane.Viewer->geometry(), QRect(10, 10, 64, 48));
    pane.Viewer->resize(300, 300); // refused while AutoSize is on
    EXPECT_EQ(pane.Viewer->size(), QSize(64, 48));
    pane.Viewer->SetAutoSize(false);
    pane.Viewer->resize(300, 300);
    EXPECT_EQ(pane.Viewer->size(), QSize(300, 300));
}

namespace {
// Counts paint events and passes them on to the viewer's own painting, so a test can tell an
// immediate repaint from one that is still waiting in the event queue.
class TCountingViewer : public TImageAdapter {
public:
    using TImageAdapter::TImageAdapter;
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++Paints;
        TImageAdapter::paintEvent(event);
    }
};
} // namespace

TEST(ImageAdapter, RelaysProgressAndRepaintsAtOnceWhenIncremental) {
    WidgetTestApp();
    QWidget window;
    auto* viewer = new TCountingViewer(&window);
    viewer->Picture().AdoptGraphic(std::make_unique<TBitmap>(40, 40));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Handles the paints still pending from showing the window, so that they are not counted later
    // as the effect of a progress call.
    QCoreApplication::processEvents();

    std::vector<int> percents;
    QObject::connect(viewer, &TFittedPictureView::OnProgress,
                     [&](TPicture* sender, TProgressStage stage, int percent, bool redraw,
                         const QRect& rect, const QString& message) {
                         EXPECT_EQ(sender, &viewer->Picture());
                         EXPECT_EQ(stage, TProgressStage::psRunning);
                         EXPECT_TRUE(redraw);
                         EXPECT_EQ(rect, QRect(0, 0, 40, 10));
                         EXPECT_EQ(message, QStringLiteral("lecture"));
                         percents.push_back(percent);
                     });
    TGraphic* graphic = viewer->Picture().Graphic();

    const int before = viewer->Paints;
    // Called on the graphic itself; the viewer has to pass it on as a signal that names its
    // picture as the sender, with the other arguments unchanged.
    graphic->OnProgress(TProgressStage::psRunning, 25, true, QRect(0, 0, 40, 10), "lecture");
    EXPECT_EQ(viewer->Paints, before); // not incremental: no paint now

    viewer->SetIncrementalDisplay(true);
    // Switching the setting may leave a paint in the queue, so events are handled before the count
    // is taken. None are handled between the next progress call and its check, so the one extra
    // paint must have happened inside that call.
    QCoreApplication::processEvents();
    const int incremental = viewer->Paints;
    graphic->OnProgress(TProgressStage::psRunning, 50, true, QRect(0, 0, 40, 10), "lecture");
    EXPECT_EQ(viewer->Paints, incremental + 1); // painted before the relay returned
    EXPECT_EQ(percents, (std::vector<int>{25, 50}));
}

TEST(ImageAdapter, ReportsMouseEventsClicksAndLeavingButNotEntering) {
    WidgetTestApp();
    TImageAdapter viewer;
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    std::vector<QString> events;
    QObject::connect(&viewer, &TFittedPictureView::OnMouseDown,
                     [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                         // The button is logged as Qt's number, 1 for left and 2 for right.
                         events.push_back(
                             QStringLiteral("down %1 %2,%3").arg(int(b)).arg(x).arg(y));
                     });
    QObject::connect(&viewer, &TFittedPictureView::OnMouseUp,
                     [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                         events.push_back(QStringLiteral("up %1 %2,%3").arg(int(b)).arg(x).arg(y));
                     });
    QObject::connect(&viewer, &TFittedPictureView::OnMouseMove,
                     [&](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
                         events.push_back(QStringLiteral("move %1,%2").arg(x).arg(y));
                     });
    QObject::connect(&viewer, &TFittedPictureView::OnClick, [&] { events.push_back("click"); });
    QObject::connect(&viewer, &TFittedPictureView::OnDblClick,
                     [&] { events.push_back("dblclick"); });
    QObject::connect(&viewer, &TFittedPictureView::OnMouseExit, [&] { events.push_back("exit"); });

    QTest::mouseMove(&viewer, QPoint(30, 40));
    QTest::mouseClick(&viewer, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseClick(&viewer, Qt::RightButton, {}, QPoint(7, 8));
    // Enter and Leave are sent straight to the viewer, so both handlers have run before the log is
    // read. The expected list ends with the exit and has no entry for entering.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&viewer, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&viewer, &leave);

    // The order matters: the click is reported after the press but before the release. The right
    // button gives a press and a release without a click.
    const std::vector<QString> expected = {"move 30,40", "down 1 5,6", "click", "up 1 5,6",
                                           "down 2 7,8", "up 2 7,8",   "exit"};
    std::vector<QString> filtered;
    for (const QString& e : events)
        if (!e.startsWith("move") || e == "move 30,40") filtered.push_back(e); // QTest moves too
    EXPECT_EQ(filtered, expected);

    // A press inside released outside is no click.
    events.clear();
    QTest::mousePress(&viewer, Qt::LeftButton, {}, QPoint(5, 5));
    // x = 200 lies outside the default width of 105, so the release does not complete a click.
    QTest::mouseRelease(&viewer, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(std::count(events.begin(), events.end(), QString("click")), 0);

    // A double click as the window system delivers it: press, release, double-click
    // press, release. One click, then the double click, which is no second click.
    events.clear();
    QTest::mouseClick(&viewer, Qt::LeftButton, {}, QPoint(9, 9));
    // The second press arrives as a double-click event in place of an ordinary press, so the
    // release that follows it must not add another click.
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(9, 9),
                       viewer.mapToGlobal(QPointF(9, 9)), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer, &second);
    QTest::mouseRelease(&viewer, Qt::LeftButton, {}, QPoint(9, 9));
    std::vector<QString> clicks;
    for (const QString& e : events)
        if (e == "click" || e == "dblclick") clicks.push_back(e);
    EXPECT_EQ(clicks, (std::vector<QString>{"click", "dblclick"}));
}
