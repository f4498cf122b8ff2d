// SPDX-License-Identifier: GPL-2.0-or-later
// Pages, panels and grids: alignment inside margins and the page's frame, the margin and
// cell-count rules, the order in which children print, and the parent rules.
#include "ReportFixture.h"

namespace {

using PagesTest = ReportFixture;

// An item that notes when it prints, and where.
class TRecordingItem : public TPRItem {
public:
    // The log is kept by reference, so it must outlive the item. Several items can share one log,
    // which then shows their order among each other.
    TRecordingItem(std::vector<std::string>& log) : FLog(log) {}
    // Draws nothing and only writes down the rectangle it is given, which is already in page
    // coordinates.
    void Print(TPRCanvas*, const TRect& rect) override {
        FLog.push_back(Name() + " " + std::to_string(rect.Left) + "," + std::to_string(rect.Top) +
                       "," + std::to_string(rect.Right) + "," + std::to_string(rect.Bottom));
    }

private:
    std::vector<std::string>& FLog;
};

TEST_F(PagesTest, NewPageHasItsSizeMarginsAndScratchDocument) {
    TPRPage page;
    EXPECT_EQ(page.Width(), 596);
    EXPECT_EQ(page.Height(), 842);
    EXPECT_EQ(page.MarginTop(), 32);
    EXPECT_EQ(page.MarginLeft(), 32);
    EXPECT_EQ(page.MarginRight(), 32);
    EXPECT_EQ(page.MarginBottom(), 32);
    ASSERT_NE(page.ScratchDoc(), nullptr);
    // The page has an open document of its own before any report prints it.
    EXPECT_TRUE(page.ScratchDoc()->HasDocument());
    TPRPanel panel;
    EXPECT_EQ(panel.Height(), 100);
    TPRItem item;
    EXPECT_EQ(item.Width(), 100);
    EXPECT_EQ(item.Height(), 30);
    EXPECT_TRUE(item.Printable());
}

TEST_F(PagesTest, ClientPanelFillsTheMarginsInsideTheFrame) {
    TSingleLayout layout;
    // The left edge is the 32 pixel margin plus one pixel for the frame. On the right the same 33
    // pixels go off the 794 wide page, leaving 761.
    EXPECT_EQ(layout.Panel.BoundsRect(), (TRect{33, 33, 761, 1102}));
    EXPECT_EQ(layout.Panel.Width(), 728);
    EXPECT_EQ(layout.Panel.Height(), 1069);
    // Changing a margin aligns the children again.
    layout.Page.SetMarginLeft(100);
    EXPECT_EQ(layout.Panel.BoundsRect(), (TRect{101, 33, 761, 1102}));
}

TEST_F(PagesTest, MarginsBelowHalfTheWidthAreAccepted) {
    struct TCase {
        void (TPRPage::*Set)(int);
        int (TPRPage::*Get)() const;
        int Value;
        int Expected;
    };
    // The limit is half the width, itself excluded, for the vertical margins too: half of the 1123
    // height would have let 397 through. Zero is allowed. A refused value raises no error and
    // leaves the default of 32.
    const TCase cases[] = {
        {&TPRPage::SetMarginTop, &TPRPage::MarginTop, 396, 396},       // 794 div 2 = 397
        {&TPRPage::SetMarginTop, &TPRPage::MarginTop, 397, 32},        // ignored
        {&TPRPage::SetMarginLeft, &TPRPage::MarginLeft, -1, 32},       // ignored
        {&TPRPage::SetMarginBottom, &TPRPage::MarginBottom, 396, 396}, // the width bounds it
        {&TPRPage::SetMarginRight, &TPRPage::MarginRight, 0, 0},
    };
    for (const TCase& c : cases) {
        // A new page for each case, so that an ignored value shows the default and not what an
        // earlier case had set.
        TPRPage page;
        page.SetBounds(0, 0, 794, 1123);
        (page.*c.Set)(c.Value);
        EXPECT_EQ((page.*c.Get)(), c.Expected) << c.Value;
    }
}

TEST_F(PagesTest, PrintedPageHasTheLayoutsSizeWhateverItsMargins) {
    TPReport report;
    TPRPage page;
    page.SetBounds(0, 0, 794, 1123);
    // A large margin moves the content only; the sheet must stay 794 x 1123.
    page.SetMarginTop(300);
    report.BeginDocument();
    report.PrintPage(&page);
    TPdfArray* box = report.Doc()->GetCanvas()->GetPage()->LookupArray("MediaBox");
    ASSERT_NE(box, nullptr);
    TMemoryStream out;
    box->WriteValue(out);
    EXPECT_EQ(out.Text(), "[0 0 794 1123 ]");
}

TEST_F(PagesTest, ItemsPrintBeforePanelsEachInPlacingOrder) {
    std::vector<std::string> log;
    TSingleLayout layout;
    TPRLayoutPanel inner;
    inner.SetName("inner");
    inner.SetParent(&layout.Panel);
    inner.SetBounds(10, 20, 300, 200);
    inner.BeforePrint = [&](TComponent*, TPRCanvas*, TRect r) {
        log.push_back("inner " + std::to_string(r.Left) + "," + std::to_string(r.Top));
    };
    // All three write to the same log, as does the panel's event, so the log shows the order
    // across items and panels.
    TRecordingItem a(log), b(log), c(log);
    a.SetName("a");
    b.SetName("b");
    c.SetName("c");
    a.SetParent(&layout.Panel);
    a.SetBounds(44, 44, 640, 960);
    b.SetParent(&inner);
    b.SetBounds(1, 2, 3, 4);
    c.SetParent(&layout.Panel);
    // An item that is not printable still counts among the panel's children, as control 2, but
    // leaves no line in the log.
    c.SetPrintable(false);
    // The panel was placed before the items, yet the items come first.
    ASSERT_EQ(layout.Panel.ControlCount(), 4);
    EXPECT_EQ(layout.Panel.Control(0), &layout.Item);
    EXPECT_EQ(layout.Panel.Control(1), &a);
    EXPECT_EQ(layout.Panel.Control(3), &inner);

    layout.Report.BeginDocument();
    layout.Report.PrintPage(&layout.Page);
    // Offsets add up from parent to child: the inner panel is at 33 + 10, 33 + 20 = 43,53, and b
    // inside it at 43 + 1, 53 + 2 = 44,55 with its size of 3 x 4.
    EXPECT_EQ(log, (std::vector<std::string>{"a 77,77,717,1037", "inner 43,53", "b 44,55,47,59"}));
}

TEST_F(PagesTest, GridCellsAreAtLeastTenPixels) {
    TPRGridPanel grid;
    grid.SetBounds(0, 0, 728, 1069);
    // 728 / 72 is 10.1 pixels and passes, while 728 / 73 is 9.97 and is refused. For the rows,
    // 1069 / 106 is 10.08 and 1069 / 107 is 9.99. A refused count leaves the earlier one in force.
    grid.SetColCount(72);
    EXPECT_TRUE(FailsWith<Exception>([&] { grid.SetColCount(73); }, "invalid colcount"));
    EXPECT_TRUE(FailsWith<Exception>([&] { grid.SetColCount(0); }, "invalid colcount"));
    EXPECT_EQ(grid.ColCount(), 72);
    grid.SetRowCount(106);
    EXPECT_TRUE(FailsWith<Exception>([&] { grid.SetRowCount(107); }, "invalid rowcount"));
    EXPECT_EQ(grid.RowCount(), 106);
    // The template cell fills the first cell.
    EXPECT_EQ(grid.ChildPanel()->BoundsRect(), (TRect{0, 0, 10, 10}));
    grid.SetColCount(3);
    grid.SetRowCount(2);
    // The cell follows each change of the counts, with fractions cut off: 728 / 3 = 242.67 gives
    // 242 and 1069 / 2 = 534.5 gives 534.
    EXPECT_EQ(grid.ChildPanel()->BoundsRect(), (TRect{0, 0, 242, 534}));
}

TEST_F(PagesTest, GridVisitsItsCellsInThePrintDirection) {
    struct TCase {
        TPrintDirection Direction;
        std::vector<std::string> Cells;
    };
    // Cells are written as column, row. With two columns and three rows the directions give
    // different orders: pdHorz finishes a row first, pdVert a column.
    const TCase cases[] = {
        {pdHorz, {"0,0", "1,0", "0,1", "1,1", "0,2", "1,2"}},
        {pdVert, {"0,0", "0,1", "0,2", "1,0", "1,1", "1,2"}},
    };
    for (const TCase& c : cases) {
        TPReport report;
        TPRPage page;
        TPRGridPanel grid;
        grid.SetParent(&page);
        grid.SetBounds(10, 20, 200, 300);
        grid.SetColCount(2);
        grid.SetRowCount(3);
        grid.SetPrintDirection(c.Direction);
        std::vector<std::string> before, after, whole;
        // The grid's own events fire once around all the cells, while the child events fire once
        // for each cell.
        grid.BeforePrint = [&](TComponent*, TPRCanvas*, TRect r) {
            whole.push_back("before " + std::to_string(r.Left) + "," + std::to_string(r.Top));
        };
        grid.AfterPrint = [&](TComponent*, TPRCanvas*, TRect) { whole.push_back("after"); };
        grid.BeforePrintChild = [&](TComponent*, TPRCanvas*, int col, int row, TRect) {
            before.push_back(std::to_string(col) + "," + std::to_string(row));
        };
        grid.AfterPrintChild = [&](TComponent*, TPRCanvas*, int col, int row, TRect) {
            after.push_back(std::to_string(col) + "," + std::to_string(row));
        };
        report.BeginDocument();
        report.PrintPage(&page);
        EXPECT_EQ(before, c.Cells);
        EXPECT_EQ(after, c.Cells);
        EXPECT_EQ(whole, (std::vector<std::string>{"before 10,20", "after"}));
    }
}

TEST_F(PagesTest, GridPlacesItsColumnsByTruncatedFractions) {
    std::vector<std::string> log;
    TPReport report;
    TPRPage page;
    TPRGridPanel grid;
    grid.SetParent(&page);
    grid.SetBounds(33, 33, 728, 1069);
    grid.SetColCount(3);
    TRecordingItem item(log);
    item.SetName("i");
    item.SetParent(&grid); // goes into the template cell
    EXPECT_EQ(item.Parent(), grid.ChildPanel());
    item.SetBounds(5, 6, 20, 30);
    report.BeginDocument();
    report.PrintPage(&page);
    // Each column start is computed from the full width: 728 * 2 / 3 = 485.33 becomes 485, so the
    // third item is at 33 + 485 + 5 = 523. Adding up truncated widths of 242 would give 522
    // instead.
    EXPECT_EQ(log,
              (std::vector<std::string>{"i 38,39,58,69", "i 280,39,300,69", "i 523,39,543,69"}));
}

TEST_F(PagesTest, LayoutPanelOnAGridGoesIntoItsCellAndPrintsOncePerCell) {
    TPReport report;
    TPRPage page;
    TPRGridPanel grid;
    grid.SetParent(&page);
    grid.SetBounds(0, 0, 400, 400);
    grid.SetColCount(2);
    grid.SetRowCount(2);
    TPRLayoutPanel panel;
    panel.SetParent(&grid);
    EXPECT_EQ(panel.Parent(), grid.ChildPanel());
    std::vector<std::string> seen;
    // The panel exists once but is printed for each of the four cells, and the rectangle passed in
    // tells them apart: 400 / 2 = 200 is the step both ways.
    panel.BeforePrint = [&](TComponent*, TPRCanvas*, TRect r) {
        seen.push_back(std::to_string(r.Left) + "," + std::to_string(r.Top));
    };
    report.BeginDocument();
    report.PrintPage(&page);
    EXPECT_EQ(seen, (std::vector<std::string>{"0,0", "200,0", "0,200", "200,200"}));
    // The page is found through the cell and the grid, although the panel was never placed on the
    // page directly.
    EXPECT_EQ(panel.Page(), &page);
}

TEST_F(PagesTest, ParentsOtherThanPanelsAndPagesAreRefused) {
    TPRPage page;
    TWinControl other;
    TPRLayoutPanel panel;
    panel.SetParent(&page);
    EXPECT_TRUE(FailsWith<Exception>([&] { panel.SetParent(&other); },
                                     "TPRPage can not set on TWinControl"));
    // A refused parent changes nothing: the panel stays on its page, and the grid below, which had
    // no parent, still has none.
    EXPECT_EQ(panel.Parent(), &page);
    TPRGridPanel grid;
    EXPECT_TRUE(FailsWith<Exception>([&] { grid.SetParent(&other); },
                                     "TPRPage can not set on TWinControl"));
    EXPECT_EQ(grid.Parent(), nullptr);
    // A grid goes on the grid given, not into its cell.
    TPRGridPanel outer;
    grid.SetParent(&outer);
    EXPECT_EQ(grid.Parent(), &outer);

    TPRItem item;
    EXPECT_TRUE(FailsWith<Exception>([&] { item.SetParent(&page); },
                                     "this component must set on TPRPanel"));
    EXPECT_EQ(item.Parent(), nullptr);
    // The item finds its page through the panel. Setting the parent to null afterwards takes it
    // off the panel's list of children.
    item.SetParent(&panel);
    EXPECT_EQ(item.Page(), &page);
    item.SetParent(nullptr);
    EXPECT_EQ(panel.ControlCount(), 0);
}

TEST_F(PagesTest, ChildrenOutliveTheirParentAndLeaveItWhenFreed) {
    auto page = std::make_unique<TPRPage>();
    TPRLayoutPanel panel;
    panel.SetParent(page.get());
    {
        // The inner scope destroys the item while its panel lives on; the panel must then drop it
        // from its list.
        TPRItem item;
        item.SetParent(&panel);
        EXPECT_EQ(panel.ControlCount(), 1);
    }
    EXPECT_EQ(panel.ControlCount(), 0);
    // Here the parent goes first. The panel is a local object, so the page must only let go of it
    // and not delete it.
    page.reset();
    EXPECT_EQ(panel.Parent(), nullptr);
    // Components made with an owner go with it.
    auto owner = std::make_unique<TComponent>();
    // Created with new and never deleted here, because the owner frees it. The parent is a
    // separate relation: it does not free the panel, but must lose it from its list when the owner
    // goes.
    auto* owned = new TPRLayoutPanel(owner.get());
    owned->SetParent(&panel);
    EXPECT_EQ(owner->ComponentCount(), 1);
    owner.reset();
    EXPECT_EQ(panel.ControlCount(), 0);
}

} // namespace
