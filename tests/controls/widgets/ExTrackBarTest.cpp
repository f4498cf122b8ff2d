// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include <QSignalSpy>
#include <QTest>

#include "WidgetTestApp.h"
#include "controls/ExTrackBar.h"

namespace {

// Checks a slider that draws number labels along its track: which labels it places, their text,
// where they stand, how they are painted, and how it handles repaints and focus. Helpers set up
// sliders like those of the application and turn a grabbed picture into sets of pixel positions
// per colour, so that painted text can be compared with the boxes LabelPlacements reports. The
// labels are expected in a fixed order, the inner ones first and then minimum and maximum, and
// several tests index into the list on that basis. The application object must exist before a
// slider is created.
const QColor kText(255, 0, 0);
const QColor kHighlight(0, 255, 0);
const QColor kShadow(0, 0, 255);

// Pure label colours and unsmoothed text, so that label pixels can be told apart exactly.
void UseTestColours(TExTrackBar& slider) {
    QPalette palette = slider.palette();
    palette.setColor(QPalette::WindowText, kText);
    palette.setColor(QPalette::Light, kHighlight);
    palette.setColor(QPalette::Dark, kShadow);
    slider.setPalette(palette);
    QFont font = slider.font();
    font.setStyleStrategy(QFont::NoAntialias);
    slider.setFont(font);
}

QFont DialogFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

// The brightness, contrast and saturation sliders of the main window.
void MakeMainWindowSlider(TExTrackBar& slider) {
    slider.setGeometry(16, 22, 241, 41);
    slider.setRange(-255, 255);
    slider.setValue(0);
    slider.setTickPosition(QSlider::TicksBelow);
    slider.setTickInterval(51);
    slider.setSingleStep(10);
    slider.setPageStep(2);
    // The interval equals half the range, so 0 is the only inner label; -255 and 255 come from the
    // first-and-last setting.
    slider.SetLabelsInterval(255);
    slider.SetLabelsFactor(1);
    slider.SetLabelsFactorOperation(TLabelsFactorOperation::foMul);
    slider.SetLabelsFirstLast(true);
    slider.SetSelEnable(false);
    slider.setFont(DialogFont());
}

// The batch window's JPEG quality slider.
void MakeQualitySlider(TExTrackBar& slider) {
    slider.setGeometry(16, 22, 652, 41);
    // The range has to come before the value: a fresh slider ends at 10 and would cut 80 down to
    // 10.
    slider.setRange(0, 100);
    slider.setValue(80);
    slider.setSingleStep(10);
    slider.setTickPosition(QSlider::TicksBelow);
    slider.setTickInterval(10);
    slider.SetLabelsInterval(10);
    slider.SetLabelsFactor(1);
    slider.SetLabelsFactorOperation(TLabelsFactorOperation::foMul);
    slider.SetLabelsFirstLast(true);
    slider.SetSelEnable(false);
    slider.setFont(DialogFont());
}

std::vector<QString> Texts(const std::vector<TTrackLabel>& labels) {
    std::vector<QString> texts;
    for (const TTrackLabel& label : labels)
        texts.push_back(label.Text);
    return texts;
}

// The middle of the thumb as the style draws it with the slider at value.
int ThumbMiddle(TExTrackBar& slider, int value) {
    // ThumbRect describes the current value only, so the slider is moved for the measurement and
    // then put back. The caller sees the same value as before, but value change signals are sent
    // on the way.
    const int saved = slider.value();
    slider.setValue(value);
    const QRect thumb = slider.ThumbRect();
    slider.setValue(saved);
    return thumb.left() + thumb.width() / 2;
}

// Every label stands on the thumb's middle at its value; the end labels stay one pixel
// inside the control.
void ExpectLabelsUnderTheThumb(TExTrackBar& slider, const std::vector<TTrackLabel>& labels) {
    for (const TTrackLabel& label : labels) {
        EXPECT_EQ(label.Box.top(), slider.LabelsLeftTop()) << label.Text.toStdString();
        const int middle = ThumbMiddle(slider, label.Value);
        if (label.Value == slider.minimum()) {
            // A label that would begin left of the control is pushed to 1. With the thumb's middle
            // at 5 and a box 24 wide, 5 - 12 = -7 becomes 1.
            EXPECT_EQ(label.Box.left(), std::max(1, middle - label.Box.width() / 2));
        } else if (label.Value == slider.maximum()) {
            const int centred = middle - label.Box.width() / 2;
            // The mirror case at the right end: in a slider 241 wide, a 20-pixel box centred at
            // 235 would end at 245, so it is moved to 241 - 20 - 1 = 220.
            const int expected = centred + label.Box.width() >= slider.width()
                                     ? slider.width() - label.Box.width() - 1
                                     : centred;
            EXPECT_EQ(label.Box.left(), expected);
        } else {
            // One pixel of tolerance allows for the halves lost when box and thumb widths are
            // divided as whole numbers.
            EXPECT_NEAR(label.Box.left() + label.Box.width() / 2, middle, 1)
                << label.Text.toStdString();
        }
        EXPECT_GE(label.Box.left(), 1);
        EXPECT_LE(label.Box.left() + label.Box.width(), slider.width() - 1);
    }
}

// The pixels of one colour in a picture of the slider.
std::set<std::pair<int, int>> PixelsOf(const QImage& image, const QColor& colour) {
    // Positions rather than a count, so that tests can compare shapes and look up shifted
    // neighbours.
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) pixels.insert({x, y});
    return pixels;
}

