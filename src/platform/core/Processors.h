// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// How many processors this process may run on: the set the system lets it use (taskset or a
// container narrows it), else the machine's count; at least one. Every pool of worker
// threads takes its size from here.
int UsableProcessors();
