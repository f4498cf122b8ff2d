// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/TextFader.h"

#include <algorithm>

#include <QPainter>

namespace {
// Sets how often the fader is redrawn, not its speed: Tick measures the time really passed, so
// late ticks do not slow it.
constexpr int kTickMs = 40;
}

TTextFader::TTextFader(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    FTimer.setInterval(kTickMs);
    connect(&FTimer, &QTimer::timeout, this, &TTextFader::Tick);
}

void TTextFader::SetLines(const QStringList& value) {
    FLines = value;
    FCurrent = 0;
    FElapsedInLine = 0;
    update();
}

void TTextFader::SetTextColor(const QColor& value) {
    FColor = value;
    update();
}

void TTextFader::SetActive(bool value) {
    if (value == FActive) return;
    FActive = value;
    RunClock();
}

void TTextFader::RunClock() {
    if (FActive && isVisible()) {
        if (!FTimer.isActive()) {
            // Restarted with the timer, so the first tick does not count the time spent stopped.
            // FElapsedInLine is kept, and the line resumes where it stood.
            FClock.start();
            FTimer.start();
        }
    } else {
        FTimer.stop();
    }
}

void TTextFader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RunClock();
}

void TTextFader::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    RunClock();
}

// With a delay of 1250 the cycle is 1850 ms: 150 gives 0.5, 300 to 1549 give 1, and 1700 gives
// (1850 - 1700) / 300 = 0.5. The lower bound of 0 covers a delay shortened while a line is
// showing.
double TTextFader::Opacity() const {
    if (FLines.isEmpty()) return 0.0;
    const int t = FElapsedInLine;
    if (t < kFadeMs) return static_cast<double>(t) / kFadeMs;
    if (t < kFadeMs + FLineDelay) return 1.0;
    return std::max(0.0, static_cast<double>(CycleMs() - t) / kFadeMs);
}

void TTextFader::Advance(int ms) {
    if (FLines.isEmpty() || ms <= 0) return;
    const double opacity = Opacity();
    const int current = FCurrent;
    // For example, 1800 ms into a 1850 ms cycle, 2000 more make 3800: two lines on, 100 ms into
    // the new one. The cycle is at least 600 ms, so the division is always defined.
    FElapsedInLine += ms;
    // Whole cycles step through the lines; a long pause does not loop needlessly.
    const int cycles = FElapsedInLine / CycleMs();
    FElapsedInLine %= CycleMs();
    FCurrent = static_cast<int>((FCurrent + cycles) % FLines.size());
    // While a line is fully shown nothing changes: the picture under it is not drawn again.
    if (Opacity() != opacity || FCurrent != current) update();
}

void TTextFader::Tick() {
    Advance(static_cast<int>(FClock.restart()));
}

void TTextFader::paintEvent(QPaintEvent*) {
    // Must come first, as FCurrent is 0 even with no lines and would index an empty list.
    if (FLines.isEmpty()) return;
    QPainter painter(this);
    QColor colour = FColor;
    colour.setAlphaF(static_cast<float>(Opacity()));
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, FLines.at(FCurrent));
}
