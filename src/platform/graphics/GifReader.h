// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

// .gif files through giflib: the first frame on the logical screen, as an 8-bit bitmap with
// the frame's palette; the transparent colour has alpha 0 in the palette and also fills the
// screen outside the frame, which is white when the frame has no transparent colour.
// Frames whose LZW minimum code size giflib refuses (9 to 11) are decoded here.
std::unique_ptr<TGraphic> ReadGifPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits = {});
