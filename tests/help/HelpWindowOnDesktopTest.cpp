// SPDX-License-Identifier: GPL-2.0-or-later
// The help window on a real desktop: an X server (Xvfb) with a window manager (openbox).
// The test starts its own private desktop (the window manager first, as a session starts
// it) and runs itself again inside it, so that the other tests' windows never meet a
// window manager.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "TestApplication.h"
#include "controls/HHComp.h"
#include "help/HelpViewer.h"
#include "help/HtmlHelp.h"

namespace {

const char* kInside = "LUMIVEL_HELP_DESKTOP";

// Runs a program, returns its standard output ("" when it fails).
QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The managed windows from bottom to top, as the window manager stacks them.
std::vector<WId> Stacking() {
    std::vector<WId> ids;
    const QString out = Run(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(out); it.hasNext();)
        ids.push_back(static_cast<WId>(it.next().captured().toULongLong(nullptr, 16)));
    return ids;
}

bool WindowManagerRuns() {
    return Run(QStringLiteral("xprop"),
               {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    {
        THHComp hh(&main);
        hh.SetHelpFile(QStringLiteral("Lumivel.chm"));
        hh.Loaded();
        hh.ShowHelp();
        THelpViewer* viewer = HtmlHelp(nullptr, hh.HelpPath(), THelpCommand::hhDisplayIndex, 0);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
        // Managed by the window manager, above the main window.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Place(Stacking(), viewer->winId()) >= 0; }, 10000));

        // The user clicks the main window's corner, which the help does not cover.
        const QString id = QString::number(main.winId());
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("8"),
             QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("1")});
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        const bool active = QTest::qWaitFor(
            [&] {
                return Run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")})
                           .trimmed() == id;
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
    const QString session = QStringLiteral(R"sh(
        number=$(mktemp)
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" 2>/dev/null &
        server=$!
        for i in $(seq 400); do [ -s "$number" ] && break; sleep 0.05; done
        export DISPLAY=":$(head -1 "$number")"
        openbox --sm-disable >/dev/null 2>&1 &
        wm=$!
        for i in $(seq 1200); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.05
        done
        "$0" --gtest_filter='HelpWindowOnDesktop.*'
        status=$?
        kill $wm $server
        rm -f "$number"
        exit $status
    )sh");
    QProcess inside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    inside.setProcessEnvironment(env);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), session, QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(inside.waitForStarted(5000));
    ASSERT_TRUE(inside.waitForFinished(150000));
    const QString out = QString::fromUtf8(inside.readAll());
    EXPECT_EQ(inside.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}
