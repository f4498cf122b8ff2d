// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/CenteredDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "app/ProgramStart.h"

QMessageBox::StandardButton ShowCenteredDialog(QWidget* owner, const QString& message,
                                               QMessageBox::Icon kind,
                                               QMessageBox::StandardButtons buttons,
                                               int /*helpContext*/) {
    QMessageBox box(kind, kApplicationTitle, message, buttons, owner);
    box.setWindowModality(Qt::ApplicationModal);
    // The box takes its final size once laid out; centre it then.
    box.adjustSize();
    const QRect area = owner ? owner->frameGeometry()
                             : QGuiApplication::primaryScreen()->availableGeometry();
    box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
    const int result = box.exec();
    const auto pressed = static_cast<QMessageBox::StandardButton>(result);
    return buttons.testFlag(pressed) ? pressed : QMessageBox::NoButton;
}
