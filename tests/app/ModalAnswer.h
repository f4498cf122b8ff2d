// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// Answers the next modal window (message box, file dialog, window shown modally) that comes
// up while a command runs: polls until one is active, then hands it to answer, which must
// close it (click a button, accept, reject). Gives up after timeoutMs so a test that expects
// a box that never comes fails instead of hanging; *answered tells whether it came.
inline void AnswerNextModal(std::function<void(QWidget*)> answer, bool* answered = nullptr,
                            int timeoutMs = 5000) {
    if (answered) *answered = false;
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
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
    timer->start(10);
}
