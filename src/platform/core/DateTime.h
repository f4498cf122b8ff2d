// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

// A moment as days since 30 December 1899, local time; the fraction is the time of day.
using TDateTime = double;

struct TDateTimeParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

TDateTime EncodeDateTime(const TDateTimeParts& parts);
TDateTimeParts DecodeDateTime(TDateTime value);

// The current local date and time, from the program's clock.
TDateTime Now();

// Replaces the program's clock, so that tests can pin dates written into files.
// An empty function restores the system clock.
void SetClock(std::function<TDateTime()> clock);
