// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QApplication>

// The one application object a test program's Qt tests run in. It lives from the start
// of the test run to its end (a global test environment), so that it goes before Qt's
// own globals are torn down at exit.
QApplication& TestApplication();

// Runs the application's event loop and gives its exit code. A loop still running after ten
// seconds is ended with 1 and fails the test.
int ExecEventLoop();
