// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include "controls/adjust/Adjustments.h"

// What one pass does, worked out once before the pixel loop: the rules that depend on one
// channel folded into 256-entry tables, and the constants of the vector code.
enum class TMix { None, Grey, Saturation };

struct TAdjustPlan {
    // Stage 1, per channel: tone, terms, sum, split light (and invert when no mixing
    // follows). Solarized pixels look their channels up at 255 − c.
    bool Solarize = false;
    int SolarizeSum = 0; // solarized when r + g + b >= this
    bool Noise = false;
    std::uint8_t Lut[256];       // without noise: final channel value
    std::int16_t Term[256];      // with noise: c + t + l + k + brightness, limited to ±255
    std::uint8_t Finish[256];    // with noise: split light (and invert) of the clamped sum
    std::uint8_t TermAbove[256]; // with noise: max(Term, 0) (for byte arithmetic)
    std::uint8_t TermBelow[256]; // with noise: max(−Term, 0)
    bool LutIdentity = false;    // Lut[c] = c for every c
    bool FinishIdentity = false; // Finish[c] = c for every c
    bool Identity = false;       // the output equals the base
    bool InvertChannels = false; // invert folded into the tables (no mixing)

    // Stage 2, per pixel.
    TMix Mix = TMix::None;
    std::int64_t SaturationFactor = 0; // S + 255
    // ((v − m) × (S + 255)) div 255 for v − m = −255 .. 255 (index + 255), limited to ±256:
    // beyond that m + it is clamped the same way.
    std::int16_t SaturationTerm[511];
    // min(((a × |S + 255|) div 255, 255) for a = |v − m| (at most 170): m plus or minus
    // it, saturated, is the channel. Minus when v < m, or v > m for a reversed factor.
    std::uint8_t SaturationStep[256];
    bool SaturationReversed = false; // S + 255 < 0
    bool Invert = false;             // applied here only when Mix != None
    const std::uint8_t* GreyTies = nullptr;

    // The AVX2 forms (the AVX-512 rows work from the tables above). Stage 1 has one when
    // it is made of the contrast, lightness, darkness and brightness terms with 16-bit
    // products (no posterize, no split light).
    bool ArithmeticStage1 = false;
    std::int16_t Contrast = 0, Lightness = 0, Darkness = 0, Brightness = 0;
    // Stage 2 has one when the saturation factor q × 255 + r keeps q <= 128.
    bool VectorStage2 = false;
    std::int16_t SaturationWhole = 0, SaturationRest = 0; // factor div 255, factor mod 255
    std::uint16_t SaturationRestMagic = 0;                // ceil(rest × 65536 / 255)
};

TAdjustPlan BuildAdjustPlan(const TAdjustValues& values, bool noise);

// ceil(rest × 65536 / 255) for 0 <= rest < 255: the high half of its product with a value
// a of the vector rows is (a × rest) div 255.
inline std::uint16_t Div255Multiplier(int rest) {
    return static_cast<std::uint16_t>((rest * 65536 + 254) / 255);
}

// Plain row code, also used for the tails of vector rows. Pixels x0 .. x1 − 1.
// Stage 1 reads base (and noise) and writes dest; stage 2 works on dest in place.
void AdjustStage1Plain(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                       int x0, int x1, const TAdjustPlan& plan);
void AdjustStage2Plain(std::uint8_t* dest, int x0, int x1, const TAdjustPlan& plan);

// Vector rows (x86 with AVX2 only; callers check AdjustPathAvailable). Each does a
// whole row, its tail through the plain code.
// Per channel only: stage 1 arithmetic, no solarize, no mixing. Without noise, lightness and
// darkness, with |contrast| <= 509 and |brightness| <= 255, in saturating byte arithmetic.
void AdjustRowChannelsAvx2(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                           int width, const TAdjustPlan& plan);
// Both stages with planes of 32 pixels: stage 1 arithmetic (or absent), stage 2 vector. A
// saturation after a stage 1 that the channel rows do in bytes keeps the bytes interleaved.
void AdjustRowPlanesAvx2(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                         int width, const TAdjustPlan& plan);

// AVX-512 rows (F, BW and VBMI; callers check AdjustPathAvailable). Each does a whole row,
// tails included, stage 1 from the plan's tables, any stage 2. With stream the stores bypass the
// caches (for pictures far larger than them).
void AdjustRowAvx512(const std::uint8_t* base, const std::uint8_t* noise, std::uint8_t* dest,
                     int width, const TAdjustPlan& plan, bool stream);
