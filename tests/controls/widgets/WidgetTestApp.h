// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <ostream>

#include <QApplication>
#include <QString>

// The one application object every widget test runs in. It lives from the start of the
// test run to its end (a global test environment), so that it goes before Qt's own
// globals are torn down at exit.
QApplication& WidgetTestApp();

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
