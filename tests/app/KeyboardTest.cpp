// SPDX-License-Identifier: GPL-2.0-or-later
// The windows from the keyboard, offscreen: the main window's shortcuts and the hints that
// name them, the picture buttons' accessible names and keys, and Escape on the secondary
// windows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>

#include "PrincipalFixture.h"
#include "app/Informations.h"
#include "app/Multiplier.h"
#include "app/PictureButton.h"
#include "app/Propos.h"
#include "app/Zooms.h"

namespace {

// The command buttons of a window (its decorative pictures left out).
QList<TPictureButton*> CommandButtons(QWidget* window) {
    // Focus policy is what tells a command from a decoration here: a picture button with
    // Qt::NoFocus is skipped. findChildren searches the whole tree below the window, so buttons
    // nested in panels are found too.
    QList<TPictureButton*> buttons;
    for (TPictureButton* b : window->findChildren<TPictureButton*>())
        if (b->focusPolicy() != Qt::NoFocus) buttons << b;
    return buttons;
}

// Keeps a button's clicks from reaching its window's handler, and counts them.
struct TClicks {
    // The disconnect names the button's window as receiver, so the spy's own connection survives
    // it. Without it the Ctrl+Q row would run the real command, whose question box the next test
    // has to answer. The button must already sit in its window, and its link to that window is not
    // restored afterwards.
    explicit TClicks(TPictureButton* button) : Spy(button, &TPictureButton::OnClick) {
        QObject::disconnect(button, &TPictureButton::OnClick, button->window(), nullptr);
    }
    QSignalSpy Spy;
};

} // namespace

TEST(Keyboard, ShortcutsPressTheirCommandsAndTheHintsNameThem) {
    TPrincipalFixture f;
    f.Form->show();
    // Qt matches window shortcuts only in the active window, so a key click sent before activation
    // could be lost.
    QApplication::setActiveWindow(f.Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.Form.get()));
    // Button is an object name, looked up as a child of the form. Hint is the stored text with its
    // blanks on both sides, before the key is appended.
    struct TCase {
        const char* Button;
        QKeyCombination Keys;
        const char* Hint;
    };
    // Hints repeat (Copier stands for Ctrl+C and for Ctrl+Shift+C), so a row is told apart by its
    // button and never by its hint.
    const TCase cases[] = {
        {"Image8", Qt::CTRL | Qt::Key_O, " Ouvrir "},
        {"Image23", Qt::CTRL | Qt::Key_S, " Enregistrer "},
        {"Image16", Qt::CTRL | Qt::Key_E, " Exporter "},
        {"Image14", Qt::CTRL | Qt::Key_P, " Imprimer "},
        {"Image22", Qt::CTRL | Qt::SHIFT | Qt::Key_P, " Imprimer "},
        {"Image32", Qt::CTRL | Qt::Key_C, " Copier "},
        {"Image4", Qt::CTRL | Qt::Key_X, " Couper "},
        {"Image5", Qt::CTRL | Qt::Key_V, " Coller "},
        {"Image9", Qt::CTRL | Qt::SHIFT | Qt::Key_C, " Copier "},
        {"Image7", Qt::CTRL | Qt::SHIFT | Qt::Key_X, " Couper "},
        {"Image10", Qt::CTRL | Qt::SHIFT | Qt::Key_V, " Coller "},
        {"Image29", Qt::CTRL | Qt::Key_I, " Informer "},
        {"Image30", Qt::CTRL | Qt::Key_B, " Multiplier "},
        {"Image28", Qt::CTRL | Qt::Key_Q, " Quitter "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Button);
        auto* button = f.Child<TPictureButton>(c.Button);
        ASSERT_NE(button, nullptr);
        const QKeySequence keys(c.Keys);
        EXPECT_EQ(button->Shortcut(), keys);
        // The first row expects " Ouvrir " + "(" + "Ctrl+O" + ") ", that is " Ouvrir (Ctrl+O) ".
        // The key's name is computed because NativeText varies with platform and language.
        EXPECT_EQ(button->toolTip(), QLatin1String(c.Hint) + QLatin1Char('(') +
                                         keys.toString(QKeySequence::NativeText) +
                                         QStringLiteral(") "));
        // Made anew for each row and before the key click, so the count starts at 0 and the
        // window's handler is already cut off.
        TClicks clicks(button);
        // The keys go to the form and not to the button, so a count of 1 shows that the shortcut
        // itself found its button.
        QTest::keyClick(f.Form.get(), c.Keys.key(), c.Keys.keyboardModifiers());
        EXPECT_EQ(clicks.Spy.count(), 1);
    }
}

