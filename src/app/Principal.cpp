// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Principal.h"

#include <QPalette>

#include "app/ProgramStart.h"

TFormPrincipal::TFormPrincipal(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormPrincipal"));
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
