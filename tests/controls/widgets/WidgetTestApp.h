// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <ostream>

#include <QApplication>
#include <QString>

// The one application object every widget test runs in.
inline QApplication& WidgetTestApp() {
    static int argc = 1;
    static char name[] = "widgets_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