TEST(Keyboard, CtrlQQuitsThroughTheQuestion) {
    TPrincipalFixture f;
    int terminated = 0;
    f.Form->OnTerminate = [&terminated] { ++terminated; };
    f.Form->show();
    // No comes first: the window has to stay usable after it and ask again on the next Ctrl+Q.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        // Active again once the box has gone, as a window manager makes it.
        QApplication::setActiveWindow(f.Form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.Form.get()));
        TBoxSeen seen;
        // Set up before the key click, because the click does not return until the modal box has
        // been closed.
        AnswerBox(seen, answer);
        QTest::keyClick(f.Form.get(), Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(seen.Came);
        EXPECT_EQ(seen.Text,
                  QStringLiteral("Voulez-vous vraiment quitter le programme ?           "));
    }
    // Two questions were answered and only one end counted, so refusing must not end the program.
    EXPECT_EQ(terminated, 1);
}

TEST(Keyboard, PictureButtonsHaveTheirHintAsNameAndArePressedWithSpaceOrEnter) {
    TPrincipalFixture f;
    TMultipleForm batch;
    // The casts give both elements the type QWidget*, without which the list's type could not be
    // deduced.
    for (QWidget* window : {static_cast<QWidget*>(f.Form.get()), static_cast<QWidget*>(&batch)}) {
        const QList<TPictureButton*> buttons = CommandButtons(window);
        // Guards against a window with no commands found, for which the loop below would pass
        // without checking anything.
        ASSERT_GE(buttons.size(), 4);
        for (TPictureButton* button : buttons) {
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_FALSE(button->Hint().trimmed().isEmpty());
            EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(accessible, nullptr);
            // The blanks around a hint are for display only: " Quitter " has to be announced as
            // "Quitter".
            EXPECT_EQ(accessible->text(QAccessible::Name), button->Hint().trimmed());
            // Every command shows its hint, beginning with the stored text.
            EXPECT_TRUE(button->toolTip().startsWith(button->Hint()));
            TClicks clicks(button);
            for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
                QTest::keyClick(button, key);
            // A letter key has to add nothing, so the count stays at the 3 made by Space, Return
            // and Enter.
            QTest::keyClick(button, Qt::Key_A);
            EXPECT_EQ(clicks.Spy.count(), 3);
        }
    }
    // The two commands of the main window whose hints were hidden (the batch window's four
    // are in its layout test).
    EXPECT_EQ(f.Form->Image30->toolTip(),
              QStringLiteral(" Multiplier (") +
                  QKeySequence(Qt::CTRL | Qt::Key_B).toString(QKeySequence::NativeText) +
                  QStringLiteral(") "));
    // This command has no key, so its hint stays as stored, with no parentheses added.
    EXPECT_EQ(f.Form->Image33->toolTip(), QStringLiteral(" Aide "));
    // Tab goes from command to command.
    f.Form->show();
    QApplication::setActiveWindow(f.Form.get());
    f.Form->Image8->setFocus();
    QTest::keyClick(f.Form->Image8, Qt::Key_Tab);
    // Null when nothing has the focus or when it went to some other kind of widget. Which command
    // comes next is left open.
    auto* next = qobject_cast<TPictureButton*>(QApplication::focusWidget());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, f.Form->Image8);
}

TEST(Keyboard, EscapeClosesTheSecondaryWindows) {
    TestApplication();
    TProgramWindows windows;
    // The list type is spelled out because the four addresses have different derived types.
    for (TSecondaryForm* window : std::initializer_list<TSecondaryForm*>{
             &windows.Batch(), &windows.Information(), &windows.View(), &windows.About()}) {
        SCOPED_TRACE(window->objectName().toStdString());
        bool closed = false;
        bool came = false;
        // Armed before ShowModal, which blocks until the window closes; the lambda runs inside
        // that modal loop.
        AnswerNextModal(
            [&closed](QWidget* modal) {
                QTest::keyClick(modal, Qt::Key_Escape);
                // Read right after Escape, while ShowModal has not returned yet. If the window is
                // still visible, done() ends it and closed stays false, so the test fails below.
                closed = !modal->isVisible();
                if (!closed) static_cast<QDialog*>(modal)->done(99); // do not hang
            },
            &came);
        window->ShowModal();
        EXPECT_TRUE(came);
        EXPECT_TRUE(closed);
    }
}
