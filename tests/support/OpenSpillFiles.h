// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>

#include "pdf/PdfSpill.h"

// How many spill files this process holds open. They have no name in any folder, so only
// the process's open files show them: "/x/#1234567 (deleted)" for one made nameless (as the
// replacing file's temporary is too, so both count), "/x/.a.pdf.k3j9a0qz.spill (deleted)"
// where the file system cannot make such files.
inline int OpenSpillFiles() {
    namespace fs = std::filesystem;
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(entry.path(), linkError).string();
        if (linkError) continue;
        const std::string name = fs::path(target).filename().string();
        if (name.find(".spill") != std::string::npos ||
            (name.starts_with("#") && name.ends_with(" (deleted)")))
            ++count;
    }
    return count;
}

// While it lives, spill files are made in the temporary folder even where it is held in
// memory, so that tests of spilling spill wherever they run.
struct TSpillInMemoryFolders {
    TSpillInMemoryFolders() { TPdfSpillFile::SetSpillInMemoryFolders(true); }
    ~TSpillInMemoryFolders() { TPdfSpillFile::SetSpillInMemoryFolders(false); }
    TSpillInMemoryFolders(const TSpillInMemoryFolders&) = delete;
    TSpillInMemoryFolders& operator=(const TSpillInMemoryFolders&) = delete;
};
