// SPDX-License-Identifier: GPL-2.0-or-later
// TJPEGImage decoding a large photograph and encoding it at quality 80, each beside the
// same work done by libjpeg-turbo alone (jpeglib in memory, same settings, same output
// rows), in the same run. Prints the ratio of our time to the library's.
//
//   jpeg_bench [photo.jpg] [Google Benchmark options]
// The default photo is the largest of the shared samples.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "../LibjpegReference.h"
#include "../RatioReporter.h"
#include "graphics/JpegImage.h"

namespace {

std::string gPhoto =
    std::string(LUMIVEL_SAMPLES_DIR) + "/photos/edgar-castrejon-1CsaVdwfIew-unsplash.jpg";
// LoadPhoto fills both globals once, before a benchmark runs: the file's bytes feed the two
// decoders, and the pixels decoded from them feed the two encoders. The benchmarks only read them,
// so each pair works on identical input.
std::vector<std::uint8_t> gFile;
TBitmap gPixels;

void LoadPhoto() {
    std::ifstream in(gPhoto, std::ios::binary);
    gFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be opened and one with no bytes both leave the vector empty, so this one
    // test covers both and ends the program with status 1.
    if (gFile.empty()) {
        std::fprintf(stderr, "cannot read %s\n", gPhoto.c_str());
        std::exit(1);
    }
    TJPEGImage jpeg;
    jpeg.LoadFromData(gFile.data(), gFile.size());
    gPixels = jpeg.Bitmap();
}

void DecodeTJPEGImage(benchmark::State& state) {
    for (auto _ : state) {
        TJPEGImage jpeg;
        jpeg.LoadFromData(gFile.data(), gFile.size());
        jpeg.DIBNeeded();
        benchmark::DoNotOptimize(jpeg.Width());
    }
}

// The library alone: the same blue-green-red rows into a buffer of the same size.
void DecodeLibjpeg(benchmark::State& state) {
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr err{};
        // The error manager has to be in place before jpeg_create_decompress, which already
        // reports its errors through it. The standard one exits the process on a fatal error, so
        // no recovery path follows.
        info.err = jpeg_std_error(&err);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, gFile.data(), gFile.size());
        jpeg_read_header(&info, TRUE);
        // Set between these two calls because jpeg_read_header resets the output settings to
        // defaults and jpeg_start_decompress fixes them.
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        // Rounds each row up to a multiple of 4 bytes: a width of 5 gives 15 + 3 = 18, masked to
        // 16, while a width of 4 stays at 12.
        const std::size_t stride = (std::size_t(info.output_width) * 3 + 3) & ~std::size_t(3);
        auto* pixels = static_cast<std::uint8_t*>(std::malloc(stride * info.output_height));
        // jpeg_read_scanlines advances output_scanline and may deliver fewer rows than asked, so
        // the row pointers are rebuilt from it on each pass. With 10 rows left, the requests are
        // at most 4, 4 and 2 when every one is met in full.
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[4];
            int n = 0;
            for (; n < 4 && info.output_scanline + n < info.output_height; ++n)
                rows[n] = pixels + stride * (info.output_scanline + n);
            jpeg_read_scanlines(&info, rows, n);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
}

void EncodeTJPEGImage(benchmark::State& state) {
    for (auto _ : state) {
        TJPEGImage jpeg;
        jpeg.Assign(gPixels);
        jpeg.SetCompressionQuality(80);
        benchmark::DoNotOptimize(jpeg.Data().size());
    }
}

void EncodeLibjpeg(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeWithLibjpeg(gPixels.Image(), 80));
}

} // namespace

int main(int argc, char** argv) {
    TakePhotoArgument(argc, argv, gPhoto);
    LoadPhoto();
    std::printf("%s: %d x %d, %zu bytes\n", gPhoto.c_str(), gPixels.Width(), gPixels.Height(),
                gFile.size());
    benchmark::RegisterBenchmark("DecodeLibjpeg", DecodeLibjpeg)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DecodeTJPEGImage", DecodeTJPEGImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EncodeLibjpeg", EncodeLibjpeg)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EncodeTJPEGImage", EncodeTJPEGImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered ones exactly. A zero ratio prints no line; 1.250 means
    // our time is a quarter longer than the library's.
    auto ratio = [&](const char* ours, const char* library) {
        if (const double r = reporter.Ratio(ours, library))
            std::printf("%s / %s: %.3f\n", ours, library, r);
    };
    ratio("DecodeTJPEGImage", "DecodeLibjpeg");
    ratio("EncodeTJPEGImage", "EncodeLibjpeg");
    benchmark::Shutdown();
    return 0;
}
