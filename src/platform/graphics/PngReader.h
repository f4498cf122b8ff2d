// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

// .png files through libpng: palette pictures keep their palette (1-bit as a 1-bit bitmap,
// 2, 4 and 8 bits as 8-bit), grey pictures become 8-bit with a grey palette, 16-bit samples
// are scaled to 8, and alpha (an alpha channel or tRNS) is kept: 32-bit ARGB, or alpha in
// the palette entries. Colour management chunks are not applied.
std::unique_ptr<TGraphic> ReadPngPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits = {});
