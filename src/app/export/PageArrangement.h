// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The pages of a list as the user arranges them: moved, left out and turned, with the
// natural list kept to go back to. An entry is known by its natural index (its place in the
// list it was made from), which stays the same however the pages move.
//
//     TPageArrangement pages;
//     pages.Reset(PageSourcesOf(paths));  // a, b, c
//     pages.Move(2, 0);                   // c, a, b
//     pages.Remove(1);                    // c, b
//     pages.Turn(0, -1);                  // c turned a quarter anticlockwise, b
//     pages.Pages();                      // what the export makes, in that order
//     pages.Restore();                    // a, b, c, none turned

#include <vector>

#include "app/export/PageSource.h"

class TPageArrangement {
public:
    // A new list in its natural order; the earlier arrangement is forgotten.
    void Reset(TPageSources natural);
    // The natural order again: every page, none turned.
    void Restore();

    // Pages in the arrangement, and in the natural list.
    int Count() const { return static_cast<int>(FEntries.size()); }
    int NaturalCount() const { return static_cast<int>(FNatural.size()); }
    // The natural index of the page at position at, and the other way round (-1 when that
    // page is left out).
    int NaturalIndex(int at) const;
    int PositionOf(int natural) const;
    // The quarter turns (0 to 3, clockwise) of the page at position at.
    int QuarterTurns(int at) const;

    // The page at from goes to position to (both in 0 .. Count() - 1); the pages between
    // move up or down by one. Out-of-range positions change nothing.
    void Move(int from, int to);
    // Leaves the page at position at out.
    void Remove(int at);
    // Turns the page at position at by delta quarters (positive clockwise).
    void Turn(int at, int delta);

    // The arranged pages, in order, with their turns: what the export makes.
    TPageSources Pages() const;
    // The natural list.
    const TPageSources& NaturalPages() const { return FNatural; }

private:
    struct TEntry {
        int Natural = 0;
        int QuarterTurns = 0;
    };
    bool Valid(int at) const { return at >= 0 && at < Count(); }

    TPageSources FNatural;
    std::vector<TEntry> FEntries;
};
