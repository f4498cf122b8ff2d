// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/SecondaryForm.h"

#include "app/CenteredDialog.h"
#include "app/Decorations.h"
#include "app/ProgramStart.h"
#include "controls/TitleBar.h"
#include <QContextMenuEvent>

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
    return exec();
}

void TSecondaryForm::showEvent(QShowEvent* event) {
    // Centred on the available area of the screen it opens on, with or without a window
    // manager.
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

void TSecondaryForm::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    reject();
}
