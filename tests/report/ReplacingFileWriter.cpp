// SPDX-License-Identifier: GPL-2.0-or-later
// A writer that is killed before its Commit, for the replacing file's tests: writes a
// megabyte to the file it is given (without committing it), says "ready" on its standard
// output and waits for a signal.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/ReplacingFile.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    TReplacingFileStream stream(argv[1]);
    stream.Write(std::string(1 << 20, 'x'));
    stream.Seek(0, TStream::TSeekOrigin::soBeginning); // the bytes reach the file
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    pause();
    return 0;
}
