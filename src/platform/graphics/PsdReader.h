// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

// Reads the merged image of a Photoshop file (.psd, and the large-document form .psb):
// bitmap, greyscale, duotone (as grey), indexed, RGB, CMYK and Lab, at 1, 8, 16 or 32 bits
// per channel, raw or PackBits-compressed. When the file marks its first extra channel as the
// merged image's transparency (a negative layer count), the picture keeps it as alpha; other
// extra channels (saved selections, spot colours) are ignored. Throws EInvalidGraphic for
// anything else.
std::unique_ptr<TGraphic> ReadPsdPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits = {});
