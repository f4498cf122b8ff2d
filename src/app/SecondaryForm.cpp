// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/SecondaryForm.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "app/ProgramStart.h"
#include "controls/TitleBar.h"

// Gives the secondary windows their common frame: fixed size, title, background and modality are
// set once in the constructor, and derived windows add their own children. Each showing centres
// the window again, and a right-click ends it as a cancel.
TSecondaryForm::TSecondaryForm(QWidget* parent, const QString& name, int clientWidth,
                               int clientHeight, const QColor& background)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(kApplicationTitle);
    setFixedSize(clientWidth, clientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
    setAutoFillBackground(true);
    setModal(true);
    Titlebar1 = new TTitlebar(this);
    Titlebar1->SetVisible(false);
}

int TSecondaryForm::ShowModal() {
    return exec();
}

void TSecondaryForm::showEvent(QShowEvent* event) {
    // Centred on the available area of the screen it opens on, with or without a window
    // manager.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    // On a 1920 x 1080 area at the origin, whose centre is (959, 539), a 401 x 236 window goes to
    // (759, 421).
    move(area.center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

void TSecondaryForm::contextMenuEvent(QContextMenuEvent* event) {
    // Accepting keeps the event from travelling on to a parent; reject then makes ShowModal return
    // QDialog::Rejected.
    event->accept();
    reject();
}
