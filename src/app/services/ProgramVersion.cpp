// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/services/ProgramVersion.h"

// Supplies the build's version string, alone or within the --version text.
const char* ProgramVersion() {
    return LUMIVEL_VERSION;
}

std::string VersionText(const std::string& program) {
    // Starting from a std::string makes each + a concatenation, char pointers included.
    return program + " (Lumivel) " + ProgramVersion() +
           "\nLumivel est un logiciel libre, sous licence GNU GPL version 2 ou ultérieure.\n";
}
