// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Kinds (font classes, image converters) under names: a name holds one kind at most, and
// registering none under a name takes its kind away. Filled at program start and read
// afterwards, on the one thread of the program.
template <class TKind> class TPdfKindRegistry {
public:
    void Register(const std::string& name, TKind kind) {
        Unregister(name);
        if (kind) FRows.emplace_back(name, kind);
    }
    // The kind of the name, or none.
    TKind Find(const std::string& name) const {
        for (const auto& [alias, kind] : FRows)
            if (alias == name) return kind;
        return nullptr;
    }
    void Unregister(const std::string& name) {
        FRows.erase(std::remove_if(FRows.begin(), FRows.end(),
                                   [&](const auto& row) { return row.first == name; }),
                    FRows.end());
    }

private:
    std::vector<std::pair<std::string, TKind>> FRows;
};
