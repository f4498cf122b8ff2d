// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QColor>
#include <QLabel>
#include <QSvgRenderer>
#include <QWidget>

// Fills the widget's background with the colour: the window colour, and the colour of the
// role it paints its background in when that is another (a scroll area's viewport uses
// the base colour).
void SetBackground(QWidget* widget, const QColor& colour);

// Gives a label of a window's panel its name, place and look: black text in the 11-pixel
// "MS Sans Serif", aligned at the top as well.
void SetPanelLabelLook(QLabel* label, const QString& name, const QRect& box,
                       Qt::Alignment alignment);
// A new label of the panel with that look (TLabel: QLabel or a class made from it).
template <class TLabel = QLabel>
TLabel* NewPanelLabel(QWidget* panel, const QString& name, const QString& caption, const QRect& box,
                      Qt::Alignment alignment) {
    auto* label = new TLabel(caption, panel);
    SetPanelLabelLook(label, name, box, alignment);
    return label;
}

// A picture of the window's decoration: an SVG of the program's resources drawn into the
// widget's bounds, crisp at any device pixel ratio. It takes no clicks.
class TArtwork : public QWidget {
    Q_OBJECT
public:
    TArtwork(QWidget* parent, const QString& name, const QRect& bounds, const QString& svgPath);

    QString SvgPath() const { return FSvgPath; }
    bool Valid() const { return FRenderer.isValid(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FSvgPath;
    QSvgRenderer FRenderer;
};

// A text that acts as a link: hand cursor, another colour while the mouse is over it, and
// OnClick on a left click.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    TLinkLabel(QWidget* parent, const QString& name, const QString& text, const QColor& colour,
               const QColor& hoverColour);

    QColor Colour() const { return FColour; }
    QColor HoverColour() const { return FHoverColour; }
    // The colour the text is drawn in now.
    QColor CurrentColour() const { return palette().color(QPalette::WindowText); }

signals:
    void OnClick();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetTextColour(const QColor& colour);

    QColor FColour;
    QColor FHoverColour;
    bool FPressed = false;
};
