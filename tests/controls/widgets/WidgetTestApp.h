// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <ostream>

#include <QString>

#include "TestApplication.h"

inline QApplication& WidgetTestApp() {
    return TestApplication();
}

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
