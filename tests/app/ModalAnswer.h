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

// Counts the windows of class T (message boxes, dialogs) that show while it lives, as they
// show. Each is handed to answer, or, without one, closed at once (rejected, as Escape
// would) unless it is among the first `leave` ones, which the test answers otherwise. A
// window that should not come neither hangs the test nor needs waiting for: the test checks
// Seen() once the command has returned and the posted events have run (Settle()).
template <typename T> class TShownWatch : public QObject {
public:
    explicit TShownWatch(int leave = 0) : FLeave(leave) {
        QApplication::instance()->installEventFilter(this);
    }
    explicit TShownWatch(std::function<void(T*)> answer) : FAnswer(std::move(answer)) {
        QApplication::instance()->installEventFilter(this);
    }
    ~TShownWatch() override { QApplication::instance()->removeEventFilter(this); }
    int Seen() const { return FSeen; }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
        auto* window = qobject_cast<T*>(object);
        if (!window || !window->isWindow()) return false;
        ++FSeen;
        // Answered from the window's own event loop, once it runs.
        if (FAnswer)
            QMetaObject::invokeMethod(
                window, [answer = FAnswer, window] { answer(window); }, Qt::QueuedConnection);
        else if (FSeen > FLeave)
            QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void(T*)> FAnswer;
    int FLeave = 0;
    int FSeen = 0;
};

// Runs the events already posted (results of worker threads, deferred calls), and those
// they post in turn, without waiting for any timer.
inline void Settle() {
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The same for the next modal window of any class.
inline void AnswerNextModal(std::function<void(QWidget*)> answer, bool* answered = nullptr,
                            int timeoutMs = 5000) {
    AnswerNext<QWidget>(std::move(answer), timeoutMs, answered);
}
