// SPDX-License-Identifier: GPL-2.0-or-later
// How a layout looks in a window: the page's half-centimetre ruler and frame, panels that
// continue it, the grid's grey cells, and picture items with and without a picture.
#include <QGuiApplication>
#include <QPainter>

#include "ReportFixture.h"

namespace {

// Keeps one QGuiApplication alive around the whole run, since Qt needs it before text or fonts can
// be painted.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Static because QGuiApplication keeps references to argc and argv, which must stay valid
        // for as long as it lives.
        static int argc = 1;
        static char name[] = "report_paint_tests";
        static char* argv[] = {name, nullptr};
        FApp = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Destroys the application while main is still running, not during static destruction.
    void TearDown() override { FApp.reset(); }

private:
    std::unique_ptr<QGuiApplication> FApp;
};

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// pointer.
[[maybe_unused]] ::testing::Environment* const gGui =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

const QColor kSilver(192, 192, 192);
const QColor kWhite(255, 255, 255);

// Starts from black, so a pixel that nothing painted cannot pass for silver, white, green or blue.
// The root needs a non-zero size, or the image is null.
QImage Painted(TControl& root) {
    QImage image(root.Width(), root.Height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    root.PaintTree(painter);
    return image;
}

QColor At(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

using PaintTest = ReportFixture;

TEST_F(PaintTest, PageShowsWhitePaperWithAHalfCentimetreRuler) {
    TPRPage page;
    page.SetBounds(0, 0, 200, 300);
    QImage image = Painted(page);
    // Lines at Trunc(k * 378 / 20): 18 solid, 37 dotted, 56 solid.
    EXPECT_EQ(At(image, 18, 150), kSilver);
    EXPECT_EQ(At(image, 56, 150), kSilver);
    EXPECT_EQ(At(image, 150, 56), kSilver);
    // Column 30 lies between the lines at 18 and 37, and row 150 between those at 132 and 151.
    EXPECT_EQ(At(image, 30, 150), kWhite);
    // Finding both colours down column 37 proves the line dotted without fixing where its dots
    // fall.
    int silver = 0, white = 0;
    for (int y = 140; y < 160; ++y)
        (At(image, 37, y) == kSilver ? silver : white)++;
    EXPECT_GT(silver, 0);
    EXPECT_GT(white, 0);
}

TEST_F(PaintTest, PanelContinuesThePagesRulerInsideItsDottedGreenFrame) {
    TSingleLayout layout;
    // Detaches the item so that it cannot paint over the panel's ruler.
    layout.Item.SetParent(nullptr);
    QImage image = Painted(layout.Page);
    // The panel lies at (33, 33): the page's line at x = 56 runs on through it.
    EXPECT_EQ(At(image, 56, 600), kSilver);
    // A ruler restarted at the panel's edge would draw at 33 + 18 = 51 and 33 + 37 = 70, leaving
    // 56 white.
    EXPECT_EQ(At(image, 60, 600), kWhite);
    int green = 0;
    for (int y = 500; y < 520; ++y)
        if (At(image, 33, y) == QColor(0, 128, 0)) ++green;
    EXPECT_GT(green, 0);
    // All 20 rows green would mean a solid frame.
    EXPECT_LT(green, 20);
}

TEST_F(PaintTest, GridShowsItsOtherCellsInLightGrey) {
    TPRPage page;
    page.SetBounds(0, 0, 400, 400);
    TPRGridPanel grid;
    grid.SetParent(&page);
    grid.SetBounds(0, 0, 400, 400);
    grid.SetColCount(2);
    grid.SetRowCount(2);
    QImage image = Painted(page);
    // With 200-pixel cells these points fall top right, bottom left and top left; 110 and 300 also
    // miss the ruler's lines.
    EXPECT_EQ(At(image, 300, 110), QColor(239, 239, 239));
    EXPECT_EQ(At(image, 110, 300), QColor(239, 239, 239));
    EXPECT_EQ(At(image, 110, 110), kWhite);
}

TEST_F(PaintTest, JpegItemShowsThePictureFittedAndItsColourAround) {
    TPRLayoutPanel panel;
    panel.SetBounds(0, 0, 640, 960);
    TPRJpegImage item;
    item.SetName("PRJpegImage1");
    item.SetParent(&panel);
    item.SetBounds(0, 0, 640, 960);
    // Without a picture: a dotted blue outline.
    QImage empty = Painted(panel);
    int blue = 0;
    for (int y = 400; y < 420; ++y)
        if (At(empty, 0, y) == QColor(0, 0, 255)) ++blue;
    EXPECT_GT(blue, 0);

    item.Picture()->AdoptGraphic(SolidJpeg(300, 200, QColor(200, 30, 40)));
    QImage shown = Painted(panel);
    QColor centre = At(shown, 320, 480);
    // JPEG is lossy, hence the tolerance.
    EXPECT_NEAR(centre.red(), 200, 12);
    EXPECT_NEAR(centre.green(), 30, 12);
    EXPECT_EQ(At(shown, 100, 480), clBtnFace); // left of (170, 380, 470, 580)
    // Above the picture, whose top is (960 - 200) / 2 = 380.
    EXPECT_EQ(At(shown, 320, 300), clBtnFace);
}

} // namespace
