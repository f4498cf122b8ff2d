// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/CenteredDialog.h"

#include <new>

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

#include "app/MessageText.h"
#include "app/ProgramStart.h"
#include "controls/HelpContexts.h"
#include "core/Exception.h"

// Places windows and message boxes in the middle of a screen or of their owner, and turns a
// command's exceptions into such a box. The centring paths end in CentreIn, which does nothing for
// an empty area, so a missing screen leaves the window where it was. RunWindowCommand reports
// failures through ShowCenteredDialog, whose box centres itself in its show event.
QRect AvailableScreenArea(const QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void CentreIn(QWidget* window, const QRect& area) {
    if (area.isEmpty()) return;
    // The frame's size counts the title bar and borders, and move() places the frame's corner. A
    // 400 x 200 frame in a 1920 x 1080 area at (0, 0) lands at (760, 440).
    QRect frame(QPoint(0, 0), window->frameGeometry().size());
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void CentreOnScreen(QWidget* window) {
    CentreIn(window, AvailableScreenArea(window));
}

namespace {

// Centres the window it watches each time that window is shown.
class TCentreOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cast holds because CentreOnScreenWhenShown installs this filter on a QWidget only.
        // Returning false lets the window handle the event itself.
        if (event->type() == QEvent::Show) CentreOnScreen(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void CentreOnScreenWhenShown(QWidget* window) {
    // The filter is a child of the window, so Qt deletes it with the window.
    window->installEventFilter(new TCentreOnShow(window));
}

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
        CentreIn(this, FOwner ? FOwner->frameGeometry() : AvailableScreenArea(this));
    }

private:
    QWidget* FOwner;
};

} // namespace

QMessageBox::StandardButton ShowCenteredDialog(QWidget* owner, const QString& message,
                                               QMessageBox::Icon kind,
                                               QMessageBox::StandardButtons buttons,
                                               int helpContext) {
    TCenteredMessageBox box(kind, message, buttons, owner);
    if (helpContext != hcNone) SetHelpContext(&box, helpContext);
    box.setWindowModality(Qt::ApplicationModal);
    const int result = box.exec();
    const auto pressed = static_cast<QMessageBox::StandardButton>(result);
    // Closing the box can give a code that was not among the buttons offered; the caller then gets
    // NoButton.
    return buttons.testFlag(pressed) ? pressed : QMessageBox::NoButton;
}

void RunWindowCommand(QWidget* owner, const std::function<void()>& command) {
    QString failure;
    try {
        command();
        return;
    } catch (const Exception& e) {
        failure = MessageText(e.Message());
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("M\u00E9moire insuffisante.");
    } catch (const std::exception& e) {
        failure = MessageText(e.what());
    }
    // Reached only after a failure, with the text already copied out of the exception.
    ShowCenteredDialog(owner, failure, QMessageBox::Critical, QMessageBox::Ok);
}
