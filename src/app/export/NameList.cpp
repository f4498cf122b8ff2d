// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export/NameList.h"

#include <algorithm>

// Joins the names up to the limit, then counts the rest; " et " precedes the last listed name only
// when no count follows, so it appears just once.
std::string NameList(const std::vector<std::string>& names) {
    const std::size_t listed = std::min(names.size(), kNamesListed);
    std::string text;
    for (std::size_t i = 0; i < listed; ++i) {
        if (i > 0) text += i + 1 == listed && names.size() == listed ? " et " : ", ";
        text += names[i];
    }
    const std::size_t others = names.size() - listed;
    if (others == 1) text += " et 1 autre";
    if (others > 1) text += " et " + std::to_string(others) + " autres";
    return text;
}
