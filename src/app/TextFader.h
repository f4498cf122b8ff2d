// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Lines of text shown one at a time, in turn and round again: each line fades in, stays
// for the line delay, and fades out before the next one comes. The text is drawn centred
// in the widget's colour over whatever lies below (the widget is transparent).
class TTextFader : public QWidget {
    Q_OBJECT
public:
    // How long a fade in or out takes.
    static constexpr int kFadeMs = 300;

    explicit TTextFader(QWidget* parent = nullptr);

    const QStringList& Lines() const { return FLines; }
    void SetLines(const QStringList& value);
    // How long each line stays fully shown, in milliseconds.
    int LineDelay() const { return FLineDelay; }
    void SetLineDelay(int value) { FLineDelay = std::max(0, value); }
    QColor TextColor() const { return FColor; }
    void SetTextColor(const QColor& value);
    // While active the lines run on the clock as long as the fader is on the screen (time
    // spent hidden does not count); inactive, the fader stands still.
    bool Active() const { return FActive; }
    void SetActive(bool value);
    // Whether the clock moves it now: active and on the screen.
    bool Running() const { return FTimer.isActive(); }

    // The line shown now (index into Lines, -1 with no lines) and how opaque it is (0..1).
    int CurrentLine() const { return FLines.isEmpty() ? -1 : FCurrent; }
    double Opacity() const;
    // Moves the fader on by ms milliseconds, as the clock does while it is active.
    void Advance(int ms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Tick();
    void RunClock();
    int CycleMs() const { return 2 * kFadeMs + FLineDelay; }

    QStringList FLines;
    int FLineDelay = 1250;
    QColor FColor = Qt::white;
    bool FActive = false;
    int FCurrent = 0;
    int FElapsedInLine = 0; // since the current line began to fade in
    QTimer FTimer;
    QElapsedTimer FClock;
};
