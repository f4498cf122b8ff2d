// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QTransform>

#include "LayeredSupport.h"
#include "Samples.h"
#include "graphics/PcdReader.h"

using namespace layeredtest;

namespace {

// The PCD reader is tested here in three ways: samples decoded and compared with ImageMagick's
// reading, one sample with changed rotation bits compared with its own upright decoding turned by
// Qt, and cut or altered bytes that must end in EInvalidGraphic. The last two tests build their
// input from the first valid sample and give way to SAMPLES_MISSING without one. The low two bits
// of the byte at this offset hold the number of quarter turns.
constexpr std::size_t kRotationByte = 0xE02;

std::vector<std::uint8_t> FirstValidSample() {
    for (const auto& s : Samples("pcd"))
        if (s.Valid) return ReadWholeFileBytes(s.Path);
    return {};
}

} // namespace

TEST(PcdReader, SamplesLoadAtBaseSizeWithTheColoursImageMagickReads) {
    auto samples = Samples("pcd");
    if (samples.empty()) SAMPLES_MISSING("pcd");
    for (const auto& s : samples) {
        SCOPED_TRACE(s.Name);
        ASSERT_TRUE(s.Valid);
        QImage ours = Decode(ReadPcdPicture, ReadWholeFileBytes(s.Path));
        EXPECT_EQ(ours.width(), 768);
        EXPECT_EQ(ours.height(), 512);
        TDifference d = Compare(ours, ImageMagickReference("samples/" + s.Name, s.Path, "pcd"));
        EXPECT_GE(d.Max, 0);
        EXPECT_LE(d.Max, 2);
        EXPECT_LE(d.Mean, 0.5);
    }
}

TEST(PcdReader, TurnsPortraitScansAsTheRotationBitsSay) {
    auto bytes = FirstValidSample();
    if (bytes.empty()) SAMPLES_MISSING("pcd");
    QImage upright = Decode(ReadPcdPicture, bytes);
    for (int turns : {1, 2, 3}) {
        SCOPED_TRACE(turns);
        auto turned = bytes;
        // Only the low two bits change; the rest of the byte stays as scanned. The expected
        // picture is right only while the sample's own rotation bits are zero, as it is turned
        // from the unedited decoding.
        turned[kRotationByte] = static_cast<std::uint8_t>((turned[kRotationByte] & ~3) | turns);
        QImage ours = Decode(ReadPcdPicture, turned);
        EXPECT_EQ(ours.width(), turns == 2 ? 768 : 512);
        // Counter-clockwise quarter turns; QTransform turns clockwise on screen.
        QImage expected = upright.transformed(QTransform().rotate(-90.0 * turns));
        EXPECT_EQ(Compare(ours, expected).Max, 0);
        if (turns != 2) {
            // ImageMagick agrees on portrait scans (it leaves upside-down ones as they are).
            auto path = WriteTemp("turned.pcd", turned);
            TDifference d =
                Compare(ours, ImageMagickReference(reference::TestKey("pcd"), path, "pcd"));
            EXPECT_GE(d.Max, 0);
            EXPECT_LE(d.Max, 2);
        }
    }
}

TEST(PcdReader, RefusesOtherFilesAndTruncatedOnes) {
    auto bytes = FirstValidSample();
    if (bytes.empty()) SAMPLES_MISSING("pcd");
    auto truncated = bytes;
    // One byte short of the base image, which starts at 0x30000 and takes one and a half bytes per
    // pixel: 196608 + 589824 - 1 = 786431 bytes.
    truncated.resize(0x30000 + 768 * 512 * 3 / 2 - 1);
    EXPECT_THROW(ReadPcdPicture(truncated.data(), truncated.size()), EInvalidGraphic);
    truncated.push_back(0); // just long enough for the base image
    EXPECT_EQ(ReadPcdPicture(truncated.data(), truncated.size())->Width(), 768);
    auto overview = bytes;
    std::memcpy(overview.data() + 0x800, "PCD_OPA", 7);
    EXPECT_THROW(ReadPcdPicture(overview.data(), overview.size()), EInvalidGraphic);
    // The buffer ends before offset 0x800, so the reader has to check the size before it looks for
    // the signature.
    std::vector<std::uint8_t> tiny(100, 0);
    EXPECT_THROW(ReadPcdPicture(tiny.data(), tiny.size()), EInvalidGraphic);
}
