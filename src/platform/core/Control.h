// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The small control base of page layouts and printed reports: position and size in
// pixels, a parent, alignment of children inside the parent's client area, and painting
// onto a QPainter (a layout editor or a test draws a layout with it; the PDF report
// never paints).
//
// Control order, as printing visits children: the non-windowed children (picture
// items) first, then the windowed ones (panels), each group in the order in which the
// children were placed. Later painting covers earlier painting in the same order.
//
// A parent does not own its children: a child that is freed leaves its parent, and a
// parent that is freed lets its children go (their parent becomes none).

#include <functional>
#include <vector>

#include <QColor>

#include "core/Component.h"
#include "core/Rect.h"

class QPainter;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The window background colour that panels take.
inline const QColor clBtnFace = QColor(240, 240, 240);

class TWinControl;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner = nullptr);
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }

    // Windowed controls (containers) come after the others in their parent's order.
    virtual bool IsWindowed() const { return false; }

    TWinControl* Parent() const { return FParent; }
    // Moves the control to the end of its group in the new parent; nullptr takes it out.
    virtual void SetParent(TWinControl* parent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    // (left, top, left + width, top + height) in the parent.
    TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    // The area the control paints its content into, relative to itself.
    virtual TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
    // The control's top-left corner relative to the outermost parent.
    void OriginInRoot(int& x, int& y) const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    // The parent's colour while ParentColor is set.
    QColor Color() const;
    void SetColor(const QColor& value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value) { FParentColor = value; }

    // Paints the control's own content at (0, 0), clipped to its size.
    virtual void Paint(QPainter& painter);
    // Paints the control, then its children in control order, each at its position.
    void PaintTree(QPainter& painter);

    // Asks for a repaint; a window showing the layout sets OnInvalidate on the root.
    void Invalidate();
    std::function<void()> OnInvalidate;

private:
    friend class TWinControl;

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    bool FVisible = true;
    QColor FColor = Qt::white;
    bool FParentColor = true;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner = nullptr);
    ~TWinControl() override;
    const char* ClassName() const override { return "TWinControl"; }
    bool IsWindowed() const override { return true; }

    // Children in control order.
    int ControlCount() const;
    TControl* Control(int index) const;

    // Places the aligned children again.
    void Realign();

protected:
    // Places the aligned children inside rect, the client area: top ones first, then
    // bottom, left, right, and the client-aligned ones in what is left.
    virtual void AlignControls(TRect rect);

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    std::vector<TControl*> FControls;    // non-windowed
    std::vector<TControl*> FWinControls; // windowed
    bool FAligning = false;
};
