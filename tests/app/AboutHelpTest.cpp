// SPDX-License-Identifier: GPL-2.0-or-later
// The help asked for from the about window, which is shown modally: the viewer comes above
// it, and the licence's text shows there when the desktop has nothing to open it with.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include "ModalAnswer.h"
#include "TestApplication.h"
#include "app/Principal.h"
#include "app/ProgramStart.h"
#include "app/Propos.h"
#include "controls/HHComp.h"
#include "help/HelpViewer.h"
#include "help/HtmlHelp.h"

namespace {

// Clicks the link while the about window is shown modally and returns the help viewer
// that came for it, with the window it belongs to.
struct THelpSeen {
    bool Came = false;
    THelpViewer* Viewer = nullptr;
    QWidget* Owner = nullptr;
    QWidget* About = nullptr;
    QString Text;
};

THelpSeen ClickInModalAbout(TProgramWindows& windows, TUrlLabel* link) {
    THelpSeen seen;
    AnswerNextModal(
        [&seen, link](QWidget* modal) {
            seen.About = modal;
            QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* viewer = qobject_cast<THelpViewer*>(w); viewer && viewer->isVisible())
                    seen.Viewer = viewer;
            if (seen.Viewer) {
                seen.Owner = seen.Viewer->parentWidget();
                seen.Text = seen.Viewer->Browser()->toPlainText();
                seen.Viewer->close();
            }
            static_cast<QDialog*>(modal)->reject();
        },
        &seen.Came);
    windows.About().ShowModal();
    return seen;
}

} // namespace

TEST(AboutHelp, TheHelpLinkOpensTheHelpAboveTheModalAboutWindow) {
    TestApplication();
    TProgramWindows windows;
    const THelpSeen seen = ClickInModalAbout(windows, windows.About().AsUrlLabel2);
    ASSERT_TRUE(seen.Came);
    EXPECT_EQ(seen.About, &windows.About());
    ASSERT_NE(seen.Viewer, nullptr);
    // It belongs to the about window: kept above it, and not blocked by it.
    EXPECT_EQ(seen.Owner, &windows.About());
    EXPECT_EQ(seen.Viewer->Tabs()->currentIndex(), 1); // the index
    // Asked for from the main window, it belongs to the main window.
    windows.Principal().HHComp1->ShowHelp();
    THelpViewer* fromMain = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<THelpViewer*>(w); viewer && viewer->isVisible())
            fromMain = viewer;
    ASSERT_NE(fromMain, nullptr);
    EXPECT_EQ(fromMain->parentWidget(), &windows.Principal());
    fromMain->close();
}

TEST(AboutHelp, WithoutADesktopLauncherTheLicenceShowsInTheHelpViewer) {
    TestApplication();
    TProgramWindows windows;
    QList<QUrl> asked;
    windows.About().AsUrlLabel3->Opener = [&asked](const QUrl& url) {
        asked << url;
        return false; // nothing on this desktop opens it
    };
    const THelpSeen seen = ClickInModalAbout(windows, windows.About().AsUrlLabel3);
    ASSERT_TRUE(seen.Came);
    EXPECT_EQ(asked, QList<QUrl>{TProposForm::kLicenceUrl});
    ASSERT_NE(seen.Viewer, nullptr);
    EXPECT_EQ(seen.Owner, &windows.About());
    const QString licence = TProposForm::LicenceText();
    EXPECT_TRUE(licence.contains(QStringLiteral("GNU GENERAL PUBLIC LICENSE")));
    const QString firstLine = licence.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    EXPECT_TRUE(seen.Text.contains(firstLine)) << seen.Text.left(200).toStdString();

    // With a launcher, nothing shows in the viewer.
    windows.About().AsUrlLabel3->Opener = [](const QUrl&) { return true; };
    const THelpSeen opened = ClickInModalAbout(windows, windows.About().AsUrlLabel3);
    EXPECT_EQ(opened.Viewer, nullptr);
}
