// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

// .jpg and .jpeg files: a TJPEGImage that keeps the file's bytes (see JpegImage.h for
// turned pictures). The pixels are decoded here already, so that a file that loads also
// draws: a damaged scan fails now with EInvalidGraphic rather than later in a paint.
std::unique_ptr<TGraphic> ReadJpegPicture(const std::uint8_t* data, std::size_t size,
                                          const TDecodeLimits& limits = {});

class TJPEGImage;

// A picture file that its extension gives to the JPEG reader, its pixels encoded again at
// the quality without ever holding all of them (see TranscodeJpeg): the same bytes and
// reading warning as reading the file and encoding its pixels at that quality. The picture
// holds only the new bytes. nullptr when the file is not read as JPEG, needs its whole
// picture decoded (CMYK, turned by EXIF), or cannot be read: the caller then reads it whole,
// which reports the fault. A picture beyond the limits throws EPictureTooLarge, and running
// out of memory EOutOfMemory or std::bad_alloc, as reading it whole would.
std::unique_ptr<TJPEGImage> TranscodedJpegFile(const std::string& fileName, int quality);

// A picture file that its extension gives to the JPEG reader and whose bytes any reader of
// DCT-coded data takes as they are (see JpegKeepableAsIs), loaded without decoding and kept
// as it is (see TJPEGImage::KeepDataAsIs), turned by quarterTurns more quarters clockwise.
// Only its headers and its end are read: the bytes stay in the file (TJPEGImage::DataFile),
// from which a document copies them when it is written. nullptr for any other file, which
// the caller encodes again; a picture beyond the limits throws EPictureTooLarge, as reading
// it whole would.
std::unique_ptr<TJPEGImage> KeptJpegFile(const std::string& fileName, int quarterTurns = 0);
