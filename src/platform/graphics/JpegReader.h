// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

// .jpg and .jpeg files: a TJPEGImage that keeps the file's bytes (see JpegImage.h for
// turned pictures). The pixels are decoded here already, so that a file that loads also
// draws: a damaged scan fails now with EInvalidGraphic rather than later in a paint.
std::unique_ptr<TGraphic> ReadJpegPicture(const std::uint8_t* data, std::size_t size,
                                          const TDecodeLimits& limits = {});
