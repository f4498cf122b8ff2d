// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <QSlider>
#include <QString>

class QPainter;

// How a label's value is scaled before it is written.
enum class TLabelsFactorOperation : std::uint8_t { foMul, foDiv };

// One value label: the value, its text and the box it is drawn in (top-left at the text's
// top-left corner, the font's full height).
struct TTrackLabel {
    int Value = 0;
    QString Text;
    QRect Box;
};

// A slider with value labels drawn along its tick marks, under the thumb's middle at each
// labelled value. Everything the slider itself does (range, position, ticks, mouse) is
// QSlider's.
//
// Tick styles in QSlider's terms: any tick position but NoTicks is the automatic style
// (evenly spaced ticks, every tickInterval()); NoTicks is the style without ticks. Labels
// exist only with automatic ticks: a paint without ticks switches Labels off.
//
// The labels' row is kept clear of the slider's own parts on horizontal sliders; vertical
// sliders draw their labels over their full width.
//
// The slider never keeps the keyboard focus: it takes none from clicks or the tab key, and
// focus given to it by a program passes on to its parent (after OnEnter).
class TExTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TExTrackBar(QWidget* parent = nullptr); // horizontal

    bool Labels() const { return FLabels; }
    // Switching on moves ticks above to below and gives a slider without ticks ticks below.
    void SetLabels(bool value);
    // Labels of Minimum and Maximum at the channel's ends.
    bool LabelsFirstLast() const { return FLabelsFirstLast; }
    void SetLabelsFirstLast(bool value);
    // The labels' top (horizontal slider) or left (vertical slider), in pixels.
    int LabelsLeftTop() const { return FLabelsLeftTop; }
    void SetLabelsLeftTop(int value);
    // Appended to every label (" %" turns 80 into "80 %").
    QString LabelsText() const { return FLabelsText; }
    void SetLabelsText(const QString& value);
    // 0 is ignored.
    int LabelsFactor() const { return FLabelsFactor; }
    void SetLabelsFactor(int value);
    TLabelsFactorOperation LabelsFactorOperation() const { return FLabelsFactorOperation; }
    void SetLabelsFactorOperation(TLabelsFactorOperation value);
    // A label at every multiple of it strictly between the ends; values below 1 become 1.
    int LabelsInterval() const { return FLabelsInterval; }
    void SetLabelsInterval(int value);

    // The selection range, highlighted in the channel while SelEnable is on.
    bool SelEnable() const { return FSelEnable; }
    void SetSelEnable(bool value);
    int SelStart() const { return FSelStart; }
    void SetSelStart(int value);
    int SelEnd() const { return FSelEnd; }
    void SetSelEnd(int value);

    // The label of one value: scaled by LabelsFactor, rounded to the nearest integer (halves
    // to the even neighbour), followed by LabelsText.
    QString LabelText(int value) const;
    // Every label of the current state, in drawing order: the intermediate ones from the
    // low end, then (with LabelsFirstLast) those of Minimum and Maximum.
    std::vector<TTrackLabel> LabelPlacements() const;
    // Draws LabelPlacements(): in the text colour, or embossed while disabled.
    void DrawLabels(QPainter& painter) const;

    // The channel and the thumb as the style draws them now.
    QRect ChannelRect() const;
    QRect ThumbRect() const;
    // Where the thumb's middle lies along the axis when the slider is at value (as the
    // style places the thumb).
    int AxisPosition(int value) const;

signals:
    // The slider received the focus (which it then passes on).
    void OnEnter();

protected:
    // While labels are shown on a horizontal slider, its channel, thumb and ticks are laid
    // out beside the labels' row (above it at the usual LabelsLeftTop), so that the labels
    // never cover them; the mouse then acts on the same parts that are drawn.
    void initStyleOption(QStyleOptionSlider* option) const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool Reversed() const;
    void PaintWithSelection();

    bool FLabels = true;
    bool FLabelsFirstLast = true;
    int FLabelsLeftTop = 30;
    QString FLabelsText;
    int FLabelsFactor = 1;
    TLabelsFactorOperation FLabelsFactorOperation = TLabelsFactorOperation::foMul;
    int FLabelsInterval = 1;
    bool FSelEnable = false;
    int FSelStart = 0;
    int FSelEnd = 0;
};
