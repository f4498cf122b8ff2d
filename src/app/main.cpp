// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ProgramStart.h"
#include "app/services/ProgramVersion.h"

namespace {

// Answers a lone --help or --version on standard output and passes any other command line
// unchanged to RunLumivel, whose result becomes the exit status.
const char* const kHelpText = R"(Usage : lumivel [IMAGE]
        lumivel --help | --version

Ouvre la fenêtre principale de Lumivel, avec IMAGE s'il est donné.

  --help                affiche cette aide et quitte
  --version             affiche la version et quitte

La commande lumivel-pdf fait les mêmes documents PDF sans fenêtre.
)";

} // namespace

int main(int argc, char** argv) {
    // Help and version answer without opening a window.
    if (argc == 2 &&
        (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        const std::string text =
            std::strcmp(argv[1], "--help") == 0 ? kHelpText : VersionText("lumivel");
        std::fputs(text.c_str(), stdout);
        // Output to a file is buffered, so a full disk may show up only at this flush, which then
        // gives status 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return RunLumivel(argc, argv);
}
