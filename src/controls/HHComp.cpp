// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/HHComp.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>

#include "help/HelpViewer.h"
#include "help/HtmlHelp.h"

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

QWidget* THHComp::RequestOwner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return FOwner ? FOwner->window() : nullptr;
}

void THHComp::ShowHelp() {
    HtmlHelp(RequestOwner(), FHelpPath, THelpCommand::hhDisplayIndex, 0);
}

void THHComp::ShowText(const QString& title, const QString& text) {
    ShowHelpText(RequestOwner(), FHelpPath, title, text);
}

int THHComp::ActiveHelpContext() const {
    return FOwner ? HelpContextIn(FOwner->window()) : 0;
}

int HelpContextIn(const QWidget* window) {
    if (!window) return 0;
    QWidget* active = window->focusWidget();
    if (active && active != window) {
        if (int c = HelpContextOf(active)) return c;
        QWidget* parent = active->parentWidget();
        if (parent && parent != window && !parent->isWindow())
            if (int c = HelpContextOf(parent)) return c;
    }
    return HelpContextOf(window);
}

void THHComp::HelpKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift) {
    // The window the key was meant for: the owner, or another window of the program.
    auto* senderWidget = qobject_cast<QWidget*>(sender);
    QWidget* window = senderWidget ? senderWidget->window() : (FOwner ? FOwner->window() : nullptr);
    const bool ownWindow = FOwner && window == FOwner->window();
    const bool mouseHeld = QGuiApplication::mouseButtons() != Qt::NoButton;
    const Qt::KeyboardModifiers held =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_F1 && held == Qt::NoModifier && !mouseHeld) {
        int context = HelpContextIn(window);
        if (!FHelpFile.isEmpty())
            HtmlHelp(window, FHelpPath, THelpCommand::hhHelpContext,
                     static_cast<std::uintptr_t>(context));
        key = 0;
    }
    if (ownWindow && FSavedKeyDown) FSavedKeyDown(sender, key, shift);
}

bool THHComp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !FOwner) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    QWidget* window = widget->window();
    // Keys meant for the owner window, or F1 in any other window of the program but the
    // help viewer; each key once: at the focused control, or at the window when no
    // control has the focus.
    const bool ownWindow = window == FOwner->window();
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (!ownWindow && (keyEvent->key() != Qt::Key_F1 || qobject_cast<THelpViewer*>(window)))
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus ? widget != focus : widget != window) return false;
    int key = keyEvent->key();
    HelpKeyDown(ownWindow ? static_cast<QObject*>(FOwner) : window, key, keyEvent->modifiers());
    return key == 0;
}
