// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/CenteredDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

#include "app/ProgramStart.h"

namespace {

// A message box that centres itself over an area once shown: the box settles its final
// size only while it is being shown, so centring it before would leave it off centre.
class TCenteredMessageBox : public QMessageBox {
public:
    TCenteredMessageBox(QMessageBox::Icon kind, const QString& message,
                        QMessageBox::StandardButtons buttons, QWidget* owner)
        : QMessageBox(kind, kApplicationTitle, message, buttons, owner), FOwner(owner) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const QRect area = FOwner ? FOwner->frameGeometry()
                                  : QGuiApplication::primaryScreen()->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }

private:
    QWidget* FOwner;
};

} // namespace

QMessageBox::StandardButton ShowCenteredDialog(QWidget* owner, const QString& message,
                                               QMessageBox::Icon kind,
                                               QMessageBox::StandardButtons buttons,
                                               int /*helpContext*/) {
    TCenteredMessageBox box(kind, message, buttons, owner);
    box.setWindowModality(Qt::ApplicationModal);
    const int result = box.exec();
    const auto pressed = static_cast<QMessageBox::StandardButton>(result);
    return buttons.testFlag(pressed) ? pressed : QMessageBox::NoButton;
}
