// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/JpegCodec.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

#include "core/Processors.h"
#include "graphics/ImageConversion.h"
#include "graphics/JpegCoefficients.h"
#include "graphics/Orientation.h"
#include "graphics/ReaderLimits.h"

// libjpeg reports errors through error_exit, which must not return. It jumps back to the
// setjmp of the step that called the library; each step is a plain function whose frame
// holds no object with a destructor, so the jump skips nothing. The caller then throws.

namespace {

// Progressive files may repeat scans without end, each one a pass over the whole picture.
constexpr int kMaxScans = 500;

struct TErrorManager {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool OutOfMemory;
    char Warning[JMSG_LENGTH_MAX]; // the first warning, empty when none
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message);
    err->OutOfMemory = cinfo->err->msg_code == JERR_OUT_OF_MEMORY;
    std::longjmp(err->Jump, 1);
}

// The first warning that data is missing (a file that ends early) is kept for the caller;
// other warnings and trace messages stay silent. Nothing is printed.
void EmitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
    // Only data missing from the file counts: writers often leave harmless slips (stray
    // bytes before a marker) that every viewer passes over.
    const int code = cinfo->err->msg_code;
    if (level < 0 && err->Warning[0] == 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        (*cinfo->err->format_message)(cinfo, err->Warning);
}
void OutputMessage(j_common_ptr) {}

void InitErrors(TErrorManager& err) {
    jpeg_std_error(&err.Pub);
    err.Pub.error_exit = ErrorExit;
    err.Pub.emit_message = EmitMessage;
    err.Pub.output_message = OutputMessage;
    err.Message[0] = 0;
    err.OutOfMemory = false;
    err.Warning[0] = 0;
}

[[noreturn]] void Fail(const char* fault) {
    FailPicture("JPEG", fault);
}

[[noreturn]] void Fail(const TErrorManager& err) {
    if (err.OutOfMemory) throw EOutOfMemory();
    FailPictureLibrary("JPEG", err.Message, "erreur du décodeur");
}

void ProgressMonitor(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
        std::snprintf(err->Message, sizeof err->Message, "trop de passes");
        std::longjmp(err->Jump, 1);
    }
}

// Enough for the coefficient buffers of a progressive picture of that size (two bytes per
// sample of up to four full-size components), yet a bound for hostile headers.
long DecoderMemory(const jpeg_decompress_struct& info) {
    return static_cast<long>(64LL * 1024 * 1024 +
                             std::int64_t(info.image_width) * info.image_height * 8);
}

struct TDecoder {
    jpeg_decompress_struct Info{};
    TErrorManager Err;
    jpeg_progress_mgr Progress{};
    TJpegCoefficientStore Coefficients;
    bool Created = false;

    TDecoder() {
        Info.err = &Err.Pub;
        InitErrors(Err);
        Progress.progress_monitor = ProgressMonitor;
    }
    ~TDecoder() {
        if (Created) jpeg_destroy_decompress(&Info);
    }
    TDecoder(const TDecoder&) = delete;
    TDecoder& operator=(const TDecoder&) = delete;
};

// The data of a file read a part at a time. Its end reads as the end of data in memory
// does: an end-of-picture marker after the library's warning.
struct TFileSource {
    jpeg_source_mgr Pub{};
    int Fd = -1;
    JOCTET Buffer[64 * 1024];
};

void InitFileSource(j_decompress_ptr) {}
void TermFileSource(j_decompress_ptr) {}

