// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

// .tif and .tiff files through libtiff: the first page, turned upright by its orientation
// tag. Samples of any width from 1 to 32 bits and of 64 bits, signed or unsigned, and
// floating-point ones of 16, 24, 32 and 64 bits are scaled to 8 bits. Palette pictures of 1
// to 8 bits keep their palette (1-bit as a 1-bit bitmap), grey ones of 1 to 8 bits get a
// grey palette, grey of more bits an 8-bit grey palette; every other kind comes out in 24
// bits, or 32 bits with alpha (associated or not).
std::unique_ptr<TGraphic> ReadTiffPicture(const std::uint8_t* data, std::size_t size,
                                          const TDecodeLimits& limits = {});
