// SPDX-License-Identifier: GPL-2.0-or-later
// The report: its properties and their freezing while it prints, the catalog and
// information dictionary it writes, and the document's life from BeginDocument to
// EndDocument.
#include "ReportFixture.h"
#include <ostream>

namespace {

using ReportTest = ReportFixture;

// The clock is pinned in SetUp, before the report is constructed, so the creation date can be
// compared with FMoment exactly. The canvas exists without a document, while the outline root
// stays null until a document with outlines is begun.
TEST_F(ReportTest, StartsIdleWithItsDefaults) {
    TPReport report;
    EXPECT_EQ(report.FileName(), "default.pdf");
    EXPECT_EQ(report.CreationDate(), FMoment);
    EXPECT_EQ(report.ModDate(), 0);
    EXPECT_EQ(report.PageNumber(), 0);
    EXPECT_FALSE(report.UseOutlines());
    EXPECT_EQ(report.PageMode(), pmUseNone);
    EXPECT_EQ(report.NonFullScreenPageMode(), pmUseNone);
    EXPECT_EQ(report.PageLayout(), plSinglePage);
    EXPECT_TRUE(report.ViewerPreference().Empty());
    EXPECT_FALSE(report.Printing());
    EXPECT_EQ(report.OutlineRoot(), nullptr);
    EXPECT_NE(report.Canvas(), nullptr);
}

// One row of the dictionary test. Set runs on an idle report. Catalog and Info are the expected
// bodies of the two objects, without the "n 0 obj" and "endobj" lines around them. InfoNumber
// differs between rows because an outline root, when there is one, takes number 2 and moves the
// information dictionary to 3.
struct TCatalogCase {
    const char* Name;
    std::function<void(TPReport&)> Set;
    std::string Catalog;
    std::string Info;
    int InfoNumber;
};
// Test names and messages show the case by its name.
void PrintTo(const TCatalogCase& c, std::ostream* out) {
    *out << c.Name;
}

// Adds the row as a parameter to the common fixture, so the pinned clock, the fonts and the
// temporary folder are there for each case.
class ReportDictionaries : public ReportFixture,
                           public ::testing::WithParamInterface<TCatalogCase> {};

// The clock moves between the steps so that the file shows which step supplied which date.
// BeginDocument runs at 09:05:08 (7 + 1 seconds) and gives the CreationDate; EndDocument runs at
// 09:05:16 (7 + 9) and gives the ModDate. The moment of PrintPage, 09:05:09, must appear in
// neither.
TEST_P(ReportDictionaries, AreWrittenExactly) {
    TPReport report;
    TPRPage page;
    page.SetBounds(0, 0, 794, 1123);
    report.SetFileName((FDir / "out.pdf").string());
    // Whatever the property holds, the file shows when BeginDocument and EndDocument ran.
    report.SetCreationDate(EncodeDateTime({2001, 2, 3, 4, 5, 6, 0}));
    report.SetModDate(EncodeDateTime({2002, 2, 3, 4, 5, 6, 0}));
    // The case's settings have to go in before BeginDocument, because these setters throw while a
    // document is printing.
    GetParam().Set(report);
    SetMoment(1);
    report.BeginDocument();
    SetMoment(2);
    report.PrintPage(&page);
    SetMoment(9);
    report.EndDocument();

    std::string file = ReadWholeFile(FDir / "out.pdf");
    // The catalog is object 1 in both cases. ObjectBytes returns an empty string for an object it
    // cannot find, so a missing object fails the comparison as well.
    EXPECT_EQ(ObjectBytes(file, 1), "1 0 obj\r\n" + GetParam().Catalog + "\r\nendobj\r\n");
    EXPECT_EQ(ObjectBytes(file, GetParam().InfoNumber), std::to_string(GetParam().InfoNumber) +
                                                            " 0 obj\r\n" + GetParam().Info +
                                                            "\r\nendobj\r\n");
}

// Each expected text is compared byte for byte, so the order of the keys and the CR LF line ends
// count, and so do empty entries such as "/Keywords ()".
INSTANTIATE_TEST_SUITE_P(
    Settings, ReportDictionaries,
    ::testing::Values(
        // The single-picture export's settings; PageMode and PageLayout are always written.
        TCatalogCase{"SinglePictureExport",
                     [](TPReport& r) {
                         r.SetAuthor("Quennard");
                         r.SetCreator("JpegImageExample");
                     },
                     "<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n/PageMode /UseNone\r\n"
                     "/PageLayout /SinglePage\r\n>>",
                     "<<\r\n/Producer (Vellumor version 0.9)\r\n/Author (Quennard)\r\n"
                     "/CreationDate (D:20240131090508)\r\n/Creator (JpegImageExample)\r\n"
                     "/Keywords ()\r\n/Subject ()\r\n/Title ()\r\n"
                     "/ModDate (D:20240131090516)\r\n>>",
                     2},
        // Outlines come before the information dictionary; viewer settings go inline.
        TCatalogCase{"OutlinesAndViewerSettings",
                     [](TPReport& r) {
                         // This shifts the numbering: the outline root becomes object 2, the
                         // information dictionary 3 and the page tree 4, against 2 and 3 for the
                         // last two in the case above.
                         r.SetUseOutlines(true);
                         r.SetPageMode(pmUseOutlines);
                         r.SetPageLayout(plOneColumn);
                         // Written inside the ViewerPreferences dictionary, ahead of the flags,
                         // and not beside PageMode in the catalog.
                         r.SetNonFullScreenPageMode(pmUseThumbs);
                         r.SetViewerPreference({vpHideToolbar, vpFitWindow});
                         // The parentheses are there to be escaped: they also delimit a PDF
                         // string, so the file must hold \(2024\).
                         r.SetTitle("Vacances (2024)");
                         r.SetSubject("Plage");
                         r.SetKeywords("mer sable");
                     },
                     "<<\r\n/Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 4 0 R\r\n"
                     "/PageMode /UseOutlines\r\n/PageLayout /OneColumn\r\n"
                     "/ViewerPreferences <<\r\n/NonFullScreenPageMode /UseThumbs\r\n"
                     "/HideToolbar true\r\n/FitWindow true\r\n>>\r\n>>",
                     "<<\r\n/Producer (Vellumor version 0.9)\r\n/Author ()\r\n"
                     "/CreationDate (D:20240131090508)\r\n/Creator ()\r\n"
                     "/Keywords (mer sable)\r\n/Subject (Plage)\r\n/Title (Vacances \\(2024\\))\r\n"
                     "/ModDate (D:20240131090516)\r\n>>",
                     3}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(ReportTest, OutlinesGiveARootWithoutEntries) {
    TPReport report;
    TPRPage page;
    report.SetUseOutlines(true);
    report.SetFileName((FDir / "outlines.pdf").string());
    report.BeginDocument();
    // An ASSERT, not an EXPECT, since the next lines dereference the pointer.
    ASSERT_NE(report.OutlineRoot(), nullptr);
    // The document's root keeps the report's wrapper and frees it with itself.
    EXPECT_EQ(report.OutlineRoot()->Data(), report.Doc()->GetOutlineRoot());
    EXPECT_EQ(report.Doc()->GetOutlineRoot()->Attachment(), report.OutlineRoot());
    report.PrintPage(&page);
    report.EndDocument();
    // The wrapper belongs to the document's root, so once EndDocument has let the document go the
    // report must not keep a pointer to it.
    EXPECT_EQ(report.OutlineRoot(), nullptr);
    std::string file = ReadWholeFile(FDir / "outlines.pdf");
    EXPECT_EQ(ObjectBytes(file, 2),
              "2 0 obj\r\n<<\r\n/Type /Outlines\r\n/Count 0\r\n>>\r\nendobj\r\n");
}

// One setter that must refuse while a document is open. Message is the expected exception text and
// also labels a failure; Unchanged then reads the property back through a const report.
struct TFrozenCase {
    const char* Message;
    std::function<void(TPReport&)> Set;
    std::function<bool(const TPReport&)> Unchanged;
};

// All cases run against one open document, so a setter that changed its value before throwing is
// caught by its own Unchanged check.
TEST_F(ReportTest, InformationAndViewerPropertiesAreFrozenWhilePrinting) {
    // Each value set here differs from the property's default, otherwise Unchanged could not tell
    // a refused call from one that took effect. The creation date can be compared with FMoment
    // because this test does not move the clock.
    const TFrozenCase cases[] = {
        {"SetAuthor --invalid operation.", [](TPReport& r) { r.SetAuthor("x"); },
         [](const TPReport& r) { return r.Author().empty(); }},
        {"SetCreationDate --invalid operation.", [](TPReport& r) { r.SetCreationDate(1); },
         [this](const TPReport& r) { return r.CreationDate() == FMoment; }},
        {"SetCreator --invalid operation.", [](TPReport& r) { r.SetCreator("x"); },
         [](const TPReport& r) { return r.Creator().empty(); }},
        {"SetKeyWords --invalid operation.", [](TPReport& r) { r.SetKeywords("x"); },
         [](const TPReport& r) { return r.Keywords().empty(); }},
        {"SetModDate --invalid operation.", [](TPReport& r) { r.SetModDate(1); },
         [](const TPReport& r) { return r.ModDate() == 0; }},
        {"SetSubject --invalid operation.", [](TPReport& r) { r.SetSubject("x"); },
         [](const TPReport& r) { return r.Subject().empty(); }},
        {"SetTitle --invalid operation.", [](TPReport& r) { r.SetTitle("x"); },
         [](const TPReport& r) { return r.Title().empty(); }},
        {"SetPageLayout --invalid operation.",
         [](TPReport& r) { r.SetPageLayout(plTwoColumnLeft); },
         [](const TPReport& r) { return r.PageLayout() == plSinglePage; }},
        {"SetPageMode --invalid operation.", [](TPReport& r) { r.SetPageMode(pmUseThumbs); },
         [](const TPReport& r) { return r.PageMode() == pmUseNone; }},
        {"SetNonFullScreenPageMode --invalid operation.",
         [](TPReport& r) { r.SetNonFullScreenPageMode(pmUseOutlines); },
         [](const TPReport& r) { return r.NonFullScreenPageMode() == pmUseNone; }},
        {"SetUseOutlines --invalid operation.", [](TPReport& r) { r.SetUseOutlines(true); },
         [](const TPReport& r) { return !r.UseOutlines(); }},
        {"SetViewerPreference --invalid operation.",
         [](TPReport& r) { r.SetViewerPreference({vpCenterWindow}); },
         [](const TPReport& r) { return r.ViewerPreference().Empty(); }},
    };
    TPReport report;
    TPRPage page;
    report.SetFileName((FDir / "frozen.pdf").string());
    report.BeginDocument();
    for (const TFrozenCase& c : cases) {
        EXPECT_TRUE(FailsWith<EPdfInvalidOperation>([&] { c.Set(report); }, c.Message))
            << c.Message;
        EXPECT_TRUE(c.Unchanged(report)) << c.Message;
    }
    // These two may change at any time.
    report.SetCompressionMethod(cmNone);
    // The name is used when the document ends, not when it begins: only moved.pdf may exist
    // afterwards, although BeginDocument ran under the name frozen.pdf.
    report.SetFileName((FDir / "moved.pdf").string());
    report.PrintPage(&page);
    report.EndDocument();
    EXPECT_FALSE(fs::exists(FDir / "frozen.pdf"));
    EXPECT_TRUE(fs::exists(FDir / "moved.pdf"));
    // The freeze ends with the document, so the same setter that threw in the loop works again.
    report.SetTitle("after");
    EXPECT_EQ(report.Title(), "after");
}

// Setting pmFullScreen stores pmUseNone; it does not keep the earlier pmUseThumbs. With no flags
// set either, the catalog then gets no ViewerPreferences entry at all. The check reads the open
// document, and since EndDocument is not called no file is written.
TEST_F(ReportTest, FullScreenIsNoNonFullScreenMode) {
    TPReport report;
    TPRPage page;
    report.SetNonFullScreenPageMode(pmUseThumbs);
    report.SetNonFullScreenPageMode(pmFullScreen);
    EXPECT_EQ(report.NonFullScreenPageMode(), pmUseNone);
    report.BeginDocument();
    report.PrintPage(&page);
    EXPECT_EQ(report.Doc()->GetRoot()->Data()->Lookup("ViewerPreferences"), nullptr);
}

TEST_F(ReportTest, SecondBeginDocumentDiscardsTheFirstWithoutWriting) {
    TPReport report;
    TPRPage page;
    report.SetFileName((FDir / "twice.pdf").string());
    report.BeginDocument();
    report.PrintPage(&page);
    report.PrintPage(&page);
    // Starting again drops the two pages already printed and resets the page count, without an
    // error and without saving.
    report.BeginDocument();
    EXPECT_EQ(report.PageNumber(), 0);
    EXPECT_FALSE(fs::exists(FDir / "twice.pdf"));
    report.PrintPage(&page);
    report.EndDocument();
    std::string file = ReadWholeFile(FDir / "twice.pdf");
    // The object numbers start afresh too: catalog 1, information 2, page tree 3, so the only page
    // is object 4. Had the first document's pages survived, Count would be 3.
    EXPECT_NE(file.find("/Type /Pages\r\n/Kids [4 0 R ]\r\n/Count 1\r\n"), std::string::npos);
}

TEST_F(ReportTest, PageNumberCountsThePagesWhileTheyPrint) {
    TPReport report;
    TPRPage page;
    std::vector<int> seen;
    // The handler runs inside PrintPage, after the page has been counted, so the first call
    // already sees 1. The report's canvas must be tied to the document's current canvas by then,
    // or the handler would draw on the wrong page.
    page.OnPrintPage = [&](TComponent* sender, TPRCanvas* canvas) {
        EXPECT_EQ(sender, &page);
        EXPECT_EQ(canvas, report.Canvas());
        EXPECT_EQ(canvas->PdfCanvas(), report.Doc()->GetCanvas());
        seen.push_back(report.PageNumber());
    };
    report.BeginDocument();
    for (int i = 0; i < 3; ++i)
        report.PrintPage(&page);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(report.PageNumber(), 3);
}

// With no document open, ending and printing throw EInvalidOperation, whereas the frozen setters
// throw EPdfInvalidOperation.
TEST_F(ReportTest, IdleReportRefusesToEndOrPrint) {
    TPReport report;
    TPRPage page;
    EXPECT_TRUE(FailsWith<EInvalidOperation>([&] { report.EndDocument(); }, "document is null.."));
    EXPECT_TRUE(FailsWith<EInvalidOperation>([&] { report.PrintPage(&page); },
                                             "PrintPage --document is null.."));
    // Aborting is allowed on an idle report and does nothing, so a caller may clean up without
    // asking first whether a document is open.
    report.AbortDocument();
    EXPECT_FALSE(report.Printing());
}

TEST_F(ReportTest, AbortDocumentWritesNothing) {
    TPReport report;
    TPRPage page;
    report.SetFileName((FDir / "aborted.pdf").string());
    report.BeginDocument();
    report.PrintPage(&page);
    report.AbortDocument();
    EXPECT_FALSE(report.Printing());
    // The whole folder is listed, not just the one name, so a temporary or partly written file
    // left behind would fail the test too.
    EXPECT_TRUE(FolderEntries(FDir.Path()).empty());
    {
        // The block ends the report's life with its document still open: destroying it must
        // discard the document just as AbortDocument does.
        TPReport dropped;
        dropped.SetFileName((FDir / "dropped.pdf").string());
        dropped.BeginDocument();
        dropped.PrintPage(&page);
    }
    EXPECT_TRUE(FolderEntries(FDir.Path()).empty());
}

// An exception from a handler passes through PrintPage unchanged. The PDF page was added before
// the panel began to print, so it is not taken back: the count stays 1 and the document stays
// open, leaving it to the caller to go on, end or abort.
TEST_F(ReportTest, ErrorOfAPageLeavesItsPdfPageInTheDocument) {
    TPReport report;
    TPRPage page;
    TPRLayoutPanel panel;
    panel.SetParent(&page);
    panel.BeforePrint = [](TComponent*, TPRCanvas*, TRect) { throw Exception("stop"); };
    report.BeginDocument();
    EXPECT_TRUE(FailsWith<Exception>([&] { report.PrintPage(&page); }, "stop"));
    EXPECT_EQ(report.PageNumber(), 1);
    // Only the font selection written before the panel's handler ran is in the page's content.
    EXPECT_EQ(PageContent(report), "/F0 10 Tf\n");
    EXPECT_TRUE(report.Printing());
}

} // namespace