QImage Shot(TExTrackBar& slider) {
    // grab renders the widget without showing it on screen. It runs a real paint, and so can
    // change the slider's state, as the test without ticks relies on.
    return slider.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(ExTrackBar, StartsWithLabelsOnAndThePageSizeAsInterval) {
    WidgetTestApp();
    TExTrackBar slider;
    EXPECT_EQ(slider.orientation(), Qt::Horizontal);
    EXPECT_TRUE(slider.Labels());
    EXPECT_TRUE(slider.LabelsFirstLast());
    EXPECT_EQ(slider.LabelsLeftTop(), 30);
    EXPECT_EQ(slider.LabelsText(), QString());
    EXPECT_EQ(slider.LabelsFactor(), 1);
    EXPECT_EQ(slider.LabelsFactorOperation(), TLabelsFactorOperation::foMul);
    EXPECT_EQ(slider.pageStep(), 2);
    EXPECT_EQ(slider.LabelsInterval(), 2);
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 10);
    EXPECT_EQ(slider.tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(slider.tickInterval(), 1);
    EXPECT_FALSE(slider.SelEnable());
    EXPECT_EQ(slider.focusPolicy(), Qt::NoFocus);

    // The first paint keeps the labels: a fresh slider has its ticks.
    slider.resize(241, 45);
    UseTestColours(slider);
    EXPECT_FALSE(PixelsOf(Shot(slider), kText).empty());
    EXPECT_TRUE(slider.Labels());
    // With interval 2 over 0 to 10 the inner labels come first, followed by the two ends. Neither
    // 0 nor 10 appears twice, although both are multiples of the interval.
    EXPECT_EQ(Texts(slider.LabelPlacements()),
              (std::vector<QString>{"2", "4", "6", "8", "0", "10"}));
}

TEST(ExTrackBar, LabelTextScalesRoundsHalvesToEvenAndAppendsTheSuffix) {
    WidgetTestApp();
    struct TCase {
        int Value, Factor;
        TLabelsFactorOperation Operation;
        const char* Suffix;
        const char* Expected;
    } cases[] = {
        {255, 1, TLabelsFactorOperation::foMul, "", "255"},
        {-255, 1, TLabelsFactorOperation::foMul, "", "-255"},
        {50, 4, TLabelsFactorOperation::foDiv, "", "12"},  // 12.5 goes to 12
        {30, 4, TLabelsFactorOperation::foDiv, "", "8"},   // 7.5 goes to 8
        {-30, 4, TLabelsFactorOperation::foDiv, "", "-8"}, // -7.5 goes to -8
        {31, 4, TLabelsFactorOperation::foDiv, "", "8"},   // 7.75
        {80, 1, TLabelsFactorOperation::foMul, " %", "80 %"},
        {40, -3, TLabelsFactorOperation::foMul, "", "-120"},
        {2000000000, 4, TLabelsFactorOperation::foMul, "", "8000000000"},
    };
    // Halves go to the even neighbour, so 12.5 falls to 12 while 7.5 rises to 8. The last case
    // reaches 8000000000, which does not fit in 32 bits, so the scaling must be done in a wider
    // type.
    for (const TCase& c : cases) {
        TExTrackBar slider;
        slider.SetLabelsFactor(c.Factor);
        slider.SetLabelsFactorOperation(c.Operation);
        slider.SetLabelsText(QString::fromUtf8(c.Suffix));
        EXPECT_EQ(slider.LabelText(c.Value), QString::fromUtf8(c.Expected)) << c.Value;
    }
}

TEST(ExTrackBar, SettersLimitTheIntervalAndIgnoreAZeroFactor) {
    WidgetTestApp();
    TExTrackBar slider;
    slider.setRange(0, 5);
    // Zero and negative intervals both end up as 1. An interval of 0 could not step from one label
    // to the next.
    slider.SetLabelsInterval(0);
    EXPECT_EQ(slider.LabelsInterval(), 1);
    slider.SetLabelsInterval(-5);
    EXPECT_EQ(slider.LabelsInterval(), 1);
    EXPECT_EQ(Texts(slider.LabelPlacements()),
              (std::vector<QString>{"1", "2", "3", "4", "0", "5"}));

    slider.SetLabelsFactor(3);
    // The earlier factor 3 has to survive, since the factor also serves as the divisor for foDiv.
    slider.SetLabelsFactor(0);
    EXPECT_EQ(slider.LabelsFactor(), 3);
}

TEST(ExTrackBar, SwitchingLabelsOnMovesTicksBelowAndMakesThemAutomatic) {
    WidgetTestApp();
    struct TCase {
        QSlider::TickPosition Before, After;
    } cases[] = {
        {QSlider::TicksAbove, QSlider::TicksBelow},
        {QSlider::NoTicks, QSlider::TicksBelow},
        {QSlider::TicksBelow, QSlider::TicksBelow},
        {QSlider::TicksBothSides, QSlider::TicksBothSides},
    };
    for (const TCase& c : cases) {
        TExTrackBar slider;
        // Labels start switched on, so they are turned off first to make the later call a real
        // change from off to on.
        slider.SetLabels(false);
        slider.setTickPosition(c.Before);
        slider.SetLabels(true);
        EXPECT_EQ(slider.tickPosition(), c.After) << int(c.Before);
    }
}

TEST(ExTrackBar, MainWindowSliderHasExactlyThreeLabelsUnderTheThumb) {
    WidgetTestApp();
    TExTrackBar slider;
    MakeMainWindowSlider(slider);
    const std::vector<TTrackLabel> labels = slider.LabelPlacements();
    EXPECT_EQ(Texts(labels), (std::vector<QString>{"0", "-255", "255"}));
    // Passing labels computed beforehand is fine, because the helper restores the slider's value
    // after each measurement.
    ExpectLabelsUnderTheThumb(slider, labels);
    // "-255" would start left of the control, so it starts at 1.
    EXPECT_EQ(labels[1].Box.left(), 1);
}

TEST(ExTrackBar, QualitySliderLabelsEveryTenUnderTheThumb) {
    WidgetTestApp();
    TExTrackBar slider;
    MakeQualitySlider(slider);
    const std::vector<TTrackLabel> labels = slider.LabelPlacements();
    EXPECT_EQ(Texts(labels), (std::vector<QString>{"10", "20", "30", "40", "50", "60", "70", "80",
                                                   "90", "0", "100"}));
    ExpectLabelsUnderTheThumb(slider, labels);
    // The last two entries are the end labels, which stand out of order, so only the nine inner
    // ones are compared. Writing i + 2 < size also avoids the unsigned wrap that size - 2 would
    // give for a short list.
    for (size_t i = 1; i + 2 < labels.size(); ++i)
        EXPECT_GT(labels[i].Box.left(), labels[i - 1].Box.left());
}

TEST(ExTrackBar, PaintsTheLabelsInTheirBoxesOnly) {
    WidgetTestApp();
    TExTrackBar slider;
    MakeQualitySlider(slider);
    UseTestColours(slider);
    const QImage shot = Shot(slider);
    const auto text = PixelsOf(shot, kText);
    const std::vector<TTrackLabel> labels = slider.LabelPlacements();
    for (const TTrackLabel& label : labels) {
        int inside = 0;
        // contains yields 0 or 1, so the sum is the number of text pixels in this label's box.
        for (const auto& [x, y] : text)
            inside += label.Box.contains(x, y);
        EXPECT_GT(inside, 3) << label.Text.toStdString();
    }
    // The opposite direction: the first loop shows that no box is blank, this one that no text
    // pixel falls outside the boxes.
    for (const auto& [x, y] : text) {
        bool inABox = false;
        for (const TTrackLabel& label : labels)
            inABox |= label.Box.contains(x, y);
        EXPECT_TRUE(inABox) << x << "," << y;
    }

    slider.SetLabels(false);
    // With labels off the text colour is gone entirely, which confirms that the pixels counted
    // above came from the labels and not from the style's own drawing.
    EXPECT_TRUE(PixelsOf(Shot(slider), kText).empty());
}

TEST(ExTrackBar, DisabledLabelsAreEmbossed) {
    WidgetTestApp();
    TExTrackBar slider;
    MakeMainWindowSlider(slider);
    UseTestColours(slider);
    // Has to be taken while the slider is still enabled, because it serves as the pattern for both
    // layers of the embossed text.
    const auto enabledText = PixelsOf(Shot(slider), kText);
    ASSERT_FALSE(enabledText.empty());

    slider.setEnabled(false);
    const QImage shot = Shot(slider);
    EXPECT_TRUE(PixelsOf(shot, kText).empty());
    // The shadow lies exactly where the enabled text was, the highlight one pixel down
    // and right of it (showing where the shadow does not cover it).
    const auto shadow = PixelsOf(shot, kShadow);
    EXPECT_EQ(shadow, enabledText);
    const auto highlight = PixelsOf(shot, kHighlight);
    // Without this check an empty highlight would let the loop below pass without testing
    // anything.
    ASSERT_FALSE(highlight.empty());
    for (const auto& [x, y] : highlight) {
        // A lone text pixel at (10, 10) would give a shadow at (10, 10) and a highlight at (11,
        // 11). Where a shifted highlight meets another text pixel, the shadow must win, so a
        // visible highlight is never on the text itself.
        EXPECT_TRUE(enabledText.count({x - 1, y - 1})) << x << "," << y;
        EXPECT_FALSE(enabledText.count({x, y})) << x << "," << y;
    }
}

TEST(ExTrackBar, APaintWithoutTicksSwitchesLabelsOffForGood) {
    WidgetTestApp();
    TExTrackBar slider;
    MakeMainWindowSlider(slider);
    UseTestColours(slider);
    slider.setTickPosition(QSlider::NoTicks);
    // The order matters: this shot's paint is what switches the labels off, so Labels() can be
    // checked only after it.
    EXPECT_TRUE(PixelsOf(Shot(slider), kText).empty());
    EXPECT_FALSE(slider.Labels());

    slider.SetLabels(true); // brings the automatic ticks back
    EXPECT_EQ(slider.tickPosition(), QSlider::TicksBelow);
    EXPECT_FALSE(PixelsOf(Shot(slider), kText).empty());
    EXPECT_TRUE(slider.Labels());
}

TEST(ExTrackBar, SelEnableShowsTheSelectionInTheChannel) {
    WidgetTestApp();
    TExTrackBar slider;
    MakeQualitySlider(slider);
    slider.setValue(0); // the style's own fill of the channel stays empty
    QPalette palette = slider.palette();
    palette.setColor(QPalette::Highlight, QColor(255, 0, 255));
    slider.setPalette(palette);
    // The selection bounds are set while the selection is still disabled, so the first shot shows
    // that they have no visible effect by themselves.
    slider.SetSelStart(40);
    slider.SetSelEnd(70);
    // 55 lies within the selection from 40 to 70 and 85 beyond it. AxisPosition turns the values
    // into x positions, so the probes follow the slider's geometry instead of fixed pixels.
    const QPoint inside(slider.AxisPosition(55), slider.ChannelRect().center().y());
    const QPoint outside(slider.AxisPosition(85), slider.ChannelRect().center().y());

    EXPECT_NE(Shot(slider).pixelColor(inside), QColor(255, 0, 255));
    slider.SetSelEnable(true);
    const QImage shot = Shot(slider);
    EXPECT_EQ(shot.pixelColor(inside), QColor(255, 0, 255));
    EXPECT_NE(shot.pixelColor(outside), QColor(255, 0, 255));
}

namespace {
class TCountingTrackBar : public TExTrackBar {
public:
    using TExTrackBar::TExTrackBar;
    int Paints = 0;

protected:
    // Counts paint events as they arrive and then lets the real painting run, so the slider under
    // test behaves as usual.
    void paintEvent(QPaintEvent* event) override {
        ++Paints;
        TExTrackBar::paintEvent(event);
    }
};
} // namespace

TEST(ExTrackBar, RepaintsWhenALabelSettingOrTheEnabledStateChanges) {
    WidgetTestApp();
    TCountingTrackBar slider;
    slider.setTickPosition(QSlider::TicksBelow); // labels need ticks
    slider.resize(241, 41);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    auto paintsAfter = [&](const std::function<void()>& change) {
        // Paints still pending from earlier are flushed before the count is read, or they would be
        // credited to this change. The second round then delivers the repaint that the change
        // itself has queued.
        QCoreApplication::processEvents();
        const int before = slider.Paints;
        change();
        QCoreApplication::processEvents();
        return slider.Paints - before;
    };
    EXPECT_GT(paintsAfter([&] { slider.SetLabelsText(" %"); }), 0);
    // Setting the same suffix again must not queue a repaint, which also shows that the helper
    // does not count stray paints.
    EXPECT_EQ(paintsAfter([&] { slider.SetLabelsText(" %"); }), 0); // same value
    EXPECT_GT(paintsAfter([&] { slider.SetLabelsLeftTop(25); }), 0);
    EXPECT_GT(paintsAfter([&] { slider.SetLabelsFirstLast(false); }), 0);
    EXPECT_GT(paintsAfter([&] { slider.SetLabelsFactor(2); }), 0);
    EXPECT_GT(paintsAfter([&] { slider.SetLabelsFactorOperation(TLabelsFactorOperation::foDiv); }),
              0);
    EXPECT_GT(paintsAfter([&] { slider.SetLabelsInterval(3); }), 0);
    EXPECT_GT(paintsAfter([&] { slider.SetLabels(false); }), 0);
    EXPECT_GT(paintsAfter([&] { slider.setEnabled(false); }), 0);
    // By now the labels are off and the slider is disabled, yet a new value must still repaint it.
    // 7 lies within the starting range of 0 to 10, so it is not cut back.
    EXPECT_GT(paintsAfter([&] { slider.setValue(7); }), 0);
}

TEST(ExTrackBar, NeverKeepsTheKeyboardFocus) {
    WidgetTestApp();
    QWidget panel;
    auto* slider = new TExTrackBar(&panel);
    MakeMainWindowSlider(*slider);
    panel.resize(300, 80);
    panel.show();
    panel.activateWindow();
    // Qt reports keyboard focus only for widgets in the active window, so the focus checks mean
    // nothing until the panel is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QSignalSpy entered(slider, &TExTrackBar::OnEnter);

    // The thumb stands at 0 in the middle of a slider 241 wide, so x = 200 is on the channel to
    // its right.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(200, slider->ChannelRect().center().y()));
    EXPECT_FALSE(slider->hasFocus());
    EXPECT_EQ(slider->value(), 2); // a click beside the thumb moves it by the page size

    // A focus policy of NoFocus stops clicks but not a direct setFocus call, so this is the path
    // on which the slider must pass the focus on to the panel. The spy has watched since before
    // the click, so a count of 1 also shows that the click gave no focus.
    slider->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_FALSE(slider->hasFocus());
    EXPECT_TRUE(panel.hasFocus());
}

TEST(ExTrackBar, VerticalLabelsStandOnTheThumbsMiddle) {
    WidgetTestApp();
    TExTrackBar slider;
    slider.setOrientation(Qt::Vertical);
    slider.setGeometry(0, 0, 60, 300);
    slider.setRange(0, 100);
    slider.setTickInterval(10);
    slider.SetLabelsInterval(10);
    slider.SetLabelsLeftTop(32);
    slider.setFont(DialogFont());
    // Computed once, before the slider is moved, so the loop also shows that placements do not
    // depend on the current value.
    const std::vector<TTrackLabel> labels = slider.LabelPlacements();
    // Nine inner labels from 10 to 90 plus the two ends.
    ASSERT_EQ(labels.size(), 11u);
    for (const TTrackLabel& label : labels) {
        slider.setValue(label.Value);
        const QRect thumb = slider.ThumbRect();
        // For a vertical slider the distance set by SetLabelsLeftTop is measured from the left
        // edge instead of the top.
        EXPECT_EQ(label.Box.left(), 32);
        EXPECT_EQ(label.Box.top() + label.Box.height() / 2, thumb.top() + thumb.height() / 2)
            << label.Text.toStdString();
    }
}

// Relative luminance contrast of two colours (1 for equal colours, 21 for black on white).
double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            // Undoes the sRGB curve, since luminance has to be summed from linear light; the lower
            // branch is the straight piece near black.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Sorting the two makes the result independent of the argument order. White and black give (1
    // + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ExTrackBar, DisabledLabelsUseTheWindowsDarkAndLightThatRead) {
    WidgetTestApp();
    TExTrackBar slider;
    MakeMainWindowSlider(slider);
    // Only the smoothing is turned off here. The palette stays as it is, because this test is
    // about the real colours and not the pure ones used elsewhere.
    QFont font = slider.font();
    font.setStyleStrategy(QFont::NoAntialias);
    slider.setFont(font);
    slider.setEnabled(false);
    const QPalette palette = slider.palette();
    // As plain 8-bit colours, as the picture holds them.
    const QColor dark(palette.color(QPalette::Active, QPalette::Dark).rgb());
    const QColor light(palette.color(QPalette::Active, QPalette::Light).rgb());
    const QImage shot = Shot(slider);
    EXPECT_FALSE(PixelsOf(shot, dark).empty());
    // An exact colour match works only with unsmoothed text, since blended edge pixels would have
    // other values.
    EXPECT_FALSE(PixelsOf(shot, light).empty());
    // Being painted is not enough: the dark text must also stand out from the window background by
    // a ratio of at least 2.
    EXPECT_GE(Contrast(dark, palette.color(QPalette::Active, QPalette::Window)), 2.0);
}
