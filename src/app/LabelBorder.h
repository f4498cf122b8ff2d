// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QColor>
#include <QLabel>
#include <QPen>

// A label with a rectangular border: painted as a label (background, then the caption),
// then, while ShowBorder is on, outlined from (0, 0) to (width, height) with the border pen
// and no fill.
//
// Made 145 x 25 pixels, text left-aligned and centred vertically, no automatic sizing,
// border shown with a black solid pen of width 1.
class TLabelBorder : public QLabel {
    Q_OBJECT
public:
    explicit TLabelBorder(QWidget* parent = nullptr);

    QColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(const QColor& value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    Qt::PenStyle Borderpenstyle() const { return FBorderpenstyle; }
    void SetBorderpenstyle(Qt::PenStyle value);
    bool ShowBorder() const { return FShowBorder; }
    void SetShowBorder(bool value);

    // The pen the border is drawn with.
    const QPen& Pen() const { return FPen; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FBorderColor = Qt::black;
    int FBorderWidth = 1;
    Qt::PenStyle FBorderpenstyle = Qt::SolidLine;
    bool FShowBorder = true;
    QPen FPen{QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin};
};
