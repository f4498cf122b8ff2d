// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

// Reads the base image of a Kodak Photo CD image pack (.pcd): 768 x 512 pixels, or 512 x 768
// when the file says the scan is to be turned, converted from PhotoYCC to RGB. The larger
// resolutions of the pack are not read. Throws EInvalidGraphic for anything else.
std::unique_ptr<TGraphic> ReadPcdPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits = {});