boolean FillFileSource(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<TFileSource*>(cinfo->src);
    ssize_t got = 0;
    do
        got = read(src->Fd, src->Buffer, sizeof src->Buffer);
    while (got < 0 && errno == EINTR);
    // A failed read fails the decode (the caller may read the file whole, and say why).
    if (got < 0) ERREXIT(cinfo, JERR_FILE_READ);
    if (got == 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->Buffer[0] = 0xFF;
        src->Buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->Pub.next_input_byte = src->Buffer;
    src->Pub.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void SkipFileSource(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr& pub = *cinfo->src;
    while (count > static_cast<long>(pub.bytes_in_buffer)) {
        count -= static_cast<long>(pub.bytes_in_buffer);
        FillFileSource(cinfo);
    }
    pub.next_input_byte += count;
    pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

// Reads from the data in memory, or from the file when file is set.
bool ReadHeaderStep(TDecoder& d, const std::uint8_t* data, std::size_t size, TFileSource* file) {
    if (setjmp(d.Err.Jump)) return false;
    jpeg_create_decompress(&d.Info);
    d.Created = true;
    d.Coefficients.Attach(&d.Info);
    d.Info.progress = &d.Progress;
    if (file) {
        file->Pub.init_source = InitFileSource;
        file->Pub.fill_input_buffer = FillFileSource;
        file->Pub.skip_input_data = SkipFileSource;
        file->Pub.resync_to_restart = jpeg_resync_to_restart;
        file->Pub.term_source = TermFileSource;
        d.Info.src = &file->Pub;
    } else {
        jpeg_mem_src(&d.Info, data, static_cast<unsigned long>(size));
    }
    jpeg_save_markers(&d.Info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d.Info, TRUE);
    return true;
}

void ReadHeader(TDecoder& d, const std::uint8_t* data, std::size_t size,
                const TDecodeLimits& limits, TFileSource* file = nullptr) {
    if ((!data && !file) || size == 0) Fail("fichier vide");
    if (!ReadHeaderStep(d, data, size, file)) Fail(d.Err);
    const jpeg_decompress_struct& info = d.Info;
    CheckPictureSize(info.image_width, info.image_height, limits, "JPEG");
    d.Info.mem->max_memory_to_use = DecoderMemory(info);
    // Huffman-coded data takes at least one bit per 8 x 8 block of its first component;
    // a file far shorter than that cannot hold the picture it declares.
    if (!info.arith_code)
        CheckDataFills(std::uint64_t(info.image_width / 8) * (info.image_height / 8) / 8, size,
                       "JPEG");
    bool known = (info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE) ||
                 (info.num_components == 3 &&
                  (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB)) ||
                 (info.num_components == 4 &&
                  (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK));
    if (!known) Fail("espace de couleurs non pris en charge");
}

int OrientationOf(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
            std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(m->data, m->data_length);
    return 1;
}

struct TPixelTarget {
    std::uint8_t* Bits; // first row of the image
    std::size_t BytesPerLine;
    std::uint8_t* CmykRow; // scratch row for four-component output, or nullptr
    bool AdobeInverted;
    bool GreyFromCmyk; // CMYK converted, then reduced to grey
};

// Writes one row of CMYK samples as blue, green, red (or grey). Photoshop writes
// Adobe-marked CMYK inverted (0 is full ink); others write 0 as no ink.
void CmykRowToTarget(const std::uint8_t* cmyk, std::uint8_t* out, int width, bool inverted,
                     bool grey) {
    for (int x = 0; x < width; ++x, cmyk += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        unsigned r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
        if (grey) {
            out[x] = static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8);
        } else {
            out[3 * x] = static_cast<std::uint8_t>(b);
            out[3 * x + 1] = static_cast<std::uint8_t>(g);
            out[3 * x + 2] = static_cast<std::uint8_t>(r);
        }
    }
}

// Reads every output row into the target; runs inside a step, under its setjmp.
void ReadRows(TDecoder& d, const TPixelTarget& target) {
    const int width = static_cast<int>(d.Info.output_width);
    while (d.Info.output_scanline < d.Info.output_height) {
        std::uint8_t* row = target.Bits + target.BytesPerLine * d.Info.output_scanline;
        if (target.CmykRow) {
            JSAMPROW rows[1] = {target.CmykRow};
            if (jpeg_read_scanlines(&d.Info, rows, 1) != 1) break;
            CmykRowToTarget(target.CmykRow, row, width, target.AdobeInverted, target.GreyFromCmyk);
        } else {
            JSAMPROW rows[4];
            int n = 0;
            for (; n < 4 && d.Info.output_scanline + n < d.Info.output_height; ++n)
                rows[n] = row + target.BytesPerLine * n;
            if (jpeg_read_scanlines(&d.Info, rows, n) == 0) break;
        }
    }
}

bool DecodeStep(TDecoder& d, const TPixelTarget& target) {
    if (setjmp(d.Err.Jump)) return false;
    jpeg_start_decompress(&d.Info);
    d.Coefficients.StartLastPass();
    ReadRows(d, target);
    jpeg_finish_decompress(&d.Info);
    return true;
}

bool DcComplete(const jpeg_decompress_struct& info) {
    for (int c = 0; c < info.num_components; ++c)
        if (info.coef_bits[c][0] < 0) return false;
    return true;
}

// At an eighth of its size a picture shows only the blocks' DC coefficients, which a
// progressive file sends in its first scans: reads scans until every component has its DC
// (its last bits of precision may still be missing), shows them, and leaves the rest of
// the file unread.
bool DecodeDcStep(TDecoder& d, const TPixelTarget& target) {
    if (setjmp(d.Err.Jump)) return false;
    d.Info.buffered_image = TRUE;
    d.Info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&d.Info);
    for (;;) {
        const int status = jpeg_consume_input(&d.Info);
        if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED) break;
        if (status == JPEG_SCAN_COMPLETED && DcComplete(d.Info)) break;
    }
    jpeg_start_output(&d.Info, d.Info.input_scan_number);
    ReadRows(d, target);
    return true;
}

