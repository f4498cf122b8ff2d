// SPDX-License-Identifier: GPL-2.0-or-later
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace {

// Builds one QApplication for the whole run and guards its event loop with a timer. The
// environment creates it before the first test and deletes it after the last. QApplication keeps
// references to argc and argv, so both have static storage.
int argc = 1;
char name[] = "lumivel_tests";
char* argv[] = {name, nullptr};
QApplication* app = nullptr;

class TApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TestApplication(); }
    void TearDown() override {
        delete app;
        app = nullptr;
    }
};

// Registered during static initialization, before the tests run; GoogleTest owns and deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

} // namespace

QApplication& TestApplication() {
    if (!app) app = new QApplication(argc, argv);
    return *app;
}

int ExecEventLoop() {
    QTimer watchdog;
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QApplication::exit(1);
    });
    watchdog.start(10000);
    const int code = QApplication::exec();
    EXPECT_FALSE(timedOut) << "the event loop was still running after ten seconds";
    return code;
}
