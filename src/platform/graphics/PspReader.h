// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

// Reads a Paint Shop Pro image (.psp, .pspimage), file format versions 3 and later: the
// full-size composite image when the file keeps one, otherwise the visible raster layers
// laid over one another (normal blending, layer opacity and transparency). Pixels of 1, 4,
// 8 (palette or grey) and 24 bits; channels uncompressed, run-length coded or deflated.
// Vector and adjustment layers, layer masks and other blend modes are not rendered.
// Throws EInvalidGraphic for anything else.
std::unique_ptr<TGraphic> ReadPspPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits = {});
