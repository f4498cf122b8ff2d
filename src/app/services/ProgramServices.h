// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Program-wide registrations that must exist before any window or export: the random
// generator's seed, the picture converters "Pdf-Bitmap" and "Pdf-Jpeg", the standard
// fonts and the picture readers. Both programs (the windows and lumivel-pdf) call it
// first. Safe to call more than once.
void RegisterProgramServices();
