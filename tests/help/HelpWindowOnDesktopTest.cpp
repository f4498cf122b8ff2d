// SPDX-License-Identifier: GPL-2.0-or-later
// The help window on a real desktop: an X server (Xvfb) with a window manager (openbox).
// The test starts its own private desktop (the window manager first, as a session starts
// it) and runs itself again inside it, so that the other tests' windows never meet a
// window manager.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <thread>

#include "RunProcess.h"
#include "TestApplication.h"
#include "controls/HHComp.h"
#include "help/HelpViewer.h"
#include "help/HtmlHelp.h"

namespace {

const char* kInside = "LUMIVEL_HELP_DESKTOP";

// Runs a program, returns its standard output ("" when it fails).
QString Run(const std::vector<std::string>& argv, const TProcessOptions& options = {}) {
    TProcessOptions limited = options;
    limited.TimeoutSeconds = 10;
    const TProcessResult run = RunProcess(argv, limited);
    return run.ExitCode == 0 ? QString::fromStdString(run.Out) : QString();
}

// The managed windows from bottom to top, as the window manager stacks them.
std::vector<WId> Stacking() {
    std::vector<WId> ids;
    const QString out = Run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(out); it.hasNext();)
        ids.push_back(static_cast<WId>(it.next().captured().toULongLong(nullptr, 16)));
    return ids;
}

bool WindowManagerRuns(const TProcessOptions& display = {}) {
    return Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, display)
        .contains(QStringLiteral("window id"));
}

int Place(const std::vector<WId>& stack, WId id) {
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i] == id) return static_cast<int>(i);
    return -1;
}

// Inside the private desktop.
void OpenHelpThenActivateTheWindowThatOpenedIt() {
    ASSERT_TRUE(WindowManagerRuns());
    TestApplication();
    QWidget main;
    main.setWindowTitle(QStringLiteral("Fenêtre principale"));
    main.setGeometry(100, 100, 1060, 820); // larger than the help, so a corner stays visible
    main.show();
    // Mapping goes through the window manager, which on a busy machine takes its time.
    constexpr int kMapTimeoutMs = 60000;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, kMapTimeoutMs));
    {
        THHComp hh(&main);
        hh.SetHelpFile(QStringLiteral("Lumivel.chm"));
        hh.Loaded();
        hh.ShowHelp();
        THelpViewer* viewer = HtmlHelp(nullptr, hh.HelpPath(), THelpCommand::hhDisplayIndex, 0);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer, kMapTimeoutMs));
        // Managed by the window manager, above the main window.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Place(Stacking(), viewer->winId()) >= 0; }, 10000));

        // The user clicks the main window's corner, which the help does not cover.
        const QString id = QString::number(main.winId());
        Run({"xdotool", "mousemove", "--window", id.toStdString(), "8", "8", "click", "1"});
        Run({"xdotool", "windowactivate", "--sync", id.toStdString()});
        const bool active = QTest::qWaitFor(
            [&] {
                return Run({"xdotool", "getactivewindow"}).trimmed() == id;
            },
            10000);
        EXPECT_TRUE(active) << "the main window was not activated";
        // The window manager restacks as it activates, in its own time on a busy machine:
        // read the stacking once it has stayed the same for half a second.
        std::vector<WId> stack = Stacking();
        for (int settled = 0, waited = 0; settled < 5 && waited < 100; ++waited) {
            QTest::qWait(100);
            const std::vector<WId> now = Stacking();
            settled = now == stack ? settled + 1 : 0;
            stack = now;
        }
        const int mainPlace = Place(stack, main.winId());
        const int helpPlace = Place(stack, viewer->winId());
        ASSERT_GE(mainPlace, 0);
        ASSERT_GE(helpPlace, 0);
        EXPECT_GT(helpPlace, mainPlace) << "the help went below the window that opened it";
    }
}

} // namespace

TEST(HelpWindowOnDesktop, StaysAboveTheWindowThatOpenedItWhenThatWindowIsActivated) {
    if (qEnvironmentVariableIsSet(kInside)) {
        OpenHelpThenActivateTheWindowThatOpenedIt();
        return;
    }
    for (const char* tool : {"Xvfb", "openbox", "xprop", "xdotool"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is missing (scripts/debian-packages.txt)";
    // An X server on a display number it picks itself (no race with other tests' servers),
    // openbox (given up to a minute to come up on a busy machine),
    // then this test again once openbox manages the screen.
    TBackgroundProcess server(
        {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.AwaitOut("\n", 20)) << server.Stop().Err;
    const std::string number = server.Out().substr(0, server.Out().find('\n'));
    const TProcessOptions display{.Environment = {"DISPLAY=:" + number}};
    TBackgroundProcess wm({"openbox", "--sm-disable"}, display);
    for (int i = 0; i < 1200 && !WindowManagerRuns(display); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const TProcessResult inside = RunProcess(
        {QCoreApplication::applicationFilePath().toStdString(),
         "--gtest_filter=HelpWindowOnDesktop.*"},
        {.Environment = {std::string(kInside) + "=1", "QT_QPA_PLATFORM=xcb", "DISPLAY=:" + number},
         .TimeoutSeconds = 150});
    ASSERT_FALSE(inside.TimedOut);
    const std::string out = inside.Out + inside.Err;
    EXPECT_EQ(inside.ExitCode, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}
