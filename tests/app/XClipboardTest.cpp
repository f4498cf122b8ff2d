// SPDX-License-Identifier: GPL-2.0-or-later
// The panes' pictures through the desktop clipboard of a real X server, read and written
// by another program (xclip), as GIMP or LibreOffice would.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ConvertTestSupport.h"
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
        if (FServer.state() != QProcess::NotRunning) {
            FServer.kill();
            FServer.waitForFinished(2000);
        }
    }
    // Runs xclip to its end while this program goes on answering the clipboard's requests.
    static QByteArray ReadWithXclip(const QString& target, int* exitCode) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-t"), target, QStringLiteral("-o")});
        EXPECT_TRUE(xclip.waitForStarted(5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000));
        *exitCode = xclip.exitStatus() == QProcess::NormalExit ? xclip.exitCode() : -1;
        return xclip.readAllStandardOutput();
    }

    QProcess FServer;
};

TEST_F(XClipboardTest, CopiedPictureIsReadBackByXclipAsPngWithTheSamePixels) {
    TPicture pane;
    pane.SetGraphic(std::make_unique<TBitmap>(Stripes(120, 80)));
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
    FServer.start(QStringLiteral("xclip"),
                  {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                   QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
                   QStringLiteral("-i"), file});
    ASSERT_TRUE(FServer.waitForStarted(5000));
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
