// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include "app/Principal.h"
#include "app/ProgramStart.h"

namespace {
int argc = 1;
char arg0[] = "app_tests";
char* argv[] = {arg0, nullptr};
} // namespace

TEST(ProgramStart, MainWindowHasItsClientAreaAndColourAndEndsTheLoopWhenClosed) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(kApplicationTitle);
    TFormPrincipal w;
    w.show();
    EXPECT_EQ(w.width(), 770);
    EXPECT_EQ(w.height(), 568);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("LUMIVEL 1.2"));
    QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.pixelColor(385, 284), QColor(148, 39, 48));

    QTimer::singleShot(0, &w, &QWidget::close);
    QTimer watchdog;
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QApplication::exit(1);
    });
    watchdog.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

TEST(ProgramStart, ExecutableStartsAndKeepsRunningUntilStopped) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LUMIVEL_EXECUTABLE), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Still running after a second: it shows its window and waits for the user.
    EXPECT_FALSE(p.waitForFinished(1000));
    EXPECT_EQ(p.state(), QProcess::Running);
    p.terminate();
    if (!p.waitForFinished(5000)) p.kill();
}
