// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/NaturalOrder.h"

#include <QString>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The end of the run that starts at pos: digits, or everything up to the next digit.
std::size_t RunEnd(const std::string& text, std::size_t pos) {
    const bool digits = IsDigit(text[pos]);
    while (pos < text.size() && IsDigit(text[pos]) == digits)
        ++pos;
    return pos;
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// Two runs of digits by their value, leading zeros aside; ties give 0.
int CompareNumbers(const std::string& a, std::size_t aBegin, std::size_t aEnd, const std::string& b,
                   std::size_t bBegin, std::size_t bEnd) {
    while (aBegin < aEnd && a[aBegin] == '0')
        ++aBegin;
    while (bBegin < bEnd && b[bBegin] == '0')
        ++bBegin;
    if (aEnd - aBegin != bEnd - bBegin) return aEnd - aBegin < bEnd - bBegin ? -1 : 1;
    return Sign(a.compare(aBegin, aEnd - aBegin, b, bBegin, bEnd - bBegin));
}

} // namespace

int NaturalCompare(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::size_t iEnd = RunEnd(a, i);
        const std::size_t jEnd = RunEnd(b, j);
        int order = 0;
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            order = CompareNumbers(a, i, iEnd, b, j, jEnd);
        } else {
            // Names are UTF-8: letters with accents compare without regard to case too.
            QString left = QString::fromUtf8(a.data() + i, static_cast<qsizetype>(iEnd - i));
            QString right = QString::fromUtf8(b.data() + j, static_cast<qsizetype>(jEnd - j));
            // A text run meets a digit run: compare them as texts, digits sort first.
            order = Sign(left.compare(right, Qt::CaseInsensitive));
        }
        if (order != 0) return order;
        i = iEnd;
        j = jEnd;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Equal but for case or leading zeros: a fixed order all the same.
    return Sign(a.compare(b));
}