// Asks for the pixels at eighths/8 of the picture's size (1 to 8), rounded up.
bool ScaleStep(TDecoder& d, int eighths) {
    if (setjmp(d.Err.Jump)) return false;
    d.Info.scale_num = static_cast<unsigned>(eighths);
    d.Info.scale_denom = 8;
    jpeg_calc_output_dimensions(&d.Info);
    return true;
}

QImage GreyImage(int width, int height) {
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull()) return image;
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    image.setColorTable(table);
    return image;
}

// The encoder's output: a buffer of its own that doubles when full. The library never
// owns it, so a failure at any point leaves one buffer for the destructor to free.
struct TOutput {
    jpeg_destination_mgr Pub{};
    unsigned char* Buffer = nullptr;
    std::size_t Capacity = 0;
    std::size_t Used = 0; // bytes before Pub.next_output_byte's buffer position
};

void InitOutput(j_compress_ptr cinfo) {
    auto* out = reinterpret_cast<TOutput*>(cinfo->dest);
    out->Pub.next_output_byte = out->Buffer;
    out->Pub.free_in_buffer = out->Capacity;
}

boolean GrowOutput(j_compress_ptr cinfo) {
    auto* out = reinterpret_cast<TOutput*>(cinfo->dest);
    const std::size_t capacity = out->Capacity * 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(out->Buffer, capacity));
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
    out->Buffer = grown;
    out->Pub.next_output_byte = grown + out->Capacity;
    out->Pub.free_in_buffer = capacity - out->Capacity;
    out->Capacity = capacity;
    return TRUE;
}

void TermOutput(j_compress_ptr cinfo) {
    auto* out = reinterpret_cast<TOutput*>(cinfo->dest);
    out->Used = out->Capacity - out->Pub.free_in_buffer;
}

struct TEncoder {
    jpeg_compress_struct Info{};
    TErrorManager Err;
    TOutput Output;
    bool Created = false;

    TEncoder() {
        Info.err = &Err.Pub;
        InitErrors(Err);
        Output.Pub.init_destination = InitOutput;
        Output.Pub.empty_output_buffer = GrowOutput;
        Output.Pub.term_destination = TermOutput;
    }
    ~TEncoder() {
        if (Created) jpeg_destroy_compress(&Info);
        std::free(Output.Buffer);
    }
    TEncoder(const TEncoder&) = delete;
    TEncoder& operator=(const TEncoder&) = delete;
};

struct TPixelSource {
    const std::uint8_t* Bits;
    std::size_t BytesPerLine;
    int Width, Height;
    J_COLOR_SPACE Space;
    int Components;
};

// Creates the encoder for the picture and writes the headers; runs under the caller's setjmp.
void StartEncoder(TEncoder& e, int width, int height, J_COLOR_SPACE space, int components,
                  int quality, bool grayscale) {
    jpeg_create_compress(&e.Info);
    e.Created = true;
    e.Output.Capacity = 64 * 1024;
    e.Output.Buffer = static_cast<unsigned char*>(std::malloc(e.Output.Capacity));
    if (!e.Output.Buffer) ERREXIT1(&e.Info, JERR_OUT_OF_MEMORY, 10);
    e.Info.dest = &e.Output.Pub;
    e.Info.image_width = static_cast<JDIMENSION>(width);
    e.Info.image_height = static_cast<JDIMENSION>(height);
    e.Info.input_components = components;
    e.Info.in_color_space = space;
    jpeg_set_defaults(&e.Info);
    jpeg_set_quality(&e.Info, quality, TRUE);
    if (grayscale) jpeg_set_colorspace(&e.Info, JCS_GRAYSCALE);
    jpeg_start_compress(&e.Info, TRUE);
}

