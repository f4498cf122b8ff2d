// SPDX-License-Identifier: GPL-2.0-or-later
#include "printing/QRUnits.h"

#include <cmath>

int ReportUnitsToFormPixels(double units) {
    return static_cast<int>(std::nearbyint(units * kFormPixelsPerInch / kReportUnitsPerInch));
}
