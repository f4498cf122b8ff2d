// SPDX-License-Identifier: GPL-2.0-or-later
// The coefficients of progressive JPEG files are kept in memory of the decoder's own and
// given back while the rows become pixels: the pixels stay libjpeg's own reading of the file,
// byte for byte, and what the decode holds falls to nothing by its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "LibjpegFile.h"

#include "graphics/JpegCodec.h"
#include "graphics/JpegMarkers.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// Samples with detail in every channel, so that every scan carries coefficients.
Bytes Samples(int width, int height, int components) {
    Bytes samples(std::size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                samples[(std::size_t(y) * width + x) * components + c] =
                    static_cast<std::uint8_t>((x * (c + 1) + y * (3 - c)) ^ ((x * y) >> (c + 3)));
    return samples;
}

Bytes ProgressiveFile(int width, int height, int components, bool arithmetic = false) {
    return LibjpegEncode(width, height, components, components == 1 ? JCS_GRAYSCALE : JCS_RGB,
                         Samples(width, height, components), false, true, arithmetic);
}

// libjpeg's reading with its own memory manager: blue, green, red for colour, grey for
// grey, row after row without padding.
Bytes LibjpegRows(const Bytes& data) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    err.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t(info.output_width) * info.output_components;
    Bytes rows(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rows;
}

Bytes Rows(const QImage& image) {
    const std::size_t stride = std::size_t(image.width()) * (image.depth() / 8);
    Bytes rows;
    for (int y = 0; y < image.height(); ++y)
        rows.insert(rows.end(), image.constScanLine(y), image.constScanLine(y) + stride);
    return rows;
}

// Hears what the decodes of the thread hold.
class TRecorder final : public TJpegCoefficientMeter {
public:
    TRecorder() { SetJpegCoefficientMeter(this); }
    ~TRecorder() { SetJpegCoefficientMeter(nullptr); }
    TRecorder(const TRecorder&) = delete;
    TRecorder& operator=(const TRecorder&) = delete;
    void Holding(std::size_t bytes) noexcept override { Told.push_back(bytes); }
    std::vector<std::size_t> Told;
};

} // namespace

TEST(JpegCoefficients, PixelsAreLibjpegsOwnReadingOfEveryKindOfProgressiveFile) {
    const Bytes colour = ProgressiveFile(613, 419, 3);
    struct TCase {
        const char* Name;
        Bytes Data;
    } cases[] = {
        {"colour", colour},
        {"grey", ProgressiveFile(301, 203, 1)},
        // Its last scans are missing: the decoder smooths the blocks it has.
        {"ends early",
         Bytes(colour.begin(), colour.begin() + static_cast<long>(colour.size() / 3))},
        {"arithmetic", ProgressiveFile(129, 77, 3, true)},
        // Arrays large enough for huge pages.
        {"large", ProgressiveFile(2400, 1800, 3)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_GT(JpegProgressiveCoefficientBytes(c.Data.data(), c.Data.size()), 0u);
        const QImage decoded = DecodeJpeg(c.Data.data(), c.Data.size(), false);
        EXPECT_TRUE(Rows(decoded) == LibjpegRows(c.Data));
    }
}

TEST(JpegCoefficients, WhatADecodeHoldsFallsWhileItsRowsBecomePixelsAndEndsAtNothing) {
    const Bytes file = ProgressiveFile(2400, 1800, 3);
    const std::size_t estimate = JpegProgressiveCoefficientBytes(file.data(), file.size());
    for (const bool banded : {false, true}) {
        SCOPED_TRACE(banded ? "transcoded" : "decoded whole");
        TRecorder recorder;
        if (banded) {
            Bytes out;
            ASSERT_TRUE(TranscodeJpeg(file.data(), file.size(), 80, out));
        } else {
            DecodeJpeg(file.data(), file.size(), false);
        }
        const std::vector<std::size_t>& told = recorder.Told;
        ASSERT_GE(told.size(), 4u);
        // All of the coefficients once the input is read: what the headers announce.
        EXPECT_LE(told.front(), estimate);
        EXPECT_GT(told.front(), estimate * 9 / 10);
        // Then less at each step, and nothing at the end.
        for (std::size_t i = 1; i < told.size(); ++i)
            EXPECT_LT(told[i], told[i - 1]) << i;
        EXPECT_EQ(told.back(), 0u);
    }
    // A sequential file holds no whole-picture coefficients.
    TRecorder recorder;
    const Bytes baseline = LibjpegEncode(64, 48, 3, JCS_RGB, Samples(64, 48, 3), false, false);
    DecodeJpeg(baseline.data(), baseline.size(), false);
    EXPECT_TRUE(recorder.Told.empty());
}
