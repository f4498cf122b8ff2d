// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/ExTrackBar.h"

#include <algorithm>
#include <cmath>

#include <QFocusEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStylePainter>

namespace {
// A huge range with a small interval would otherwise stall every paint; far more labels
// than any screen has pixels are unreadable anyway.
constexpr std::int64_t kMaxIntermediateLabels = 65536;
} // namespace

// A fresh slider is the platform's fresh trackbar: range 0 to 10, a line size of 1, a page
// size of 2, automatic ticks at every value below the channel. The labels start with the
// page size as their interval.
TExTrackBar::TExTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 10);
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(TicksBelow);
    setTickInterval(1);
    FLabelsInterval = std::max(1, pageStep());
    setFocusPolicy(Qt::NoFocus);
}

void TExTrackBar::SetLabels(bool value) {
    if (value == FLabels) return;
    FLabels = value;
    if (value) {
        if (tickPosition() == TicksAbove || tickPosition() == NoTicks) setTickPosition(TicksBelow);
    }
    update();
}

void TExTrackBar::SetLabelsFirstLast(bool value) {
    if (value == FLabelsFirstLast) return;
    FLabelsFirstLast = value;
    update();
}

void TExTrackBar::SetLabelsLeftTop(int value) {
    if (value == FLabelsLeftTop) return;
    FLabelsLeftTop = value;
    update();
}

void TExTrackBar::SetLabelsText(const QString& value) {
    if (value == FLabelsText) return;
    FLabelsText = value;
    update();
}

void TExTrackBar::SetLabelsFactor(int value) {
    if (value == 0 || value == FLabelsFactor) return;
    FLabelsFactor = value;
    update();
}

void TExTrackBar::SetLabelsFactorOperation(TLabelsFactorOperation value) {
    if (value == FLabelsFactorOperation) return;
    FLabelsFactorOperation = value;
    update();
}

void TExTrackBar::SetLabelsInterval(int value) {
    value = std::max(1, value);
    if (value == FLabelsInterval) return;
    FLabelsInterval = value;
    update();
}

void TExTrackBar::SetSelEnable(bool value) {
    if (value == FSelEnable) return;
    FSelEnable = value;
    update();
}

void TExTrackBar::SetSelStart(int value) {
    if (value == FSelStart) return;
    FSelStart = value;
    if (FSelEnable) update();
}

void TExTrackBar::SetSelEnd(int value) {
    if (value == FSelEnd) return;
    FSelEnd = value;
    if (FSelEnable) update();
}

QString TExTrackBar::LabelText(int value) const {
    std::int64_t shown;
    if (FLabelsFactorOperation == TLabelsFactorOperation::foMul) {
        shown = std::int64_t(value) * FLabelsFactor; // 64 bits: no overflow for any pair
    } else {
        // nearbyint rounds in the default mode: halves go to the even neighbour.
        shown = static_cast<std::int64_t>(std::nearbyint(double(value) / FLabelsFactor));
    }
    return QString::number(shown) + FLabelsText;
}

void TExTrackBar::initStyleOption(QStyleOptionSlider* option) const {
    QSlider::initStyleOption(option);
    if (!FLabels || tickPosition() == NoTicks || orientation() != Qt::Horizontal) return;
    const int rowTop = FLabelsLeftTop;
    const int rowBottom = FLabelsLeftTop + QFontMetrics(font()).height();
    const int above = std::min(rowTop, height());
    const int below = height() - std::max(0, rowBottom);
    if (above >= below && above > 0)
        option->rect = QRect(0, 0, width(), above);
    else if (below > 0)
        option->rect = QRect(0, height() - below, width(), below);
}

QRect TExTrackBar::ChannelRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

QRect TExTrackBar::ThumbRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

// Vertical sliders and right-to-left layouts put the minimum at the far end.
bool TExTrackBar::Reversed() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return option.upsideDown;
}

// The thumb's middle as the style places the thumb at value, so that labels stand exactly
// on it in both orientations; at Minimum this is A + T div 2, at Maximum B - T div 2.
int TExTrackBar::AxisPosition(int value) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.sliderPosition = std::clamp(value, minimum(), maximum());
    option.sliderValue = option.sliderPosition;
    const QRect thumb =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    return orientation() == Qt::Horizontal ? thumb.left() + thumb.width() / 2
                                           : thumb.top() + thumb.height() / 2;
}

