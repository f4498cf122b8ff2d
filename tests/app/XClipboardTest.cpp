// SPDX-License-Identifier: GPL-2.0-or-later
// The panes' pictures through the desktop clipboard of a real X server, read and written
// by another program (xclip), as GIMP or LibreOffice would.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include "ConvertTestSupport.h"
#include "RunProcess.h"
#include "TestApplication.h"
#include "app/PaneClipboard.h"
#include "app/Principal.h"
#include "controls/ImageAdapter.h"
#include "controls/ImageColorizer.h"
#include "graphics/Picture.h"

namespace {

QImage Stripes(int width, int height) {
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
    return image;
}

class XClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }
    void TearDown() override {
        // Taking the clipboard back ends an xclip that still serves it.
        QGuiApplication::clipboard()->setText(QStringLiteral("fin"));
        FServer.reset();
    }
    // Runs xclip to its end while this program goes on answering the clipboard's requests.
    static QByteArray ReadWithXclip(const QString& target, int* exitCode) {
        TBackgroundProcess xclip(
            {"xclip", "-selection", "clipboard", "-t", target.toStdString(), "-o"});
        EXPECT_TRUE(xclip.Started());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !xclip.Running(); }, 10000));
        const TProcessResult run = xclip.Stop();
        *exitCode = run.ExitCode;
        return QByteArray::fromStdString(run.Out);
    }

    std::unique_ptr<TBackgroundProcess> FServer;
};

TEST_F(XClipboardTest, CopiedPictureIsReadBackByXclipAsPngWithTheSamePixels) {
    TPicture pane;
    pane.AdoptGraphic(std::make_unique<TBitmap>(Stripes(120, 80)));
    CopyPictureToClipboard(pane);

    int status = -1;
    const QByteArray targets = ReadWithXclip(QStringLiteral("TARGETS"), &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(targets.contains("image/png")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("image/bmp")) << targets.toStdString();

    const QByteArray png = ReadWithXclip(QStringLiteral("image/png"), &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(Rgb(QImage::fromData(png, "PNG")), Rgb(Stripes(120, 80)));
}

TEST_F(XClipboardTest, EmptyPaneLeavesNothingForOtherPrograms) {
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    TPicture empty;
    CopyPictureToClipboard(empty);
    int status = -1;
    ReadWithXclip(QStringLiteral("image/png"), &status);
    EXPECT_NE(status, 0);
    ReadWithXclip(QStringLiteral("UTF8_STRING"), &status);
    EXPECT_NE(status, 0);
}

TEST_F(XClipboardTest, PngPutByXclipIsPastedIntoEachPaneWithItsPixels) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("motif.png"));
    ASSERT_TRUE(Stripes(90, 70).save(file, "PNG"));
    // In the foreground, so that it can be ended by its id.
    FServer = std::make_unique<TBackgroundProcess>(std::vector<std::string>{
        "xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", file.toStdString()});
    ASSERT_TRUE(FServer->Started());
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return clipboard->mimeData() && clipboard->mimeData()->hasImage(); }, 10000));

    // Into each pane of the main window, through its paste buttons.
    TPrincipalForm window;
    window.Image5Click();
    window.Image10Click();
    for (const TPicture* pane : std::initializer_list<const TPicture*>{
             &window.Image1->PictureOriginal(), &window.Image1->PictureProcessed(),
             &window.Image2->Picture()}) {
        auto* bitmap = dynamic_cast<const TBitmap*>(pane->Graphic());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(Rgb(bitmap->Image()), Rgb(Stripes(90, 70)));
    }
}

} // namespace
