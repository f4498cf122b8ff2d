// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/MessageText.h"

QString MessageText(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