bool EncodeStep(TEncoder& e, const TPixelSource& src, int quality, bool grayscale) {
    if (setjmp(e.Err.Jump)) return false;
    StartEncoder(e, src.Width, src.Height, src.Space, src.Components, quality, grayscale);
    while (e.Info.next_scanline < e.Info.image_height) {
        JSAMPROW rows[8];
        int n = 0;
        for (; n < 8 && e.Info.next_scanline + n < e.Info.image_height; ++n)
            rows[n] =
                const_cast<JSAMPROW>(src.Bits + src.BytesPerLine * (e.Info.next_scanline + n));
        jpeg_write_scanlines(&e.Info, rows, n);
    }
    jpeg_finish_compress(&e.Info);
    return true;
}

// Rows decoded at a time on their way from the decoder to the encoder.
constexpr int kTranscodeBandRows = 16;

// jpeg_start_decompress, which reads the whole input of a file that holds its whole
// coefficients.
bool StartDecodeStep(TDecoder& d) {
    if (setjmp(d.Err.Jump)) return false;
    jpeg_start_decompress(&d.Info);
    d.Coefficients.StartLastPass();
    return true;
}

// Decodes up to a band of rows into band; the rows decoded. A file that ends early still
// gives every row (grey), as DecodeJpeg's do. Runs under the decoder's setjmp.
int DecodeBand(TDecoder& d, std::uint8_t* band, std::size_t stride) {
    JSAMPROW rows[kTranscodeBandRows];
    int n = 0;
    for (; n < kTranscodeBandRows && d.Info.output_scanline + n < d.Info.output_height; ++n)
        rows[n] = band + stride * n;
    int filled = 0;
    while (filled < n) {
        const JDIMENSION got = jpeg_read_scanlines(&d.Info, rows + filled, n - filled);
        if (got == 0) break;
        filled += static_cast<int>(got);
    }
    return filled;
}

void EncodeBand(TEncoder& e, std::uint8_t* band, std::size_t stride, int rowCount) {
    JSAMPROW rows[kTranscodeBandRows];
    for (int i = 0; i < rowCount; ++i)
        rows[i] = band + stride * i;
    jpeg_write_scanlines(&e.Info, rows, static_cast<JDIMENSION>(rowCount));
}

// Decodes into a band of rows and encodes each band as it fills, after StartDecodeStep.
// Either library's error jumps back here; the caller tells which one failed by its message.
bool TranscodeStep(TDecoder& d, TEncoder& e, int quality, std::uint8_t* band) {
    if (setjmp(d.Err.Jump)) return false;
    if (setjmp(e.Err.Jump)) return false;
    const std::size_t stride = std::size_t(d.Info.output_width) * 3;
    StartEncoder(e, static_cast<int>(d.Info.output_width), static_cast<int>(d.Info.output_height),
                 JCS_EXT_BGR, 3, quality, false);
    while (d.Info.output_scanline < d.Info.output_height) {
        const int filled = DecodeBand(d, band, stride);
        if (filled == 0) break;
        EncodeBand(e, band, stride, filled);
    }
    jpeg_finish_decompress(&d.Info);
    jpeg_finish_compress(&e.Info);
    return true;
}

// The bands between a decoder on the calling thread and its encoder on a thread of its own.
// For a file that holds its whole coefficients: the encoder, the slower of the two, no
// longer holds the decoder back, whose rows go back to the system sooner.
class TBandPipe {
public:
    static constexpr std::size_t kBands = 3;

    explicit TBandPipe(std::size_t bandBytes) {
        for (std::vector<std::uint8_t>& band : FBands)
            band.resize(bandBytes);
    }
    // The band to fill next, once the encoder is done with it; nullptr once stopped.
    std::uint8_t* Free() {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FStopped || FFilled - FEncoded < kBands; });
        return FStopped ? nullptr : FBands[FFilled % kBands].data();
    }
    void Hand(int rowCount) {
        {
            std::lock_guard lock(FMutex);
            FRows[FFilled % kBands] = rowCount;
            ++FFilled;
        }
        FChanged.notify_all();
    }
    // The band to encode next and its rows; nullptr after the last one, or once stopped.
    std::uint8_t* Next(int& rowCount) {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FStopped || FEncoded < FFilled || FEnded; });
        if (FStopped || FEncoded == FFilled) return nullptr;
        rowCount = FRows[FEncoded % kBands];
        return FBands[FEncoded % kBands].data();
    }
    void Done() {
        Change([this] { ++FEncoded; });
    }
    // No more bands come.
    void End() {
        Change([this] { FEnded = true; });
    }
    // One side failed: the other one stops.
    void Stop() {
        Change([this] { FStopped = true; });
    }
    bool Stopped() {
        std::lock_guard lock(FMutex);
        return FStopped;
    }

