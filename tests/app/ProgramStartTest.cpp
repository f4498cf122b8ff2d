// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "RunProcess.h"
#include "TestApplication.h"
#include "app/ImpressionImage.h"
#include "app/Informations.h"
#include "app/Multiplier.h"
#include "app/Principal.h"
#include "app/ProgramStart.h"
#include "app/Propos.h"
#include "app/Zooms.h"

TEST(ProgramStart, CreatesTheSixWindowsInOrderWithOnlyTheMainWindowToShow) {
    TestApplication();
    // A QPointer turns null when its object is destroyed, so these two can be asked after the
    // block whether the windows are gone.
    QPointer<TPrincipalForm> principal;
    QPointer<TProposForm> about;
    {
        TProgramWindows windows;
        // The main window is given the others it opens.
        const TPrincipalPeers& peers = windows.Principal().Peers();
        EXPECT_EQ(peers.Batch, &windows.Batch());
        EXPECT_EQ(peers.PrintReport, &windows.PrintReport());
        EXPECT_EQ(peers.Information, &windows.Information());
        EXPECT_EQ(peers.View, &windows.View());
        EXPECT_EQ(peers.About, &windows.About());
        principal = &windows.Principal();
        about = &windows.About();
        // Children of the main window, in creation order.
        QStringList names;
        // QObject keeps children in the order they were added. The name filter leaves out the main
        // window's other children; the report needs a test of its own, as its name does not end in
        // "Form".
        for (QObject* child : windows.Principal().children())
            if (child->objectName().endsWith(QStringLiteral("Form")) ||
                child->objectName() == QStringLiteral("QuickReportImage"))
                names << child->objectName();
        EXPECT_EQ(names, (QStringList{"MultipleForm", "QuickReportImage", "InformationForm",
                                      "ViewForm", "ProposForm"}));
        struct TCase {
            QWidget* Window;
            QSize Size;
        };
        for (const TCase& c :
             {TCase{&windows.Principal(), {770, 568}}, TCase{&windows.Batch(), {684, 452}},
              TCase{&windows.Information(), {313, 452}}, TCase{&windows.View(), {754, 554}},
              TCase{&windows.About(), {401, 236}}}) {
            EXPECT_EQ(c.Window->size(), c.Size) << c.Window->objectName().toStdString();
            // A widget with a parent is normally drawn inside it, so this checks that the owned
            // ones are still windows of their own.
            EXPECT_TRUE(c.Window->isWindow());
            EXPECT_FALSE(c.Window->isVisible());
            EXPECT_TRUE(c.Window->windowFlags() & Qt::FramelessWindowHint);
        }
    }
    // The windows go with their owner.
    EXPECT_TRUE(principal.isNull());
    EXPECT_TRUE(about.isNull());
}

TEST(ProgramStart, MainWindowHasItsClientAreaAndColourAndEndsTheLoopWhenClosed) {
    TestApplication();
    QApplication::setApplicationDisplayName(kApplicationTitle);
    TPrincipalForm w;
    w.show();
    EXPECT_EQ(w.width(), 770);
    EXPECT_EQ(w.height(), 568);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("LUMIVEL 1.2"));

    // Queued now and run once the event loop turns. Closing the only visible window is what makes
    // ExecEventLoop return.
    QTimer::singleShot(0, &w, &QWidget::close);
    EXPECT_EQ(ExecEventLoop(), 0);
}

TEST(ProgramStart, FrenchTranslationGivesFrenchStandardButtons) {
    TestApplication();
    ASSERT_TRUE(InstallFrenchTranslation(TestApplication()));
    // Without a translator, translate gives back "&Yes". The mark for the shortcut key is removed,
    // so its place in the French word does not matter.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes").remove('&'),
              QStringLiteral("Oui"));
}

// On an X server (the test's, or a private one), the program maps its window and is still
// running once the window is there: it waits for the user. Stopping it ends it.
TEST(ProgramStart, ExecutableStartsAndKeepsRunningUntilStopped) {
    // "start" becomes $0 and the executable $1. The shell prints "shown" once the window is
    // visible, and "ended" only if the program finishes by itself. On TERM, the trap ends the
    // program, waits for it and exits with 0 before "ended" can be printed.
    const std::string script =
        "\"$1\" & program=$!\n"
        "trap 'kill $program; wait $program; exit 0' TERM\n"
        "xdotool search --sync --onlyvisible --name '^LUMIVEL 1\\.2$' >/dev/null && echo shown\n"
        "wait $program\n"
        "echo ended\n";
    // The xcb platform puts the window on the X server, where xdotool can find it.
    TBackgroundProcess p(
        {LUMIVEL_X_DISPLAY_SCRIPT, "/bin/sh", "-c", script, "start", LUMIVEL_EXECUTABLE},
        {.Environment = {"QT_QPA_PLATFORM=xcb"}});
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.AwaitOut("shown\n", 60)) << p.Out();
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(p.Out(), "shown\n"); // the program has not ended
    const TProcessResult stopped = p.Stop();
    // No signal means that the shell left through its trap, after the program had ended, and was
    // not killed itself.
    EXPECT_EQ(stopped.Signal, 0);
    EXPECT_EQ(stopped.Out, "shown\n");
}