std::vector<TTrackLabel> TExTrackBar::LabelPlacements() const {
    std::vector<TTrackLabel> labels;
    const QFontMetrics metrics(font());
    const bool horizontal = orientation() == Qt::Horizontal;
    const int lineHeight = metrics.height();
    auto extentOf = [&](const QString& text) {
        return horizontal ? metrics.horizontalAdvance(text) : lineHeight;
    };
    auto place = [&](int value, const QString& text, int along) {
        const int width = metrics.horizontalAdvance(text);
        const QRect box = horizontal ? QRect(along, FLabelsLeftTop, width, lineHeight)
                                     : QRect(FLabelsLeftTop, along, width, lineHeight);
        labels.push_back({value, text, box});
    };

    const std::int64_t lo = minimum();
    const std::int64_t hi = maximum();
    const std::int64_t interval = FLabelsInterval;
    std::int64_t v = lo / interval * interval; // the first multiple above lo
    if (v <= lo) v += interval;
    for (std::int64_t n = 0; v < hi && n < kMaxIntermediateLabels; v += interval, ++n) {
        const QString text = LabelText(static_cast<int>(v));
        place(static_cast<int>(v), text, AxisPosition(static_cast<int>(v)) - extentOf(text) / 2);
    }

    if (FLabelsFirstLast) {
        const int size = horizontal ? width() : height();
        // The near end's label never starts before 1, the far end's never ends closer than
        // one pixel to the control's edge.
        auto nearEnd = [&](int value) {
            const QString text = LabelText(value);
            place(value, text, std::max(1, AxisPosition(value) - extentOf(text) / 2));
        };
        auto farEnd = [&](int value) {
            const QString text = LabelText(value);
            const int extent = extentOf(text);
            int along = AxisPosition(value) - extent / 2;
            if (along + extent >= size) along = size - extent - 1;
            place(value, text, along);
        };
        if (Reversed()) {
            farEnd(minimum());
            nearEnd(maximum());
        } else {
            nearEnd(minimum());
            farEnd(maximum());
        }
    }
    return labels;
}

void TExTrackBar::DrawLabels(QPainter& painter) const {
    painter.save();
    painter.setFont(font());
    painter.setBackgroundMode(Qt::TransparentMode); // text without a background
    const int ascent = QFontMetrics(font()).ascent();
    const std::vector<TTrackLabel> labels = LabelPlacements();
    auto drawAll = [&](const QColor& colour, int dx, int dy) {
        painter.setPen(colour);
        for (const TTrackLabel& label : labels)
            painter.drawText(QPoint(label.Box.left() + dx, label.Box.top() + ascent + dy),
                             label.Text);
    };
    if (isEnabled()) {
        drawAll(palette().color(foregroundRole()), 0, 0);
    } else {
        // Embossed: a highlight one pixel down and right, the shadow on top at its place, in
        // the light and dark of the window's own colours (the disabled ones are too close to
        // the background to be read).
        drawAll(palette().color(QPalette::Active, QPalette::Light), 1, 1);
        drawAll(palette().color(QPalette::Active, QPalette::Dark), 0, 0);
    }
    painter.restore();
}

void TExTrackBar::PaintWithSelection() {
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.activeSubControls = isSliderDown() ? QStyle::SC_SliderHandle : QStyle::SC_None;

    option.subControls = QStyle::SC_SliderGroove;
    if (tickPosition() != NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
    painter.drawComplexControl(QStyle::CC_Slider, option);

    // The selection lies in the channel, under the thumb.
    const int lo = std::clamp(std::min(FSelStart, FSelEnd), minimum(), maximum());
    const int hi = std::clamp(std::max(FSelStart, FSelEnd), minimum(), maximum());
    int from = AxisPosition(lo);
    int to = AxisPosition(hi);
    if (from > to) std::swap(from, to);
    const QRect channel = ChannelRect().adjusted(2, 2, -2, -2);
    const QRect band = orientation() == Qt::Horizontal
                           ? QRect(from, channel.top(), to - from + 1, channel.height())
                           : QRect(channel.left(), from, channel.width(), to - from + 1);
    painter.fillRect(band, palette().color(QPalette::Highlight));

    option.subControls = QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}

void TExTrackBar::paintEvent(QPaintEvent* event) {
    if (FSelEnable)
        PaintWithSelection();
    else
        QSlider::paintEvent(event);
    if (!FLabels) return;
    if (tickPosition() == NoTicks) {
        FLabels = false; // labels exist only with automatic ticks; stored without a repaint
        return;
    }
    QPainter painter(this);
    DrawLabels(painter);
}

void TExTrackBar::changeEvent(QEvent* event) {
    QSlider::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange: // labels turn embossed or plain
    case QEvent::PaletteChange: // also system colour changes
    case QEvent::StyleChange:   // other channel and thumb rectangles
    case QEvent::FontChange:    // other label sizes
        update();
        break;
    default:
        break;
    }
}

void TExTrackBar::focusInEvent(QFocusEvent* event) {
    QSlider::focusInEvent(event);
    emit OnEnter();
    if (!hasFocus()) return; // the handler already moved it
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}
