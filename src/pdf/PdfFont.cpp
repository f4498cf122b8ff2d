// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfFont.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Filled at program start and read afterwards, on the one thread of the program.
std::vector<std::pair<std::string, TPdfFontClass>>& FontClasses() {
    // A local static is built on first use, so registrations made during static initialisation
    // find the list ready.
    static std::vector<std::pair<std::string, TPdfFontClass>> classes;
    return classes;
}

} // namespace

TPdfFont::TPdfFont(TPdfObjectMgr*, const std::string& name) : FName(name) {}

int TPdfFont::CharWidth(const std::string&, int) {
    return 0;
}

void RegisterFontClass(const std::string& name, TPdfFontClass kind) {
    // Removing the old row first keeps at most one row per name. A null kind therefore only
    // removes the name.
    UnregisterFontClass(name);
    if (kind) FontClasses().emplace_back(name, kind);
}

TPdfFontClass FindFontClass(const std::string& name) {
    // A linear search is enough here, since GetFont keeps the fonts it has made in its own index.
    for (auto& [alias, kind] : FontClasses())
        if (alias == name) return kind;
    return nullptr;
}

void UnregisterFontClass(const std::string& name) {
    auto& classes = FontClasses();
    classes.erase(std::remove_if(classes.begin(), classes.end(),
                                 [&](const auto& row) { return row.first == name; }),
                  classes.end());
}
