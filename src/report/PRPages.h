// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Page layouts: a page whose size in layout pixels becomes the PDF page's size (one
// PDF unit per pixel), panels that group and place picture items, and a grid panel that
// prints its template cell once per cell. Layouts measure y downwards from the page's
// top edge, PDF user space upwards from its bottom edge: a rectangle (L, T, R, B) on a
// page of height H is the PDF rectangle from (L, H - B) to (R, H - T).
//
// The single-picture layout, for instance: a 794 x 1123 page with margins 32 (top,
// left, right) and 20 (bottom) places a panel aligned to its client at (33, 33),
// 728 x 1069 (the margins and the page's 1-pixel frame); an item at (44, 44) on that
// panel prints into the page rectangle (77, 77, 717, 1037).

#include <functional>
#include <memory>

#include "core/Control.h"

class TPdfDoc;
class TPRCanvas;
class TPRPage;

using TPRPrintPageEvent = std::function<void(TComponent* Sender, TPRCanvas* ACanvas)>;
using TPRPrintPanelEvent = std::function<void(TComponent* Sender, TPRCanvas* ACanvas, TRect Rect)>;
using TPRPrintChildPanelEvent =
    std::function<void(TComponent* Sender, TPRCanvas* ACanvas, int ACol, int ARow, TRect Rect)>;

enum TPrintDirection { pdHorz, pdVert };

// The page a control lies on, through its parents; nullptr when there is none.
TPRPage* PageOf(const TControl* control);
// The control's top-left corner relative to its page (to the outermost parent without one).
void OriginOnPage(const TControl* control, int& x, int& y);

class TPRPage : public TWinControl {
public:
    // 596 x 842, margins 32; makes the page's private scratch document.
    explicit TPRPage(TComponent* owner = nullptr);
    ~TPRPage() override;
    const char* ClassName() const override { return "TPRPage"; }

    // Sets the PDF page's size, calls OnPrintPage, then prints the panels on the page.
    void Print(TPRCanvas* ACanvas);

    // A new value is ignored when it equals the current one, is negative, or is not
    // below Width div 2 (the width bounds all four margins).
    int MarginTop() const { return FMarginTop; }
    void SetMarginTop(int value) { SetMargin(FMarginTop, value); }
    int MarginLeft() const { return FMarginLeft; }
    void SetMarginLeft(int value) { SetMargin(FMarginLeft, value); }
    int MarginRight() const { return FMarginRight; }
    void SetMarginRight(int value) { SetMargin(FMarginRight, value); }
    int MarginBottom() const { return FMarginBottom; }
    void SetMarginBottom(int value) { SetMargin(FMarginBottom, value); }

    TPRPrintPageEvent OnPrintPage;

    // Never drawn on by this program; kept for measuring.
    TPdfDoc* ScratchDoc() const { return FScratchDoc.get(); }

    // The raised frame around the page, which its children are aligned inside.
    static constexpr int kBevelWidth = 1;

    void Paint(QPainter& painter) override;

protected:
    void AlignControls(TRect rect) override;

private:
    void SetMargin(int& margin, int value);

    int FMarginTop = 32;
    int FMarginLeft = 32;
    int FMarginRight = 32;
    int FMarginBottom = 32;
    std::unique_ptr<TPdfDoc> FScratchDoc;
};

// The base of all containers.
class TPRPanel : public TWinControl {
public:
    // 185 x 100, the window background colour, no frame.
    explicit TPRPanel(TComponent* owner = nullptr);
    const char* ClassName() const override { return "TPRPanel"; }

    // Prints the panel whose rectangle on the page is rect: its items, then its panels.
    virtual void Print(TPRCanvas* ACanvas, const TRect& rect);
    TPRPage* Page() const { return PageOf(this); }

    void Paint(QPainter& painter) override;

protected:
    void PrintChildren(TPRCanvas* ACanvas, const TRect& rect);
};

// The template cell of a grid.
class TPRChildPanel : public TPRPanel {
public:
    using TPRPanel::TPRPanel;
    const char* ClassName() const override { return "TPRChildPanel"; }
};

// A panel whose children keep their positions, with events around its printing.
class TPRLayoutPanel : public TPRPanel {
public:
    using TPRPanel::TPRPanel;
    const char* ClassName() const override { return "TPRLayoutPanel"; }

    // None, a panel or a page; a grid panel takes it into its template cell. Anything
    // else fails with "TPRPage can not set on <class name>".
    void SetParent(TWinControl* parent) override;
    void Print(TPRCanvas* ACanvas, const TRect& rect) override;

    TPRPrintPanelEvent AfterPrint;
    TPRPrintPanelEvent BeforePrint;
};

// A ColCount x RowCount grid that prints its template cell's content once per cell.
class TPRGridPanel : public TPRPanel {
public:
    explicit TPRGridPanel(TComponent* owner = nullptr);
    ~TPRGridPanel() override;
    const char* ClassName() const override { return "TPRGridPanel"; }

    // None, a panel or a page (a grid goes on the parent given); anything else fails
    // with "TPRPage can not set on <class name>".
    void SetParent(TWinControl* parent) override;
    void Print(TPRCanvas* ACanvas, const TRect& rect) override;

    int ColCount() const { return FColCount; }
    // Fails with "invalid colcount" below 1 or for cells narrower than 10 pixels.
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    // Fails with "invalid rowcount" below 1 or for cells lower than 10 pixels.
    void SetRowCount(int value);
    TPrintDirection PrintDirection() const { return FPrintDirection; }
    void SetPrintDirection(TPrintDirection value) { FPrintDirection = value; }
    // The template cell; items and layout panels placed on the grid go into it.
    TPRChildPanel* ChildPanel() const { return FChildPanel.get(); }

    TPRPrintPanelEvent AfterPrint;
    TPRPrintPanelEvent BeforePrint;
    TPRPrintChildPanelEvent BeforePrintChild;
    TPRPrintChildPanelEvent AfterPrintChild;

    void Paint(QPainter& painter) override;

protected:
    void AlignControls(TRect rect) override;

private:
    int FColCount = 1;
    int FRowCount = 1;
    std::unique_ptr<TPRChildPanel> FChildPanel;
    TPrintDirection FPrintDirection = pdHorz;
};

// The container a layout panel or an item really goes into for the parent given: a
// grid's template cell for a grid, the parent itself otherwise.
TWinControl* PlacementParent(TWinControl* parent);