private:
    template <class TChange> void Change(TChange change) {
        {
            std::lock_guard lock(FMutex);
            change();
        }
        FChanged.notify_all();
    }

    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<std::uint8_t> FBands[kBands];
    int FRows[kBands] = {};
    std::size_t FFilled = 0;  // bands handed to the encoder
    std::size_t FEncoded = 0; // bands the encoder is done with
    bool FEnded = false;
    bool FStopped = false;
};

// The encoder's side, on its own thread: false when the encoder failed.
bool EncodeBandsStep(TEncoder& e, TBandPipe& pipe, int width, int height, int quality) {
    if (setjmp(e.Err.Jump)) return false;
    StartEncoder(e, width, height, JCS_EXT_BGR, 3, quality, false);
    const std::size_t stride = std::size_t(width) * 3;
    int rowCount = 0;
    while (std::uint8_t* band = pipe.Next(rowCount)) {
        EncodeBand(e, band, stride, rowCount);
        pipe.Done();
    }
    // Stopped for the decoder's failure, which the caller reports.
    if (!pipe.Stopped()) jpeg_finish_compress(&e.Info);
    return true;
}

// The decoder's side: false when the decoder failed.
bool DecodeBandsStep(TDecoder& d, TBandPipe& pipe) {
    if (setjmp(d.Err.Jump)) return false;
    const std::size_t stride = std::size_t(d.Info.output_width) * 3;
    while (d.Info.output_scanline < d.Info.output_height) {
        std::uint8_t* band = pipe.Free();
        if (!band) return true; // the encoder failed and says why
        const int filled = DecodeBand(d, band, stride);
        if (filled == 0) break;
        pipe.Hand(filled);
    }
    jpeg_finish_decompress(&d.Info);
    return true;
}

bool IsGreyPalette(const QImage& image) {
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() != 256) return false;
    for (int i = 0; i < 256; ++i)
        if (image.color(i) != qRgb(i, i, i)) return false;
    return true;
}

} // namespace

TJpegInfo ReadJpegInfo(const std::uint8_t* data, std::size_t size, const TDecodeLimits& limits) {
    TDecoder d;
    ReadHeader(d, data, size, limits);
    TJpegInfo info;
    info.Width = static_cast<int>(d.Info.image_width);
    info.Height = static_cast<int>(d.Info.image_height);
    info.Components = d.Info.num_components;
    info.Orientation = OrientationOf(d.Info);
    return info;
}

QImage DecodeJpeg(const std::uint8_t* data, std::size_t size, bool grayscale, int scaleEighths,
                  std::string* warning) {
    TDecoder d;
    ReadHeader(d, data, size, TDecodeLimits{});
    if (scaleEighths != 8 && !ScaleStep(d, std::clamp(scaleEighths, 1, 8))) Fail(d.Err);
    const bool fourComponents = d.Info.num_components == 4;
    const bool grey = grayscale || d.Info.num_components == 1;
    d.Info.out_color_space = fourComponents ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    const int width =
        static_cast<int>(scaleEighths != 8 ? d.Info.output_width : d.Info.image_width);
    const int height =
        static_cast<int>(scaleEighths != 8 ? d.Info.output_height : d.Info.image_height);

    QImage image =
        Allocated(grey ? GreyImage(width, height) : QImage(width, height, QImage::Format_BGR888));
    std::vector<std::uint8_t> cmykRow(fourComponents ? std::size_t(width) * 4 : 0);
    TPixelTarget target{image.bits(), static_cast<std::size_t>(image.bytesPerLine()),
                        fourComponents ? cmykRow.data() : nullptr, d.Info.saw_Adobe_marker != 0,
                        fourComponents && grey};
    const bool dcOnly = scaleEighths == 1 && d.Info.progressive_mode;
    if (!(dcOnly ? DecodeDcStep(d, target) : DecodeStep(d, target))) Fail(d.Err);
    if (warning) *warning = d.Err.Warning;
    return image;
}

