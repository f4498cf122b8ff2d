// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Graphic.h"

// .gif files through giflib: the first frame on the logical screen, as an 8-bit bitmap with
// the frame's palette; the transparent colour has alpha 0 in the palette and also fills the
// screen outside the frame (the background colour does when the frame has none).
std::unique_ptr<TGraphic> ReadGifPicture(const std::uint8_t* data, std::size_t size);
