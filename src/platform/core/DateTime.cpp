// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// The local static is made on first use, so Now also works while other static objects are still
// being set up. An empty function means the system clock.
std::function<TDateTime()>& Clock() {
    static std::function<TDateTime()> clock;
    return clock;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian), after H. Hinnant.
long DaysFromCivil(long y, unsigned m, unsigned d) {
    // Counts the year from March, which puts the leap day last. January and February belong to the
    // year before: 1970-01-01 is day 306 of year 1969, and the result is 0.
    y -= m <= 2;
    // Rounds down for negative years too, so the year within the era stays in 0..399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, int& year, int& month, int& day) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days first, so that dividing by 365 gives the year within the era,
    // 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 is March, 9 December, 10 January. The last two belong to the
    // next calendar year, hence the added year below.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// Day 0 of the scale is 30 December 1899, so 1 January 1970 is day 25569.
const long kUnixEpochDay = 25569;

} // namespace

TDateTime EncodeDateTime(const TDateTimeParts& p) {
    double days = static_cast<double>(DaysFromCivil(p.Year, p.Month, p.Day) + kUnixEpochDay);
    double time =
        (p.Hour * 3600000.0 + p.Minute * 60000.0 + p.Second * 1000.0 + p.MilliSecond) / 86400000.0;
    // The time is added forwards even before day 0: 29 December 1899, 06:00 is -1 + 0.25 = -0.75.
    return days + time;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
    // Work in whole milliseconds so that 09:05:07 never reads as 09:05:06.999.
    long long ms = std::llround(value * 86400000.0);
    // Rounds down, so the time left over is never negative. For -0.75 the day is -1 and 21600000
    // ms remain, which is 06:00 again.
    long long day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    long long inDay = ms - day * 86400000;
    TDateTimeParts p;
    CivilFromDays(static_cast<long>(day - kUnixEpochDay), p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(inDay / 3600000);
    p.Minute = static_cast<int>(inDay / 60000 % 60);
    p.Second = static_cast<int>(inDay / 1000 % 60);
    p.MilliSecond = static_cast<int>(inDay % 1000);
    return p;
}

TDateTime Now() {
    if (Clock()) return Clock()();
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Taken from the same reading as t, since the calendar fields stop at whole seconds.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    // The system counts years from 1900 and months from 0.
    TDateTimeParts p{local.tm_year + 1900,
                     local.tm_mon + 1,
                     local.tm_mday,
                     local.tm_hour,
                     local.tm_min,
                     local.tm_sec,
                     static_cast<int>(ms.count())};
    return EncodeDateTime(p);
}

void SetClock(std::function<TDateTime()> clock) {
    Clock() = std::move(clock);
}
