// SPDX-License-Identifier: GPL-2.0-or-later
// The list of every picture reader the program registers, in the order file dialogs
// show them. Each reader lives in its own file.
#include "graphics/PictureFormats.h"

void RegisterStandardPictureFormats() {
    static bool done = false;
    if (done) return;
    done = true;
    // Readers add their registration calls here.
}
