// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// Hands the next visible modal window of class T (message box, file dialog, window shown
// modally) that comes up while a command runs to answer, passing over modal windows of other
// classes (a progress dialog under a message box); answer must close it (click a button,
// accept, reject). Gives up after timeoutMs so a test that expects a window that never comes
// fails instead of hanging; *answered tells whether it came.
template <typename T>
void AnswerNext(std::function<void(T*)> answer, int timeoutMs = 20000, bool* answered = nullptr) {
    if (answered) *answered = false;
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (modal && modal->isVisible()) {
            timer->stop();
            if (answered) *answered = true;
            answer(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
        } else {
            return;
        }
        timer->deleteLater();
        delete clock;
    });
    timer->start(5);
}

// The same for the next modal window of any class.
inline void AnswerNextModal(std::function<void(QWidget*)> answer, bool* answered = nullptr,
                            int timeoutMs = 5000) {
    AnswerNext<QWidget>(std::move(answer), timeoutMs, answered);
}
