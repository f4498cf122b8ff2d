// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Report units: lengths on a report form are kept in tenths of a millimetre, while the form
// is laid out in pixels of a 96 pixels-per-inch screen (an A4 form is 794 x 1123 pixels).
// One inch is 254 report units, so one form pixel is 254 / 96 report units.

inline constexpr double kReportUnitsPerInch = 254.0;
inline constexpr double kFormPixelsPerInch = 96.0;
inline constexpr double kReportUnitsPerMillimetre = 10.0;

inline constexpr double FormPixelsToReportUnits(int pixels) {
    return pixels * kReportUnitsPerInch / kFormPixelsPerInch;
}

// The nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
int NearestEven(double value);

// The nearest form pixel (halves to even).
int ReportUnitsToFormPixels(double units);
