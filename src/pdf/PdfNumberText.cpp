// SPDX-License-Identifier: GPL-2.0-or-later
// Every number the engine writes is formatted here, and only here. std::to_chars
// never looks at the locale, so a comma-decimal user setting cannot reach a file.
#include "pdf/PdfTypes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

std::string IntegerText(std::int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The general decimal form of a real number:
//
//     number   = [ "-" ] integer [ "." fraction ]
//     integer  = "0" | nonzero-digit { digit }
//     fraction = { digit } nonzero-digit
//
// The value is first rounded to 15 significant digits; the text is the
// shortest one of that value in the grammar: 0 is "0", 1.5 is "1.5", 1/3 is
// "0.333333333333333", 1e-7 is "0.0000001", 1e20 is "100000000000000000000".
// There is never an exponent, since PDF numbers have none. Values that are not
// numbers (NaN, infinities) have no PDF form and are written "0".
std::string DecimalText(double value) {
    if (!std::isfinite(value) || value == 0) return "0";

    // d.dddddddddddddde[+-]x: the 15 significant digits and the decimal exponent.
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                std::chars_format::scientific, 14);
    std::string sci(buffer, result.ptr);
    std::size_t e = sci.find('e');
    std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
    int exponent = std::atoi(sci.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    if (exponent < 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
    } else {
        auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            text += digits;
            text.append(integerDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, integerDigits);
            text += '.';
            text += digits.substr(integerDigits);
        }
    }
    return text;
}

// Page-content numbers: rounded half up to two decimals (in double precision,
// from the single-precision argument), then the general decimal form. A
// negative value writes as the mirror of its positive value, so -12.345 gives
// "-12.35" and -0.001 gives "0".
std::string FormatOperand(float value) {
    double v = value;
    if (!std::isfinite(v)) return "0";
    if (v >= 0) return DecimalText(std::trunc(v * 100 + 0.5) / 100);
    std::string mirror = FormatOperand(-value);
    return mirror == "0" ? mirror : "-" + mirror;
}
