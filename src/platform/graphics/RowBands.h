// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <functional>

// Runs work(firstRow, endRow) over rows [0, rows) split into bands of whole rows, on up to
// four threads (no more than the processors the process may use) when the rows hold enough bytes to
// pay for starting them (one band, on the calling thread, otherwise). A band whose thread cannot
// start is done on the calling thread, so every row is done once whatever the system allows.
// Returns when all are done. The bands must touch disjoint memory.
void RunInRowBands(int rows, std::size_t bytes, const std::function<void(int, int)>& work);
