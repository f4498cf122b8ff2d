// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "TestApplication.h"
#include "controls/HHComp.h"
#include "help/HelpViewer.h"
#include "help/HtmlHelp.h"

namespace {

QApplication& App() {
    return TestApplication();
}

// A window with a panel holding an edit box, as the program's windows are built.
struct TestWindow {
    QWidget window;
    QWidget* panel = new QWidget(&window);
    QLineEdit* edit = new QLineEdit(panel);
    QLineEdit* other = new QLineEdit(&window);
    TestWindow() {
        window.setGeometry(100, 100, 400, 300);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        layout->addWidget(other);
        (new QVBoxLayout(panel))->addWidget(edit);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

THelpViewer* OpenViewer(const QString& path) {
    // The viewer already open for the file, found by asking for its index.
    return HtmlHelp(nullptr, path, THelpCommand::hhDisplayIndex, 0);
}

} // namespace

TEST(HelpLauncher, FindsTheFileBesideTheExecutableAndOpensTheIndex) {
    App();
    TestWindow w;
    QString before = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath()); // the open dialog and the batch window move it
    auto* hh = new THHComp(&w.window);
    hh->SetHelpFile(QStringLiteral("Lumivel.chm"));
    hh->Loaded();
    EXPECT_EQ(hh->HelpPath(), QDir(QCoreApplication::applicationDirPath()).filePath("Lumivel.chm"));
    hh->ShowHelp();
    ASSERT_EQ(OpenHelpViewerCount(hh->HelpPath()), 1);
    THelpViewer* viewer = OpenViewer(hh->HelpPath());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Tabs()->currentIndex(), 1); // the index tab
    EXPECT_EQ(viewer->CurrentTopic(), QStringLiteral("accueil.html"));
    EXPECT_TRUE(viewer->Browser()->toPlainText().contains(QStringLiteral("Bienvenue")));
    QString path = hh->HelpPath();
    delete hh; // closes every viewer of its file
    EXPECT_EQ(OpenHelpViewerCount(path), 0);
    QDir::setCurrent(before);
}

TEST(HelpLauncher, F1ShowsTheTopicOfTheActiveControlThenItsParentThenTheWindow) {
    App();
    TestWindow w;
    THHComp hh(&w.window);
    hh.SetHelpFile(QStringLiteral("Lumivel.chm"));
    hh.Loaded();
    struct {
        int edit, panel, window;
        const char* topic;
    } cases[] = {
        {3, 2, 1, "informations.html"}, // the control's own context
        {0, 2, 1, "multiplier.html"},   // else its owner's
        {0, 0, 5, "apropos.html"},      // else the window's
        {0, 0, 0, "accueil.html"},      // context 0: the default topic
        {77, 0, 0, "accueil.html"},     // a context without a topic: the default topic
    };
    for (const auto& c : cases) {
        w.edit->setProperty("helpContext", c.edit);
        w.panel->setProperty("helpContext", c.panel);
        w.window.setProperty("helpContext", c.window);
        w.edit->setFocus();
        QTest::keyClick(w.edit, Qt::Key_F1);
        THelpViewer* viewer = OpenViewer(hh.HelpPath());
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->CurrentTopic(), QString(c.topic)) << c.topic;
    }
}

TEST(HelpLauncher, F1WithAModifierIsPassedOnAndOtherKeysReachTheSavedHandler) {
    App();
    TestWindow w;
    THHComp hh(&w.window);
    hh.SetHelpFile(QStringLiteral("Lumivel.chm"));
    std::vector<int> seen;
    hh.Loaded([&](QObject*, int& key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Control) seen.push_back(key); // the modifier's own press passes too
    });
    w.edit->setProperty("helpContext", 2);
    w.edit->setFocus();

    QTest::keyClick(w.edit, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(OpenHelpViewerCount(hh.HelpPath()), 0); // nothing opened
    QTest::keyClick(w.edit, Qt::Key_A);
    QTest::keyClick(w.edit, Qt::Key_F1);
    EXPECT_EQ(OpenHelpViewerCount(hh.HelpPath()), 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], Qt::Key_F1); // passed on unconsumed
    EXPECT_EQ(seen[1], Qt::Key_A);
    EXPECT_EQ(seen[2], 0); // consumed F1
    EXPECT_EQ(w.edit->text(), QStringLiteral("a"));
}

TEST(HelpLauncher, EmptyHelpFileConsumesF1AndOpensNothing) {
    App();
    TestWindow w;
    THHComp hh(&w.window);
    int last = -1;
    hh.Loaded([&](QObject*, int& key, Qt::KeyboardModifiers) { last = key; });
    int key = Qt::Key_F1;
    hh.HelpKeyDown(&w.window, key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(OpenHelpViewerCount(hh.HelpPath()), 0);
}

TEST(HelpLauncher, F1InAnotherWindowOpensItsTopicOwnedByAndCentredOverThatWindow) {
    App();
    TestWindow main;
    THHComp hh(&main.window);
    hh.SetHelpFile(QStringLiteral("Lumivel.chm"));
    int ownerKeys = 0;
    hh.Loaded([&](QObject*, int&, Qt::KeyboardModifiers) { ++ownerKeys; });
    SetHelpContext(&main.window, hcPrincipal);

    QWidget batch;
    SetHelpContext(&batch, hcMultiplier);
    auto* edit = new QLineEdit(&batch);
    batch.resize(600, 500);
    QRect place(QPoint(0, 0), batch.size()); // in the middle of the screen
    place.moveCenter(batch.screen()->availableGeometry().center());
    batch.move(place.topLeft());
    batch.show();
    QApplication::setActiveWindow(&batch);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(ownerKeys, 0); // the owner's handler sees the owner's keys only

    THelpViewer* viewer = HtmlHelp(nullptr, hh.HelpPath(), THelpCommand::hhDisplayTopic, 0);
    ASSERT_NE(viewer, nullptr);
    viewer = HtmlHelp(nullptr, hh.HelpPath(), THelpCommand::hhHelpContext, hcMultiplier);
    EXPECT_EQ(viewer->parentWidget(), &batch);
    EXPECT_TRUE(viewer->isWindow());
    const QPoint offset = viewer->frameGeometry().center() - batch.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 1); // an odd size has no exact middle
    EXPECT_TRUE(viewer->screen()->availableGeometry().contains(viewer->frameGeometry()));

    // F1 in the main window: the same viewer, now the main window's, on its page.
    main.edit->setFocus();
    QApplication::setActiveWindow(&main.window);
    QTest::keyClick(main.edit, Qt::Key_F1);
    EXPECT_EQ(OpenHelpViewerCount(hh.HelpPath()), 1);
    EXPECT_EQ(viewer->parentWidget(), &main.window);
    EXPECT_EQ(viewer->CurrentTopic(), QStringLiteral("principal.html"));
    EXPECT_EQ(ownerKeys, 1);

    // Keys typed in the help window itself are its own.
    QTest::keyClick(viewer->IndexSearch(), Qt::Key_F1);
    EXPECT_EQ(viewer->CurrentTopic(), QStringLiteral("principal.html"));
}
