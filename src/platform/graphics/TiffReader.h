// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// The same for one directory of the file, counted from 0 in the file's chain (see TiffPages);
// a directory the file does not have fails with EInvalidGraphic.
std::unique_ptr<TGraphic> ReadTiffPage(const std::uint8_t* data, std::size_t size, int directory,
                                       const TDecodeLimits& limits = {});

// The directories of a TIFF file that are pages, in the file's order: the first one always,
// then every later one that is not marked as a reduced-resolution copy (the preview some
// scanners add). Only the directories are read. A file that cannot be opened as TIFF, or
// whose chain breaks, gives the pages found before the fault ({0} at least), so that reading
// the picture reports the fault.
std::vector<int> TiffPages(const std::string& fileName);
