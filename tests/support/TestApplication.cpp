// SPDX-License-Identifier: GPL-2.0-or-later
#include "TestApplication.h"

#include <gtest/gtest.h>

namespace {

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

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TApplicationEnvironment);

} // namespace

QApplication& TestApplication() {
    if (!app) app = new QApplication(argc, argv);
    return *app;
}
