// SPDX-License-Identifier: GPL-2.0-or-later
#include "printing/QRUnits.h"

#include <cmath>

// Rounds through std::nearbyint, which sends halves to even only in the default floating-point
// rounding mode.
int NearestEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

int ReportUnitsToFormPixels(double units) {
    return NearestEven(units * kFormPixelsPerInch / kReportUnitsPerInch);
}
