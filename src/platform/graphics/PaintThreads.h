// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Qt's painter fills large areas (and converts large images) with the help of its shared
// pool of worker threads and waits for them. A worker that cannot be started when memory is
// short would never come, and the drawing would wait for ever. The program therefore starts
// the pool's few workers once, at its start, and keeps them for its whole life: later
// drawing never needs a new thread, only waits for one of these.

// Starts the workers (at most count, and no more than the processors the process may use);
// true when at least one runs. Called once at program
// start, before any picture is drawn; later calls return the first answer.
bool PreparePaintThreads(int count = 4);
