// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Graphic.h"

// .tif and .tiff files through libtiff: the first page, turned upright by its orientation
// tag. Palette pictures of 1 to 8 bits keep their palette (1-bit as a 1-bit bitmap), grey
// ones of 1 to 8 bits get a grey palette; every other kind libtiff reads comes out in 24
// bits, or 32 bits with alpha.
std::unique_ptr<TGraphic> ReadTiffPicture(const std::uint8_t* data, std::size_t size);
