// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <thread>

#include "RunProcess.h"
#include "TestApplication.h"
#include "app/ImpressionImage.h"
#include "app/Informations.h"
#include "app/Multiplier.h"
#include "app/Principal.h"
#include "app/ProgramForms.h"
#include "app/ProgramStart.h"
#include "app/Propos.h"
#include "app/Zooms.h"

// Checks the program's start-up piece by piece: the set of windows, the main window's event loop,
// the French translation, and last the built executable as a process of its own. TProgramWindows
// fills the shared table that Forms() returns and empties it again when destroyed, so the pointers
// are good for its lifetime. TestApplication() comes first in the tests that run Qt in this
// process, because widgets need an application object.
TEST(ProgramStart, CreatesTheSixWindowsInOrderWithOnlyTheMainWindowToShow) {
    TestApplication();
    {
        TProgramWindows windows;
        TProgramForms& forms = Forms();
        ASSERT_EQ(forms.PrincipalForm, &windows.Principal());
        ASSERT_NE(forms.MultipleForm, nullptr);
        ASSERT_NE(forms.QuickReportImage, nullptr);
        ASSERT_NE(forms.InformationForm, nullptr);
        ASSERT_NE(forms.ViewForm, nullptr);
        ASSERT_NE(forms.ProposForm, nullptr);
        // Children of the main window, in creation order.
        QStringList names;
        // children() keeps the order in which objects were added, which is how the creation order
        // is read. The name filter drops the main window's own controls from the list.
        for (QObject* child : forms.PrincipalForm->children())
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
             {TCase{forms.PrincipalForm, {770, 568}}, TCase{forms.MultipleForm, {684, 452}},
              TCase{forms.InformationForm, {313, 452}}, TCase{forms.ViewForm, {754, 554}},
              TCase{forms.ProposForm, {401, 236}}}) {
            EXPECT_EQ(c.Window->size(), c.Size) << c.Window->objectName().toStdString();
            // These forms, the main one aside, are children of the main window, yet each must be a
            // top-level window rather than a widget drawn inside it.
            EXPECT_TRUE(c.Window->isWindow());
            EXPECT_FALSE(c.Window->isVisible());
            EXPECT_TRUE(c.Window->windowFlags() & Qt::FramelessWindowHint);
        }
    }
    // The block above has ended and the windows are gone, so the table must hold null and not
    // pointers to destroyed forms.
    EXPECT_EQ(Forms().PrincipalForm, nullptr);
    EXPECT_EQ(Forms().ProposForm, nullptr);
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

    // The timer fires once exec() is running. Closing the last visible window then ends the loop
    // with code 0, Qt's default behaviour.
    QTimer::singleShot(0, &w, &QWidget::close);
    QTimer watchdog;
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QApplication::exit(1);
    });
    // If closing did not end the loop, the test would hang; after ten seconds the watchdog leaves
    // with code 1 and both checks below fail.
    watchdog.start(10000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

TEST(ProgramStart, FrenchTranslationGivesFrenchStandardButtons) {
    TestApplication();
    ASSERT_TRUE(InstallFrenchTranslation(TestApplication()));
    // The ampersand marks the shortcut letter and is removed, so its place in the translated text
    // does not matter.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes").remove('&'),
              QStringLiteral("Oui"));
}

TEST(ProgramStart, ExecutableStartsAndKeepsRunningUntilStopped) {
    // The offscreen platform lets the program run on a machine without a display.
    TBackgroundProcess p({LUMIVEL_EXECUTABLE}, {.Environment = {"QT_QPA_PLATFORM=offscreen"}});
    ASSERT_TRUE(p.Started());
    // Still running after a second: it shows its window and waits for the user.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(p.Running());
    // Dropping it stops it.
}
