// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QPainter>

#include "graphics/Bitmap.h"

TEST(Bitmap, NewPixelsAreWhiteInEveryFormat) {
    for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf15bit,
                           TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap b(5, 3, f);
        EXPECT_EQ(b.PixelFormat(), f);
        // The pixel read is the last one of the 5 by 3 picture, so a fill that stopped short of
        // the final column or row would show. The mask drops the alpha byte, leaving only the
        // colour to compare.
        EXPECT_EQ(b.Image().pixel(4, 2) & 0xFFFFFF, 0xFFFFFFu) << static_cast<int>(f);
    }
    // Four-bit bitmaps are held as eight-bit ones, so the format read back differs from the one
    // asked for.
    EXPECT_EQ(TBitmap(2, 2, TPixelFormat::pf4bit).PixelFormat(), TPixelFormat::pf8bit);
}

TEST(Bitmap, TwentyFourBitRowsAreBlueGreenRedFromTheTop) {
    TBitmap b(2, 2);
    b.Image().setPixel(1, 0, qRgb(10, 20, 30));
    const std::uint8_t* row = b.ScanLine(0);
    // Each pixel takes three bytes, so the pixel at x = 1 starts at byte 3.
    EXPECT_EQ(row[3], 30); // blue
    EXPECT_EQ(row[4], 20); // green
    EXPECT_EQ(row[5], 10); // red
    // Two pixels need 6 bytes, but a row may be padded to more.
    EXPECT_GE(b.BytesPerLine(), 6);
}

TEST(Bitmap, SizeChangeKeepsPixelsAndFillsWhite) {
    TBitmap b(3, 1, TPixelFormat::pf1bit);
    b.Image().setPixel(0, 0, 0); // black
    b.SetSize(12, 2);
    EXPECT_EQ(b.Image().pixelIndex(0, 0), 0);
    // Growing from 3 to 12 one-bit pixels takes the row into a second byte, so both the rest of
    // the old byte and the new one must turn white.
    for (int x = 1; x < 12; ++x)
        EXPECT_EQ(b.Image().pixelIndex(x, 0), 1) << x;
    EXPECT_EQ(b.Image().pixelIndex(0, 1), 1);
    EXPECT_THROW(b.SetSize(70000, 1), EInvalidGraphic);
}

TEST(Bitmap, AlphaIsLaidOverWhiteWhenMadeTwentyFourBit) {
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(0, 0, 0, 0));
    argb.setPixel(1, 0, qRgba(200, 0, 0, 255));
    TBitmap b(argb);
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf32bit);
    b.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(b.Image().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(b.Image().pixel(1, 0), qRgb(200, 0, 0));
}

TEST(Bitmap, PaletteBitmapsKeepTheirPalette) {
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    // On an indexed image setPixel takes a palette index, so this pixel is blue, the second entry,
    // as the 24-bit conversion must show.
    indexed.setPixel(0, 0, 1);
    TBitmap b(indexed);
    ASSERT_EQ(b.PaletteEntries().size(), 2u);
    EXPECT_EQ(b.PaletteEntries()[0], qRgb(255, 0, 0));
    b.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(b.Image().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_TRUE(b.PaletteEntries().empty());
}
