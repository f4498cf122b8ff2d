// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Principal.h"

#include <QContextMenuEvent>
#include <QPalette>

#include "app/CenteredDialog.h"
#include "app/ProgramStart.h"

TPrincipalForm::TPrincipalForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PrincipalForm"));
    setWindowTitle(kApplicationTitle);
    // The window draws its own furniture: no caption bar.
    setWindowFlag(Qt::FramelessWindowHint, true);
    setFixedSize(kClientWidth, kClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(148, 39, 48));
    setPalette(pal);
    setAutoFillBackground(true);
    // Closing the main window ends the program.
    setAttribute(Qt::WA_QuitOnClose, true);
}

TPrincipalForm::~TPrincipalForm() = default;

QMessageBox::StandardButton TPrincipalForm::ShowCenteredDialog(
    const QString& message, QMessageBox::Icon kind, QMessageBox::StandardButtons buttons,
    int helpContext) {
    return ::ShowCenteredDialog(this, message, kind, buttons, helpContext);
}

void TPrincipalForm::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    PopupMenu1Popup();
}

void TPrincipalForm::Image8Click() {}
void TPrincipalForm::Image31Click() {}
void TPrincipalForm::Image6Click() {}
void TPrincipalForm::Image17Click() {}
void TPrincipalForm::Image33Click() {}
void TPrincipalForm::PopupMenu1Popup() {}
