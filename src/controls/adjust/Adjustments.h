// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

#include "graphics/Bitmap.h"

// The colour settings of the adjustment pass, as the setters stored them. Every value is
// taken as it stands: the pass computes exactly, in 64-bit arithmetic where 32 bits
// would overflow, so even values far outside the sliders give a defined picture.
struct TAdjustValues {
    int Brightness = 0;
    int Contrast = 0;
    bool GrayScale = false;
    int Lightness = 0;
    int Darkness = 0;
    int Saturation = 0;
    int Splitlight = 0;
    bool Invert = false;
    int Posterize = 0;
    int Solorize = 0;
};

// Which code computes the pass. Every path gives the same bytes: Best is the quickest this
// processor runs; the others exist so tests and benchmarks can hold each against the plain
// code. Avx512 (F, BW and VBMI) covers every setting; Avx2 falls back to Plain for what it
// does not cover.
// Avx512Streamed is Avx512 with stores that go past the caches, as Best does for outputs
// far larger than them (which a pass through the caches would only flush) unless its rows
// are handed on to a reader.
enum class TAdjustPath { Best, Avx512Streamed, Avx512, Avx2, Plain };

// dest := the adjusted base, pixel by pixel, with the noise bytes (or none) added to the
// channels. For each channel c, n its noise byte:
//   1 posterize P: c := nearest(c / P, ties to even) × P, unclamped; else solarize S:
//     all three channels c := 255 − c when (r + g + b) div 3 > 255 − S
//   2-4 t := ±(|127 − c| × C) div 255 (negative when c <= 127), l := ((255 − c) × L) div 255,
//     k := −((c × D) div 255), each 0 when its setting is 0
//   5 v := ClampByte(c + n + t + l + k + brightness)
//   6 split light s: v := nearest(255 × sin(v π / 510), ties to even), s times
//   7 grey scale (see GreyLevel.h) or saturation S: v := ClampByte(((v − m) × (S + 255))
//     div 255 + m) with m := (v_r + v_g + v_b) div 3
//   8 invert: v := 255 − v
// base, noise and dest are 24-bit bitmaps of one size (dest may be base itself); anything
// else throws EInvalidOperation and writes nothing.
//
// With adjusted given, the rows are handed on as soon as they are written, to a reader that
// wants them while they are still in the caches (the pass then keeps its stores in the
// caches): the rows are split into groups of adjusted->Rows rows (the last may be shorter),
// each band of the pass does whole groups, and right after writing a group [first, end) the
// thread that wrote it calls adjusted->Done(first, end). Every group is handed on once;
// groups of different bands may be handed on at the same time.
struct TAdjustedRows {
    int Rows = 1;
    std::function<void(int first, int end)> Done;
};
void AdjustPixels(const TBitmap& base, const TBitmap* noise, TBitmap& dest,
                  const TAdjustValues& values, TAdjustPath path = TAdjustPath::Best,
                  const TAdjustedRows* adjusted = nullptr);

// Whether this processor runs the path (Best and Plain always).
bool AdjustPathAvailable(TAdjustPath path);
