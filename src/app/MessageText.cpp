// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/MessageText.h"

#include <QUtf8StringView>

#include "core/AnsiText.h"

// Converts a message's bytes to text; a single malformed UTF-8 sequence sends the whole message
// through the Windows-1252 conversion.
QString MessageText(const std::string& bytes) {
    if (QUtf8StringView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8())
        return QString::fromStdString(bytes);
    return QString::fromStdString(AnsiToUtf8(bytes));
}
