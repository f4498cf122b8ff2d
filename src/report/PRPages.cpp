// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/PRPages.h"

#include "core/Exception.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfDoc.h"
#include "report/PRItems.h"
#include "report/PReport.h"

// Arranges pages, panels and grids and prints them by walking down the tree of controls. A page
// sets the PDF page's size and hands each of its panels a rectangle; each panel adds its own
// corner to its children's bounds, so an item receives its place measured from the page's top-left
// corner. A grid prints one template cell repeatedly with a moving rectangle, and PlacementParent
// sends what is placed on the grid into that cell. The AlignControls overrides shrink the area
// before the base class lays out the children.
TPRPage* PageOf(const TControl* control) {
    for (TWinControl* p = control ? control->Parent() : nullptr; p; p = p->Parent())
        if (auto* page = dynamic_cast<TPRPage*>(p)) return page;
    return nullptr;
}

void OriginOnPage(const TControl* control, int& x, int& y) {
    x = 0;
    y = 0;
    // The walk stops at the page, or at a control without a parent, without adding that one's own
    // position. An item at (44, 44) on a panel at (33, 33) gives (77, 77).
    for (const TControl* c = control; c && c->Parent() && !dynamic_cast<const TPRPage*>(c);
         c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
}

TWinControl* PlacementParent(TWinControl* parent) {
    // One step is enough, since the template cell is never a grid itself. A null parent fails the
    // cast and comes back as null.
    if (auto* grid = dynamic_cast<TPRGridPanel*>(parent)) return grid->ChildPanel();
    return parent;
}

namespace {

void RequirePanelOrPage(TWinControl* parent) {
    // A null parent passes, so a control can be taken off its container.
    if (parent && !dynamic_cast<TPRPanel*>(parent) && !dynamic_cast<TPRPage*>(parent))
        throw Exception(std::string("TPRPage can not set on ") + parent->ClassName());
}

} // namespace

// ---- TPRPage ----

TPRPage::TPRPage(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 596, 842);
    SetColor(clBtnFace);
    FScratchDoc = std::make_unique<TPdfDoc>();
    FScratchDoc->StartScratchDocument();
}

TPRPage::~TPRPage() = default;

void TPRPage::SetMargin(int& margin, int value) {
    // The reference stands for one of the four margin fields, so they share these limits: at a
    // width of 596, 297 is accepted and 298 ignored.
    if (value == margin || value < 0 || value >= Width() / 2) return;
    margin = value;
    Realign();
}

void TPRPage::AlignControls(TRect rect) {
    // With the default size and margins, the children are aligned inside (33, 33, 563, 809).
    rect.Left += FMarginLeft + kBevelWidth;
    rect.Top += FMarginTop + kBevelWidth;
    rect.Right -= FMarginRight + kBevelWidth;
    rect.Bottom -= FMarginBottom + kBevelWidth;
    TWinControl::AlignControls(rect);
}

void TPRPage::Print(TPRCanvas* ACanvas) {
    TPdfCanvas* canvas = ACanvas->PdfCanvas();
    if (!canvas) throw EInvalidOperation("Print --the canvas has no document..");
    // The size must be set before anything is drawn: items turn their downward y into PDF
    // coordinates with this same height.
    canvas->SetPageHeight(Height());
    canvas->SetPageWidth(Width());
    if (OnPrintPage) OnPrintPage(this, ACanvas);
    // Only panels placed directly on the page are printed from here; other controls on it are
    // passed over.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* panel = dynamic_cast<TPRPanel*>(Control(i)))
            panel->Print(ACanvas, panel->BoundsRect());
}

// ---- TPRPanel ----

TPRPanel::TPRPanel(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 185, 100);
    SetColor(clBtnFace);
}

void TPRPanel::Print(TPRCanvas* ACanvas, const TRect& rect) {
    PrintChildren(ACanvas, rect);
}

void TPRPanel::PrintChildren(TPRCanvas* ACanvas, const TRect& rect) {
    // Items first, then nested panels, which therefore cover them on the page.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Control(i);
        TRect bounds = child->BoundsRect();
        // Bounds are relative to the parent, so adding the panel's corner once per level keeps the
        // sum relative to the page at any depth.
        TRect onPage{bounds.Left + rect.Left, bounds.Top + rect.Top, bounds.Right + rect.Left,
                     bounds.Bottom + rect.Top};
        if (auto* panel = dynamic_cast<TPRPanel*>(child))
            panel->Print(ACanvas, onPage);
        else if (auto* item = dynamic_cast<TPRItem*>(child); item && item->Printable())
            item->Print(ACanvas, onPage);
    }
}

