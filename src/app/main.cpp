// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ProgramStart.h"

// Passes the command line to RunLumivel, whose result becomes the exit status.
int main(int argc, char** argv) {
    return RunLumivel(argc, argv);
}
