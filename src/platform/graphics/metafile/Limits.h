// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// Bounds on what one playback of a metafile may cost. A metafile is a program of drawing
// commands, so hostile files are stopped by budgets rather than by their size alone: once a
// budget is spent, the rest of the records are skipped and what was drawn stays.
namespace metafile {

// Records read from one file (validation and each playback).
constexpr std::uint64_t kMaxRecords = 4'000'000;
// Points of all shapes, clip rectangles and region rectangles of one playback.
constexpr std::uint64_t kMaxPoints = 8'000'000;
// Characters of all text of one playback.
constexpr std::uint64_t kMaxTextChars = 1'000'000;
// Pixels of all bitmaps decoded in one playback, and of one bitmap.
constexpr std::uint64_t kMaxDecodedPixels = 1ULL << 27;
constexpr std::uint64_t kMaxDibPixels = 1ULL << 26;
constexpr int kMaxDibSide = 32767;
// Painted area, in output pixels, as a multiple of the target area (with a floor for small
// targets). Overlapping shapes count once per shape.
constexpr double kAreaBudgetFactor = 256.0;
constexpr double kMinAreaBudget = double(1 << 24);
// Saved drawing states, objects in a table, entries of a palette.
constexpr int kMaxSavedStates = 4096;
constexpr std::uint32_t kMaxPaletteEntries = 4096;
constexpr std::uint32_t kMaxObjects = 65536;
// Coordinates beyond this (output pixels) are treated as broken and the shape is skipped.
constexpr double kMaxOutputCoordinate = 1e8;
// Text drawn larger than this (output pixels) is reduced to it.
constexpr double kMaxFontPixels = 16384.0;
// Glyphs larger than this along either axis (output pixels) are drawn as outlines.
constexpr double kMaxBitmapGlyphPixels = 256.0;

} // namespace metafile
