// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/SecondaryForm.h"

#include "app/CenteredDialog.h"
#include "app/Decorations.h"
#include "app/ProgramStart.h"
#include "controls/TitleBar.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QPointer>

TSecondaryForm::TSecondaryForm(QWidget* parent, const QString& name, int clientWidth,
                               int clientHeight, const QColor& background)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(kApplicationTitle);
    setFixedSize(clientWidth, clientHeight);
    SetBackground(this, background);
    setModal(true);
    Titlebar1 = new TTitlebar(this);
    Titlebar1->SetVisible(false);
}

int TSecondaryForm::ShowModal() {
    const QPointer<QWidget> opener = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const int result = exec();
    // However this window was closed (a right-click leaves no window active on some
    // desktops), the keys go back to the window that opened it, so that F1 works there at
    // once.
    if (opener && opener->isVisible()) {
        opener->activateWindow();
        QApplication::setActiveWindow(opener);
        if (focus && focus->window() == opener) focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}

void TSecondaryForm::showEvent(QShowEvent* event) {
    // Centred on the available area of the screen it opens on, with or without a window
    // manager.
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

void TSecondaryForm::contextMenuEvent(QContextMenuEvent* event) {
    // Accepting keeps the event from travelling on to a parent; reject then makes ShowModal return
    // QDialog::Rejected.
    event->accept();
    reject();
}
