// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "WholeFile.h"
#include "graphics/Picture.h"
#include "graphics/PictureFormats.h"

// Checks that a picture owns a copy of its graphic and that it loads files through the format
// registry. A change counter hooked to OnChange shows one notice each for setting, resizing and
// clearing, while the copy in the second picture keeps its size. The loading test registers a tiny
// format of its own and writes its files to the temporary directory.
TEST(Picture, CopiesOnAssignmentAndNotifiesChanges) {
    TPicture a;
    int changes = 0;
    a.OnChange = [&](TPicture&) { ++changes; };
    TBitmap b(4, 3);
    a.SetGraphic(&b);
    EXPECT_EQ(changes, 1);
    EXPECT_NE(a.Graphic(), &b);
    EXPECT_EQ(a.Width(), 4);

    TPicture c;
    c = a;
    EXPECT_NE(c.Graphic(), a.Graphic());
    EXPECT_EQ(c.Height(), 3);

    a.Bitmap().SetSize(8, 8); // a change of the graphic reaches the picture
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(c.Width(), 4);
    a.Clear();
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(changes, 3);
}

TEST(Picture, LoadsThroughTheRegistryByExtensionWithoutRegardToCase) {
    RegisterPictureFormat("tstpic", "Test pictures",
                          [](const std::uint8_t* data, std::size_t size, const TDecodeLimits&) {
                              if (size < 2) throw EInvalidGraphic("Bitmap image is not valid");
                              // The two bytes of a test file are the width and the height, so the
                              // loaded size shows that this decoder ran.
                              return std::unique_ptr<TGraphic>(new TBitmap(data[0], data[1]));
                          });
    auto dir = std::filesystem::temp_directory_path();
    // The upper-case extension has to find the format registered in lower case.
    auto good = dir / "lumivel-picture.TSTPIC";
    WriteWholeFile(good, "\x07\x05");
    auto bad = dir / "lumivel-picture-bad.tstpic";
    WriteWholeFile(bad, "\x07");

    TPicture p;
    p.LoadFromFile(good.string());
    EXPECT_EQ(p.Width(), 7);
    EXPECT_EQ(p.Height(), 5);
    EXPECT_THROW(p.LoadFromFile(bad.string()), EInvalidGraphic);
    EXPECT_EQ(p.Width(), 7); // a failed load keeps the picture
    // An extension nobody registered and a missing file of a known format end in the same
    // exception type.
    EXPECT_THROW(p.LoadFromFile((dir / "x.unknownext").string()), EInvalidGraphic);
    EXPECT_THROW(p.LoadFromFile((dir / "missing.tstpic").string()), EInvalidGraphic);
    std::filesystem::remove(good);
    std::filesystem::remove(bad);
}
