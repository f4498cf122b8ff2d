// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What a JPEG file's marker segments say, read without decoding: whether its bytes can go
// into a document as they are, and the preview picture an EXIF block may carry. Nothing
// outside [data, data + size) is read, whatever the file holds.

#include <cstddef>
#include <cstdint>

// Whether any reader of DCT-coded data decodes the file as it is: a baseline, extended or
// progressive frame with Huffman coding and 8-bit samples, of 1, 3 or 4 components and a
// size given in the frame, followed by a scan and an end of picture. Arithmetic coding,
// 12-bit samples, lossless and hierarchical frames, a height left to a later marker, and
// files that end early or have no frame are not.
bool JpegKeepableAsIs(const std::uint8_t* data, std::size_t size);

// The first part of that test, for data that may be only the start of the file: the
// offset just past the first scan header when the headers up to it are those of a file
// kept as it is; 0 when they are not; kMoreHeaders when they go on past the data. The file
// is kept as it is when an end of picture (FF D9) follows somewhere from that offset on.
inline constexpr std::size_t kMoreHeaders = static_cast<std::size_t>(-1);
std::size_t JpegKeepableScanStart(const std::uint8_t* data, std::size_t size);

// A run of bytes inside the file.
struct TJpegPart {
    std::size_t Offset = 0;
    std::size_t Size = 0;
};

// The JPEG preview of the file's EXIF block (the second directory's JPEGInterchangeFormat
// and its length), when it lies wholly inside the block and starts a JPEG stream; Size 0
// when there is none.
TJpegPart ExifThumbnail(const std::uint8_t* data, std::size_t size);

// The memory a decoder holds for the whole picture's coefficients while it reads a
// progressive file (two bytes for each of the 64 coefficients of every block of every
// component); 0 for a sequential file, and for data whose frame header is not among them.
// data may be only the start of the file: the headers up to the frame suffice.
std::size_t JpegProgressiveCoefficientBytes(const std::uint8_t* data, std::size_t size);
