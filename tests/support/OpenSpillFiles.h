// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>

// How many spill files this process holds open. They have no name in any folder, so
// only the process's open files show them ("/x/.a.pdf.k3j9a0qz.spill (deleted)").
inline int OpenSpillFiles() {
    namespace fs = std::filesystem;
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(entry.path(), linkError).string();
        if (!linkError && target.find(".spill") != std::string::npos) ++count;
    }
    return count;
}
