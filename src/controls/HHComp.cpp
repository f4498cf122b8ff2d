// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/HHComp.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>

#include "help/HtmlHelp.h"

int HelpContextOf(const QWidget* widget) {
    return widget ? widget->property("helpContext").toInt() : 0;
}

THHComp::THHComp(QWidget* owner) : QObject(owner), FOwner(owner) {}

THHComp::~THHComp() {
    if (FHooked) qApp->removeEventFilter(this);
    // Close every help window opened for our file.
    if (!FHelpPath.isEmpty()) HtmlHelp(nullptr, FHelpPath, THelpCommand::hhCloseAll, 0);
}

void THHComp::Loaded(TKeyDownHandler ownerKeyDown) {
    FSavedKeyDown = std::move(ownerKeyDown);
    // Seeing keys at the application level, before they reach the window's controls, is
    // what the window's key preview gives.
    if (!FHooked && qApp) {
        qApp->installEventFilter(this);
        FHooked = true;
    }
    FHelpPath = QDir(QCoreApplication::applicationDirPath()).filePath(FHelpFile);
}

void THHComp::ShowHelp() {
    HtmlHelp(FOwner ? FOwner->window() : nullptr, FHelpPath, THelpCommand::hhDisplayIndex, 0);
}

int THHComp::ActiveHelpContext() const {
    if (!FOwner) return 0;
    QWidget* active = FOwner->focusWidget();
    if (active && active != FOwner) {
        if (int c = HelpContextOf(active)) return c;
        QWidget* parent = active->parentWidget();
        if (parent && parent != FOwner && !parent->isWindow())
            if (int c = HelpContextOf(parent)) return c;
    }
    return HelpContextOf(FOwner);
}

void THHComp::HelpKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift) {
    const bool mouseHeld = QGuiApplication::mouseButtons() != Qt::NoButton;
    const Qt::KeyboardModifiers held =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_F1 && held == Qt::NoModifier && !mouseHeld) {
        int context = ActiveHelpContext();
        if (!FHelpFile.isEmpty())
            HtmlHelp(FOwner ? FOwner->window() : nullptr, FHelpPath, THelpCommand::hhHelpContext,
                     static_cast<std::uintptr_t>(context));
        key = 0;
    }
    if (FSavedKeyDown) FSavedKeyDown(sender, key, shift);
}

bool THHComp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !FOwner) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for the owner window or one of its controls, each once: at the
    // focused control, or at the window when no control has the focus.
    if (!widget || widget->window() != FOwner->window()) return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus : widget != FOwner->window()) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    int key = keyEvent->key();
    HelpKeyDown(FOwner, key, keyEvent->modifiers());
    return key == 0;
}
