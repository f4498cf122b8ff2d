// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/Control.h"

#include <algorithm>

#include <QPainter>

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
    // The parent's lists hold plain pointers, so the control must leave them before its memory
    // goes.
    if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
    // Setting the same parent again keeps the control's place in its group; it does not move to
    // the end.
    if (parent == FParent) return;
    if (FParent) {
        TWinControl* old = FParent;
        old->RemoveControl(this);
        // An unaligned control takes no room from its siblings, so only an aligned one makes the
        // old parent place them again.
        if (FAlign != alNone) old->Realign();
    }
    if (parent) {
        parent->InsertControl(this);
        if (FAlign != alNone) parent->Realign();
    }
    Invalidate();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Negative sizes have become 0 by now, so a width of -5 on a control already 0 wide counts as
    // no change.
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    bool resized = width != FWidth || height != FHeight;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    // The parent may overrule the bounds just stored: a top-aligned child keeps its height, but
    // its position and width come from the parent. While the parent is already aligning, this call
    // returns at once.
    if (FParent && FAlign != alNone) FParent->Realign();
    if (resized)
        if (auto* container = dynamic_cast<TWinControl*>(this)) container->Realign();
    Invalidate();
}

// The outermost parent's own Left and Top are left out. A control at (5, 6) in a panel at (10, 20)
// inside the root gives (15, 26).
void TControl::OriginInRoot(int& x, int& y) const {
    x = 0;
    y = 0;
    for (const TControl* c = this; c->FParent; c = c->FParent) {
        x += c->FLeft;
        y += c->FTop;
    }
}

void TControl::SetAlign(TAlign value) {
    if (value == FAlign) return;
    FAlign = value;
    if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool value) {
    if (value == FVisible) return;
    FVisible = value;
    // A hidden control takes no room, so its aligned siblings must be placed again when it goes or
    // comes back.
    if (FParent && FAlign != alNone) FParent->Realign();
    Invalidate();
}

QColor TControl::Color() const {
    // Climbs until a control has its own colour or no parent; that control's FColor is the answer.
    if (FParentColor && FParent) return FParent->Color();
    return FColor;
}

void TControl::SetColor(const QColor& value) {
    FColor = value;
    FParentColor = false;
    Invalidate();
}

void TControl::Paint(QPainter&) {}

void TControl::PaintTree(QPainter& painter) {
    painter.save();
    // Intersecting keeps the clip of the parents in force, so a child larger than its panel is cut
    // at the panel's edge.
    painter.setClipRect(0, 0, FWidth, FHeight, Qt::IntersectClip);
    Paint(painter);
    if (auto* container = dynamic_cast<TWinControl*>(this)) {
        for (int i = 0; i < container->ControlCount(); ++i) {
            TControl* child = container->Control(i);
            if (!child->Visible()) continue;
            // Each child gets its own save and restore; otherwise its offset and clip would carry
            // over to the next sibling.
            painter.save();
            painter.translate(child->Left(), child->Top());
            child->PaintTree(painter);
            painter.restore();
        }
    }
    painter.restore();
}

// Only the outermost parent's handler is called; one set on a control that has a parent stays
// silent.
void TControl::Invalidate() {
    const TControl* root = this;
    while (root->FParent)
        root = root->FParent;
    if (root->OnInvalidate) root->OnInvalidate();
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Runs before the component base frees what this control owns. With FParent cleared, a child
    // freed then or later does not call back into this parent.
    for (TControl* c : FControls)
        c->FParent = nullptr;
    for (TControl* c : FWinControls)
        c->FParent = nullptr;
}

int TWinControl::ControlCount() const {
    return static_cast<int>(FControls.size() + FWinControls.size());
}

TControl* TWinControl::Control(int index) const {
    auto i = static_cast<std::size_t>(index);
    if (i < FControls.size()) return FControls[i];
    // An index past the last child throws std::out_of_range, and so does a negative one, which
    // turns into a huge unsigned value.
    return FWinControls.at(i - FControls.size());
}

void TWinControl::InsertControl(TControl* control) {
    (control->IsWindowed() ? FWinControls : FControls).push_back(control);
    control->FParent = this;
}

void TWinControl::RemoveControl(TControl* control) {
    // Both lists: a control being freed no longer knows whether it was windowed.
    for (auto* list : {&FControls, &FWinControls})
        list->erase(std::remove(list->begin(), list->end(), control), list->end());
    control->FParent = nullptr;
}

void TWinControl::Realign() {
    // Placing a child moves it, which asks its parent to align again: once is enough.
    if (FAligning) return;
    FAligning = true;
    try {
        AlignControls(ClientRect());
    } catch (...) {
        // Without this reset, one failed alignment would make each later Realign return at once.
        FAligning = false;
        throw;
    }
    FAligning = false;
}

// Each placed child cuts its strip off rect, and later passes see what is left. In a 200 by 100
// area, a top child 20 high and a left child 50 wide leave the client child 150 by 80 at (50, 20).
// Children with alNone match no pass and stay put.
void TWinControl::AlignControls(TRect rect) {
    // Writes the fields directly, since SetBounds would ask this parent to align again and repaint
    // for each child. A container among the children aligns its own children only when its size
    // changes.
    auto place = [](TControl* c, int left, int top, int width, int height) {
        c->FLeft = left;
        c->FTop = top;
        // Must be compared before the new size is stored.
        bool resized = width != c->FWidth || height != c->FHeight;
        c->FWidth = std::max(width, 0);
        c->FHeight = std::max(height, 0);
        if (resized)
            if (auto* container = dynamic_cast<TWinControl*>(c)) container->Realign();
    };
    for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Control(i);
            if (c->Align() != pass || !c->Visible()) continue;
            switch (pass) {
            case alTop:
                place(c, rect.Left, rect.Top, rect.Width(), c->Height());
                // Read after placing, so the next top child starts right below this one.
                rect.Top += c->Height();
                break;
            case alBottom:
                place(c, rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
                rect.Bottom -= c->Height();
                break;
            case alLeft:
                place(c, rect.Left, rect.Top, c->Width(), rect.Height());
                rect.Left += c->Width();
                break;
            case alRight:
                place(c, rect.Right - c->Width(), rect.Top, c->Width(), rect.Height());
                rect.Right -= c->Width();
                break;
            default:
                // Leaves rect as it is, so several client-aligned children cover the same area.
                place(c, rect.Left, rect.Top, rect.Width(), rect.Height());
                break;
            }
        }
    }
    Invalidate();
}
