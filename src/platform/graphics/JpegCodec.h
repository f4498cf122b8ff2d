// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "graphics/ReaderLimits.h"

// JPEG coding with libjpeg-turbo. Every failure of the library, and every datastream it
// cannot read, is thrown as EInvalidGraphic (EOutOfMemory when memory runs out); the
// library never prints anything.

struct TJpegInfo {
    int Width = 0; // as stored in the frame
    int Height = 0;
    int Components = 0;  // 1 grey, 3 colour, 4 CMYK or YCCK
    int Orientation = 1; // EXIF orientation, 1 when none
};

// Reads the headers up to the first scan; refuses pictures beyond the limits, and files
// too short to hold the picture they declare.
TJpegInfo ReadJpegInfo(const std::uint8_t* data, std::size_t size,
                       const TDecodeLimits& limits = {});

// Decodes the pixels as stored (orientation not applied): Format_BGR888 for colour,
// Format_Indexed8 with a grey palette for grey sources or when grayscale is set. CMYK and
// YCCK come out in RGB, Adobe's inverted CMYK included. scaleEighths below 8 decodes at
// that many eighths of the size (rounded up), far faster: libjpeg-turbo's scaled decoding.
// A file whose data ends early still gives a picture (its missing part grey), and the
// library's warning in *warning ("Premature end of JPEG file"); empty for a whole file.
QImage DecodeJpeg(const std::uint8_t* data, std::size_t size, bool grayscale, int scaleEighths = 8,
                  std::string* warning = nullptr);

// Baseline encoding with the library's defaults (4:2:0 for colour) at quality 1..100.
// Pixels with alpha are laid over white first.
std::vector<std::uint8_t> EncodeJpeg(const QImage& image, int quality, bool grayscale);

// Decodes a colour or grey picture and encodes its pixels again at quality 1..100: the same
// bytes as EncodeJpeg gives for the 24-bit picture DecodeJpeg makes of the data (grey as
// equal blue, green and red), but a band of rows at a time, so that only a progressive
// file's coefficients are ever held whole. Returns false, decoding nothing, for data that
// need the whole picture: CMYK or YCCK, or an EXIF orientation other than 1. Throws as
// DecodeJpeg and EncodeJpeg do; *warning as DecodeJpeg.
bool TranscodeJpeg(const std::uint8_t* data, std::size_t size, int quality,
                   std::vector<std::uint8_t>& out, std::string* warning = nullptr,
                   const TDecodeLimits& limits = {});
// The same for the data of an open file of size bytes, read from its current position a
// part at a time, so that the file's bytes are never all in memory either.
bool TranscodeJpegFile(int fd, std::size_t size, int quality, std::vector<std::uint8_t>& out,
                       std::string* warning = nullptr, const TDecodeLimits& limits = {});

// Hears, on the decoding thread, what the JPEG decoder of that thread holds for a whole
// picture's coefficients (a progressive file, or one whose components come in separate
// scans): all of them once its input is read, less and less while its rows are turned into
// pixels, and 0 at its end. Workers that share a memory budget count with it what their
// decodes really hold rather than the most they might.
class TJpegCoefficientMeter {
public:
    virtual void Holding(std::size_t bytes) noexcept = 0;

protected:
    ~TJpegCoefficientMeter() = default;
};

// Sets the meter of the calling thread's decodes (nullptr for none); returns the one set
// before.
TJpegCoefficientMeter* SetJpegCoefficientMeter(TJpegCoefficientMeter* meter);
