// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/PageArrangement.h"

#include <algorithm>

// Holds the arrangement as entries that index an unchanged natural list: moving, removing and
// turning edit only the entries, and Pages copies the sources out in the arranged order. Restore
// rebuilds the entries from that list, so Reset must store it first. Positions can shift with each
// Move or Remove, while natural indices hold until the next Reset.
void TPageArrangement::Reset(TPageSources natural) {
    FNatural = std::move(natural);
    Restore();
}

void TPageArrangement::Restore() {
    FEntries.clear();
    FEntries.reserve(FNatural.size());
    for (int i = 0; i < NaturalCount(); ++i)
        FEntries.push_back({i, 0});
}

int TPageArrangement::NaturalIndex(int at) const {
    return Valid(at) ? FEntries[static_cast<std::size_t>(at)].Natural : -1;
}

int TPageArrangement::PositionOf(int natural) const {
    for (int at = 0; at < Count(); ++at)
        if (FEntries[static_cast<std::size_t>(at)].Natural == natural) return at;
    return -1;
}

int TPageArrangement::QuarterTurns(int at) const {
    return Valid(at) ? FEntries[static_cast<std::size_t>(at)].QuarterTurns : 0;
}

void TPageArrangement::Move(int from, int to) {
    if (!Valid(from) || !Valid(to) || from == to) return;
    const auto first = FEntries.begin();
    // Rotating keeps the pages between in order: from a, b, c, d, Move(0, 2) gives b, c, a, d and
    // Move(2, 0) gives c, a, b, d.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

void TPageArrangement::Remove(int at) {
    if (Valid(at)) FEntries.erase(FEntries.begin() + at);
}

void TPageArrangement::Turn(int at, int delta) {
    if (!Valid(at)) return;
    TEntry& entry = FEntries[static_cast<std::size_t>(at)];
    entry.QuarterTurns = TurnedQuarters(entry.QuarterTurns, delta);
}

TPageSources TPageArrangement::Pages() const {
    TPageSources pages;
    pages.reserve(FEntries.size());
    for (const TEntry& entry : FEntries) {
        TPageSource page = FNatural[static_cast<std::size_t>(entry.Natural)];
        // A source may come with turns of its own, which QuarterTurns(at) does not report.
        page.QuarterTurns = TurnedQuarters(page.QuarterTurns, entry.QuarterTurns);
        pages.push_back(page);
    }
    return pages;
}
