// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// The split-light curve: v -> nearest integer to 255 × sin(v × π / 510), ties to even.
// It fixes 0 and 255 and lifts everything in between (1 -> 2, 85 -> 128, 128 -> 181).
const std::uint8_t* SplitLightCurve();