std::vector<std::uint8_t> EncodeJpeg(const QImage& image, int quality, bool grayscale) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        FailPicture("JPEG", "image vide");
    quality = std::clamp(quality, 1, 100);
    QImage pixels = image;
    TPixelSource src{};
    if (pixels.format() == QImage::Format_BGR888) {
        src.Space = JCS_EXT_BGR;
        src.Components = 3;
    } else if (pixels.format() == QImage::Format_RGB32) {
        src.Space = JCS_EXT_BGRX; // little-endian 0xffRRGGBB is blue, green, red, pad
        src.Components = 4;
    } else if (grayscale && IsGreyPalette(pixels)) {
        src.Space = JCS_GRAYSCALE;
        src.Components = 1;
    } else {
        pixels = FlattenedOnWhite(pixels);
        src.Space = JCS_EXT_BGR;
        src.Components = 3;
    }
    src.Bits = pixels.constBits();
    src.BytesPerLine = static_cast<std::size_t>(pixels.bytesPerLine());
    src.Width = pixels.width();
    src.Height = pixels.height();

    TEncoder e;
    if (!EncodeStep(e, src, quality, grayscale)) Fail(e.Err);
    return std::vector<std::uint8_t>(e.Output.Buffer, e.Output.Buffer + e.Output.Used);
}

namespace {

// After StartDecodeStep, with the encoder on a thread of its own; false, with the failing
// side's message set, when either fails. Nothing is encoded when no thread can be had.
bool TranscodePiped(TDecoder& d, TEncoder& e, int quality, bool& started) {
    TBandPipe pipe(std::size_t(d.Info.output_width) * 3 * kTranscodeBandRows);
    bool encoded = false;
    std::thread encoder;
    try {
        encoder = std::thread([&] {
            encoded = EncodeBandsStep(e, pipe, static_cast<int>(d.Info.output_width),
                                      static_cast<int>(d.Info.output_height), quality);
            if (!encoded) pipe.Stop();
        });
    } catch (const std::system_error&) {
        started = false;
        return false;
    }
    started = true;
    const bool decoded = DecodeBandsStep(d, pipe);
    if (decoded)
        pipe.End();
    else
        pipe.Stop();
    encoder.join();
    return decoded && encoded;
}

// After the headers: see TranscodeJpeg.
bool TranscodeRead(TDecoder& d, int quality, std::vector<std::uint8_t>& out, std::string* warning) {
    if (d.Info.num_components == 4 || OrientationOf(d.Info) != 1) return false;
    // Grey comes out as equal blue, green and red, as a grey picture laid over white does.
    d.Info.out_color_space = JCS_EXT_BGR;
    quality = std::clamp(quality, 1, 100);
    TEncoder e;
    if (!StartDecodeStep(d)) Fail(d.Err);
    // A decode that holds the whole coefficients gives them back as fast as it can go,
    // where a processor is there for the encoder.
    bool piped = false;
    bool made = false;
    if (d.Coefficients.HeldBytes() > 0 && UsableProcessors() > 1)
        made = TranscodePiped(d, e, quality, piped);
    if (!piped) {
        std::vector<std::uint8_t> band(std::size_t(d.Info.output_width) * 3 * kTranscodeBandRows);
        made = TranscodeStep(d, e, quality, band.data());
    }
    if (!made) Fail(e.Err.Message[0] ? e.Err : d.Err);
    if (warning) *warning = d.Err.Warning;
    out.assign(e.Output.Buffer, e.Output.Buffer + e.Output.Used);
    return true;
}

} // namespace

bool TranscodeJpeg(const std::uint8_t* data, std::size_t size, int quality,
                   std::vector<std::uint8_t>& out, std::string* warning,
                   const TDecodeLimits& limits) {
    TDecoder d;
    ReadHeader(d, data, size, limits);
    return TranscodeRead(d, quality, out, warning);
}

bool TranscodeJpegFile(int fd, std::size_t size, int quality, std::vector<std::uint8_t>& out,
                       std::string* warning, const TDecodeLimits& limits) {
    auto file = std::make_unique<TFileSource>();
    file->Fd = fd;
    TDecoder d;
    ReadHeader(d, nullptr, size, limits, file.get());
    return TranscodeRead(d, quality, out, warning);
}
