// SPDX-License-Identifier: GPL-2.0-or-later
// The panes' pictures through the clipboard, within the program: what a copy puts there,
// and what a paste makes of images, indexed images and text.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "ConvertTestSupport.h"
#include "TestApplication.h"
#include "app/PaneClipboard.h"
#include "graphics/JpegImage.h"
#include "graphics/Picture.h"

namespace {

// Red grows with x and green with y, so a flipped, shifted or channel-swapped copy differs. In a
// 40 by 30 image the last pixel has red 39 * 255 / 40 = 248 and green 29 * 255 / 30 = 246.
QImage Gradient(int width, int height) {
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, (x + y) % 256));
    return image;
}

// Five pixels a row are not a multiple of four, so QImage pads each line to 8 bytes and a copy
// that ignores the padding would shift. Row 0 holds the indices 0 1 2 0 1 and row 1 holds 1 2 0 1
// 2.
QImage Indexed() {
    QImage image(5, 3, QImage::Format_Indexed8);
    image.setColorTable({qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, static_cast<uint>((x + y) % 3));
    return image;
}

QClipboard& Clipboard() {
    // The application has to exist before Qt can hand out its clipboard.
    TestApplication();
    return *QGuiApplication::clipboard();
}

TEST(PaneClipboard, CopyPutsTheBitmapsPixels) {
    TPicture pane;
    pane.AdoptGraphic(std::make_unique<TBitmap>(Gradient(40, 30)));
    CopyPictureToClipboard(pane);
    ASSERT_TRUE(Clipboard().mimeData()->hasImage());
    EXPECT_EQ(Rgb(Clipboard().image()), Rgb(Gradient(40, 30)));
}

TEST(PaneClipboard, CopyOfAJpegPicturePutsItsDecodedPixels) {
    TJPEGImage jpeg;
    jpeg.Assign(TBitmap(Gradient(64, 48)));
    jpeg.SetCompressionQuality(80);
    jpeg.Compress();
    // Loaded from the encoded bytes alone, so the expected pixels are the lossy decoded ones and
    // not those of the gradient.
    TJPEGImage decoded;
    decoded.LoadFromData(jpeg.Data().data(), jpeg.Data().size());
    TPicture pane;
    pane.SetGraphic(&decoded);
    CopyPictureToClipboard(pane);
    EXPECT_EQ(Rgb(Clipboard().image()), Rgb(decoded.Bitmap().Image()));
}

TEST(PaneClipboard, CopyOfAnEmptyPaneLeavesTheClipboardEmpty) {
    // Text is put there first, so that an empty clipboard afterwards is the work of the copy.
    Clipboard().setText(QStringLiteral("avant"));
    TPicture pane;
    CopyPictureToClipboard(pane);
    const QMimeData* data = Clipboard().mimeData();
    // A clipboard with no data object at all counts as empty too.
    EXPECT_TRUE(!data || (!data->hasText() && !data->hasImage()));
}

TEST(PaneClipboard, PasteClearsFirstAndTextLeavesThePaneEmpty) {
    TPicture pane;
    pane.AdoptGraphic(std::make_unique<TBitmap>(10, 10));
    // Holds one entry per change notice, telling whether the pane was empty at that moment.
    std::vector<bool> emptyAtChange;
    pane.OnChange = [&](TPicture& p) { emptyAtChange.push_back(p.Empty()); };
    Clipboard().setText(QStringLiteral("du texte"));
    PasteClipboardInto(pane);
    EXPECT_EQ(pane.Graphic(), nullptr);
    // One notice only, for the clearing: text brings no picture that could cause a second.
    EXPECT_EQ(emptyAtChange, std::vector<bool>{true});

    Clipboard().setImage(Gradient(8, 6));
    emptyAtChange.clear();
    PasteClipboardInto(pane);
    // The pane was already empty, yet the clearing is announced again before the picture arrives.
    EXPECT_EQ(emptyAtChange, (std::vector<bool>{true, false}));
    auto* bitmap = dynamic_cast<TBitmap*>(pane.Graphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Rgb(bitmap->Image()), Rgb(Gradient(8, 6)));
}

TEST(PaneClipboard, IndexedImageKeepsItsColoursBothWays) {
    Clipboard().setImage(Indexed());
    TPicture pane;
    PasteClipboardInto(pane);
    auto* bitmap = dynamic_cast<TBitmap*>(pane.Graphic());
    ASSERT_NE(bitmap, nullptr);
    // The paste has to keep the palette form and not widen it to 24 bits.
    EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(Rgb(bitmap->Image()), Rgb(Indexed()));

    CopyPictureToClipboard(pane);
    EXPECT_EQ(Rgb(Clipboard().image()), Rgb(Indexed()));
}

} // namespace
