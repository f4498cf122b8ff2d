// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/services/ProgramServices.h"

#include <malloc.h>

#include "core/Random.h"
#include "graphics/PaintThreads.h"
#include "graphics/PictureFormats.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfImages.h"

void RegisterProgramServices() {
    static bool done = false;
    if (done) return;
    done = true;
    // Blocks of 4 MiB and more (decoded and turned pictures; the coefficients of progressive
    // files have mappings of their own) are mapped for themselves and given back when freed. Left
    // to itself, the allocator raises that threshold after each such block and keeps later ones in
    // the heaps of the threads that made them: the memory of an export would then grow with its
    // workers and pages.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    Randomize();
    RegisterStandardImageCreators();
    RegisterStandardFonts();
    RegisterStandardPictureFormats();
    // Before any picture is drawn, while memory is still there for the workers.
    PreparePaintThreads();
}