// ---- TPRLayoutPanel ----

void TPRLayoutPanel::SetParent(TWinControl* parent) {
    // The parent is checked as given, before a grid is exchanged for its template cell, so the
    // message names the class the caller passed.
    RequirePanelOrPage(parent);
    TPRPanel::SetParent(PlacementParent(parent));
}

void TPRLayoutPanel::Print(TPRCanvas* ACanvas, const TRect& rect) {
    // What this handler draws lies beneath the children, and what AfterPrint draws lies above
    // them. Both get a copy of the rectangle, so they cannot move the children.
    if (BeforePrint) BeforePrint(this, ACanvas, rect);
    PrintChildren(ACanvas, rect);
    if (AfterPrint) AfterPrint(this, ACanvas, rect);
}

// ---- TPRGridPanel ----

TPRGridPanel::TPRGridPanel(TComponent* owner) : TPRPanel(owner) {
    FChildPanel = std::make_unique<TPRChildPanel>();
    // Aligned to its client, the cell takes the area that AlignControls leaves, and Print relies
    // on the resulting size.
    FChildPanel->SetAlign(alClient);
    FChildPanel->TControl::SetParent(this);
}

TPRGridPanel::~TPRGridPanel() {
    // The template cell goes first, while the grid can still take it off its list.
    FChildPanel.reset();
}

void TPRGridPanel::SetParent(TWinControl* parent) {
    RequirePanelOrPage(parent);
    TPRPanel::SetParent(parent);
}

void TPRGridPanel::SetColCount(int value) {
    if (value == FColCount) return;
    // Testing for values below 1 first prevents a division by zero. The quotient is truncated: a
    // grid 185 wide takes 18 columns (10 pixels each) but not 19.
    if (value < 1 || Width() / value < 10) throw Exception("invalid colcount");
    FColCount = value;
    Realign();
    Invalidate();
}

void TPRGridPanel::SetRowCount(int value) {
    if (value == FRowCount) return;
    if (value < 1 || Height() / value < 10) throw Exception("invalid rowcount");
    FRowCount = value;
    Realign();
    Invalidate();
}

void TPRGridPanel::AlignControls(TRect rect) {
    // Only the first cell's area is left for the template, so 185 pixels in 3 columns give it a
    // width of 61.
    if (FColCount > 1) rect.Right = rect.Left + (rect.Right - rect.Left) / FColCount;
    if (FRowCount > 1) rect.Bottom = rect.Top + (rect.Bottom - rect.Top) / FRowCount;
    TPRPanel::AlignControls(rect);
}

void TPRGridPanel::Print(TPRCanvas* ACanvas, const TRect& rect) {
    if (BeforePrint) BeforePrint(this, ACanvas, rect);
    // With 3 columns and 2 rows, pdHorz visits (column, row) as (0, 0), (1, 0), (2, 0), (0, 1) and
    // so on; pdVert goes (0, 0), (0, 1), (1, 0).
    const int outer = FPrintDirection == pdHorz ? FRowCount : FColCount;
    const int inner = FPrintDirection == pdHorz ? FColCount : FRowCount;
    for (int i = 0; i < outer; ++i) {
        for (int j = 0; j < inner; ++j) {
            int col = FPrintDirection == pdHorz ? j : i;
            int row = FPrintDirection == pdHorz ? i : j;
            // Integer products, floating-point quotients, truncated towards zero.
            int dx = static_cast<int>(static_cast<double>(Width() * col) / FColCount);
            int dy = static_cast<int>(static_cast<double>(Height() * row) / FRowCount);
            // Offsets come from the full width and the size from the template, so a width of 100
            // in 3 columns starts cells at 0, 33 and 66, each 33 wide, with the spare pixel at the
            // right.
            TRect cell{rect.Left + dx, rect.Top + dy, rect.Left + dx + FChildPanel->Width(),
                       rect.Top + dy + FChildPanel->Height()};
            // This runs before the shared template prints, so a handler can change its contents
            // for this cell; the changes remain for later cells until they are changed again.
            if (BeforePrintChild) BeforePrintChild(this, ACanvas, col, row, cell);
            FChildPanel->Print(ACanvas, cell);
            if (AfterPrintChild) AfterPrintChild(this, ACanvas, col, row, cell);
        }
    }
    if (AfterPrint) AfterPrint(this, ACanvas, rect);
}
