// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/services/ProgramServices.h"

#include "core/Random.h"
#include "graphics/PaintThreads.h"
#include "graphics/PictureFormats.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfImages.h"

void RegisterProgramServices() {
    static bool done = false;
    if (done) return;
    done = true;
    Randomize();
    RegisterStandardImageCreators();
    RegisterStandardFonts();
    RegisterStandardPictureFormats();
    // Before any picture is drawn, while memory is still there for the workers.
    PreparePaintThreads();
}
