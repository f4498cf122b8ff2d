// SPDX-License-Identifier: GPL-2.0-or-later
// The reads of fields that a short record may leave out: zero or empty where the data ends,
// never a read outside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "graphics/ByteReader.h"

namespace {

// 01 02 FE FF 00 00 C0 3F: a byte, a 16-bit value, and 1.5 as a little-endian float.
const std::vector<std::uint8_t> kData = {0x01, 0x02, 0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F};

TByteReader Reader() {
    return TByteReader(kData.data(), kData.size(), "Test");
}

} // namespace

TEST(ByteReader, LittleEndianFieldsOfEachTypeReadAsZeroPastTheEnd) {
    const TByteReader in = Reader();
    EXPECT_EQ(in.LEOrZero<std::uint8_t>(0), 0x01);
    EXPECT_EQ(in.LEOrZero<std::uint16_t>(0), 0x0201);
    EXPECT_EQ(in.LEOrZero<std::int16_t>(2), -2);
    EXPECT_EQ(in.LEOrZero<char16_t>(2), u'\xFFFE');
    EXPECT_EQ(in.LEOrZero<std::uint32_t>(0), 0xFFFE0201u);
    EXPECT_EQ(in.LEOrZero<std::int32_t>(2), 0x0000FFFE);
    EXPECT_EQ(in.LEOrZero<float>(4), 1.5f);
    // A field that crosses the end, or starts past it, is zero.
    EXPECT_EQ(in.LEOrZero<std::uint8_t>(8), 0);
    EXPECT_EQ(in.LEOrZero<std::int16_t>(7), 0);
    EXPECT_EQ(in.LEOrZero<std::uint32_t>(5), 0u);
    EXPECT_EQ(in.LEOrZero<float>(std::numeric_limits<std::uint64_t>::max() - 1), 0.0f);
}

TEST(ByteReader, ArraysFitOnlyWhenEveryItemLiesInside) {
    const TByteReader in = Reader();
    EXPECT_TRUE(in.HasArray(0, 2, 4));
    EXPECT_TRUE(in.HasArray(2, 3, 2));
    EXPECT_FALSE(in.HasArray(2, 4, 2));
    EXPECT_TRUE(in.HasArray(8, 0, 4));
    EXPECT_FALSE(in.HasArray(9, 0, 4));
    // A count whose byte size overflows does not wrap round to a small one.
    EXPECT_FALSE(in.HasArray(0, std::uint64_t(1) << 62, 8));
}

TEST(ByteReader, PartOrEmptyIsEmptyWhereAPartWouldFail) {
    const TByteReader in = Reader();
    const TByteReader part = in.PartOrEmpty(2, 4);
    ASSERT_EQ(part.Size(), 4u);
    EXPECT_EQ(part.LEOrZero<std::uint16_t>(0), 0xFFFE);
    EXPECT_EQ(part.LEOrZero<std::uint16_t>(3), 0); // the part's own end, not the data's
    for (const auto& [offset, count] : {std::pair<std::uint64_t, std::uint64_t>{6, 3},
                                        {9, 0},
                                        {1, std::numeric_limits<std::uint64_t>::max()}}) {
        EXPECT_THROW(in.Part(offset, count), EInvalidGraphic) << offset << "+" << count;
        EXPECT_EQ(in.PartOrEmpty(offset, count).Size(), 0u) << offset << "+" << count;
    }
}
