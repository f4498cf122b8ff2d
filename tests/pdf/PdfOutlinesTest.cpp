// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "StandardFontsFixture.h"
#include "pdf/PdfOutlines.h"

namespace {

// Builds outline trees and destinations in a started document and compares the exact text of what
// is written for them. CreateEntry only tells an entry its parent; the tests make it reachable
// with SetFirst, SetLast, SetNext and SetPrev. Count, title, links and destination enter the
// dictionaries when the document is saved, so tree tests call Saved before they compare. SetUp
// turns outlines on before starting the document and adds one page, which fixes the object numbers
// in the expected texts: the root is 2, the page 5 and the first entry 8.
class OutlineTest : public StandardFontsFixture {
protected:
    void SetUp() override {
        StandardFontsFixture::SetUp();
        FDoc.SetUseOutlines(true);
        FDoc.StartDocument();
        FDoc.AddPage(); // catalog 1, root 2, info 3, pages 4, page 5, content 6, font 7
        FPage = FDoc.GetCanvas()->GetPage();
    }
    TPdfOutlineRoot* Root() { return FDoc.GetOutlineRoot(); }
    std::string Written(TPdfDictionaryWrapper* wrapper) { return WrittenValue(*wrapper->Data()); }
    std::unique_ptr<TPdfDest> Dest(TPdfDestKind kind) {
        auto dest = std::make_unique<TPdfDest>(&FDoc);
        dest->SetPage(FPage);
        dest->SetDestKind(kind);
        return dest;
    }

    TPdfDoc FDoc;
    TPdfDictionary* FPage = nullptr;
};

TEST_F(OutlineTest, RootWithoutEntriesIsWrittenWithCountZero) {
    TPdfOutlineRoot* root = Root();
    EXPECT_EQ(2, root->Data()->ObjectNumber());
    EXPECT_EQ(&FDoc, root->Doc());
    EXPECT_TRUE(root->Opened());
    // Until saving, the root holds only its type.
    EXPECT_EQ("<<\r\n/Type /Outlines\r\n>>", Written(root));
    std::string file = Saved(FDoc);
    EXPECT_EQ("<<\r\n/Type /Outlines\r\n/Count 0\r\n>>", Written(root));
    EXPECT_NE(std::string::npos,
              file.find("2 0 obj\r\n<<\r\n/Type /Outlines\r\n/Count 0\r\n>>\r\nendobj\r\n"));
    EXPECT_NE(
        std::string::npos,
        file.find(
            "1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 4 0 R\r\n>>\r\nendobj"));
}

TEST_F(OutlineTest, CountIsNegativeForAClosedEntry) {
    TPdfOutlineEntry* entry = TPdfOutlineEntry::CreateEntry(Root());
    // The count is set by hand and not worked out from children; this entry has none. A new entry
    // is closed, so 3 is written as -3, while the open root keeps its 3 positive.
    entry->SetCount(3);
    Root()->SetCount(3);
    Root()->SetFirst(entry);
    Root()->SetLast(entry);
    Saved(FDoc);
    EXPECT_EQ("<<\r\n/Type /Outlines\r\n/Count 3\r\n/First 8 0 R\r\n/Last 8 0 R\r\n>>",
              Written(Root()));
    EXPECT_EQ("<<\r\n/Count -3\r\n/Title ()\r\n>>", Written(entry));
}

TEST_F(OutlineTest, NewEntryBelongsToTheDocumentAndIsLinkedToNothing) {
    TPdfOutlineEntry* entry = TPdfOutlineEntry::CreateEntry(Root());
    EXPECT_EQ(Root(), entry->Parent());
    EXPECT_EQ(&FDoc, entry->Doc());
    EXPECT_FALSE(entry->Opened());
    EXPECT_EQ(0, entry->Count());
    EXPECT_EQ(8, entry->Data()->ObjectNumber());
    EXPECT_EQ("<<\r\n>>", Written(entry));
    EXPECT_EQ(nullptr, Root()->First());
    // Not reached from the root, so saving leaves it empty.
    Saved(FDoc);
    EXPECT_EQ("<<\r\n>>", Written(entry));
}

TEST_F(OutlineTest, CreateEntryWithoutParentFails) {
    try {
        TPdfOutlineEntry::CreateEntry(nullptr);
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The handler would also catch a derived exception, so typeid pins down the exact class.
        EXPECT_EQ(typeid(Exception), typeid(e));
        EXPECT_EQ("CreateEntry --invalid parent.", e.Message());
    }
}

TEST_F(OutlineTest, LinkedTreeIsWrittenThroughFirstLastPrevNext) {
    // root -> a (open, child c, destination), b
    TPdfOutlineEntry* a = TPdfOutlineEntry::CreateEntry(Root()); // 8
    TPdfOutlineEntry* b = TPdfOutlineEntry::CreateEntry(Root()); // 9
    TPdfOutlineEntry* c = TPdfOutlineEntry::CreateEntry(a);      // 10
    Root()->SetFirst(a);
    Root()->SetLast(b);
    Root()->SetCount(3);
    a->SetNext(b);
    b->SetPrev(a);
    a->SetFirst(c);
    a->SetLast(c);
    a->SetOpened(true);
    a->SetCount(1);
    a->SetTitle("Chapter (1)");
    // The entry takes over the destination; SetDest(nullptr) further down lets it go again.
    a->SetDest(Dest(dkFit));
    b->SetTitle("Appendix");
    c->SetTitle("Section");
    Saved(FDoc);
    EXPECT_EQ("<<\r\n/Type /Outlines\r\n/Count 3\r\n/First 8 0 R\r\n/Last 9 0 R\r\n>>",
              Written(Root()));
    // Parentheses delimit a PDF string, so those inside the title are written with a backslash.
    EXPECT_EQ("<<\r\n/Count 1\r\n/Title (Chapter \\(1\\))\r\n/Dest [5 0 R /Fit ]\r\n"
              "/First 10 0 R\r\n/Last 10 0 R\r\n/Next 9 0 R\r\n>>",
              Written(a));
    EXPECT_EQ("<<\r\n/Count 0\r\n/Title (Appendix)\r\n/Prev 8 0 R\r\n>>", Written(b));
    EXPECT_EQ("<<\r\n/Count 0\r\n/Title (Section)\r\n>>", Written(c));

    // Saving again after unlinking b writes the tree as it now stands.
    a->SetNext(nullptr);
    Root()->SetLast(a);
    a->SetDest(nullptr);
    Saved(FDoc);
    // Next and Dest were written by the first save and are gone now: saving also removes entries
    // whose link has been cleared.
    EXPECT_EQ("<<\r\n/Count 1\r\n/Title (Chapter \\(1\\))\r\n/First 10 0 R\r\n/Last 10 0 R\r\n>>",
              Written(a));
}

TEST_F(OutlineTest, LoopedSiblingsArePreparedOnce) {
    TPdfOutlineEntry* a = TPdfOutlineEntry::CreateEntry(Root());
    TPdfOutlineEntry* b = TPdfOutlineEntry::CreateEntry(Root());
    Root()->SetFirst(a);
    a->SetNext(b);
    // a leads to b and b back to a. Saving must notice that a was already visited, or it would go
    // round for ever; the looping link itself is still written.
    b->SetNext(a);
    Saved(FDoc);
    EXPECT_EQ("<<\r\n/Count 0\r\n/Title ()\r\n/Next 8 0 R\r\n>>", Written(b));
}

// Reports its own destruction through a flag it only refers to, so the flag must outlive the
// attachment.
struct Freed : TPdfOutlineAttachment {
    explicit Freed(bool& flag) : FFlag(flag) {}
    ~Freed() override { FFlag = true; }
    bool& FFlag;
};

TEST_F(OutlineTest, DocumentFreesTheRootWithItsAttachment) {
    bool rootFreed = false, entryFreed = false;
    Root()->SetAttachment(std::make_unique<Freed>(rootFreed));
    // This entry is not linked from the root, yet its attachment is freed too, so freeing doesn't
    // depend on First and Next.
    TPdfOutlineEntry::CreateEntry(Root())->SetAttachment(std::make_unique<Freed>(entryFreed));
    EXPECT_NE(nullptr, Root()->Attachment());
    // FDoc is a member of the fixture and would outlive the local flags; discarding here makes the
    // attachments die while the flags still exist.
    FDoc.DiscardDocument();
    EXPECT_TRUE(rootFreed);
    EXPECT_TRUE(entryFreed);
}

TEST_F(OutlineTest, DestinationArrays) {
    struct Case {
        TPdfDestKind kind;
        int left, top, right, bottom;
        float zoom;
        const char* written;
    };
    // A coordinate below -100 is written as null: -100 stays, -101 does not. Kinds ignore the
    // sides they don't need, so dkFitH reads only top and dkFitV only left. dkFitR writes left,
    // bottom, right, top, which turns left 10, top 40, right 30, bottom 20 into 10 20 30 40. A
    // zoom of 0 is written as 0, not null.
    const Case cases[] = {
        {dkXYZ, -200, 700, 0, 0, 0, "[5 0 R /XYZ null 700 0 ]"},
        {dkXYZ, 10, -101, 0, 0, 1.5f, "[5 0 R /XYZ 10 null 1.5 ]"},
        {dkXYZ, -100, -100, 0, 0, 2, "[5 0 R /XYZ -100 -100 2 ]"},
        {dkFit, -500, -500, -500, -500, 0, "[5 0 R /Fit ]"},
        {dkFitB, 1, 2, 3, 4, 0, "[5 0 R /FitB ]"},
        {dkFitH, 0, 500, 0, 0, 0, "[5 0 R /FitH 500 ]"},
        {dkFitH, 0, -101, 0, 0, 0, "[5 0 R /FitH null ]"},
        {dkFitBH, -300, 20, 0, 0, 0, "[5 0 R /FitBH 20 ]"},
        {dkFitV, 30, -300, 0, 0, 0, "[5 0 R /FitV 30 ]"},
        {dkFitBV, -101, 0, 0, 0, 0, "[5 0 R /FitBV null ]"},
        {dkFitR, 10, 40, 30, 20, 0, "[5 0 R /FitR 10 20 30 40 ]"},
        {dkFitR, -101, -102, -103, -104, 0, "[5 0 R /FitR null null null null ]"},
        {dkFitR, -100, 0, -101, -50, 0, "[5 0 R /FitR -100 -50 null 0 ]"},
    };
    for (const Case& c : cases) {
        auto dest = Dest(c.kind);
        dest->SetLeft(c.left);
        dest->SetTop(c.top);
        dest->SetRight(c.right);
        dest->SetBottom(c.bottom);
        dest->SetZoom(c.zoom);
        EXPECT_EQ(c.written, WrittenValue(*dest->BuildArray())) << c.written;
    }
}

TEST_F(OutlineTest, NegativeOrUndefinedZoomBecomesZeroInTheDestination) {
    // NAN needs its own case because every ordered comparison with it is false, so a check for
    // zoom < 0 alone would let it through.
    for (float zoom : {-1.0f, NAN}) {
        auto dest = Dest(dkXYZ);
        dest->SetTop(700);
        dest->SetZoom(zoom);
        EXPECT_EQ("[5 0 R /XYZ 0 700 0 ]", WrittenValue(*dest->BuildArray()));
        EXPECT_EQ(0.0f, dest->Zoom());
    }
}

TEST_F(OutlineTest, DestinationWithoutRegisteredPageFails) {
    TPdfDest dest(&FDoc);
    EXPECT_THROW(dest.BuildArray(), EPdfInvalidOperation);
    // A dictionary never added to the document has no object number, so there is nothing to write
    // as the page reference.
    TPdfDictionary loose;
    dest.SetPage(&loose);
    EXPECT_THROW(dest.BuildArray(), EPdfInvalidOperation);
}

TEST_F(OutlineTest, CatalogWritesItsOpenActionOnlyWhileItHasOne) {
    auto dest = Dest(dkFitH);
    dest->SetTop(842);
    // The catalog gets a plain pointer and dest stays the owner, so dest must live until the save
    // that reads it is done.
    FDoc.GetRoot()->SetOpenAction(dest.get());
    Saved(FDoc);
    EXPECT_EQ("<<\r\n/Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 4 0 R\r\n/OpenAction [5 0 R /FitH "
              "842 ]\r\n>>",
              Written(FDoc.GetRoot()));
    FDoc.GetRoot()->SetOpenAction(nullptr);
    Saved(FDoc);
    EXPECT_EQ("<<\r\n/Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 4 0 R\r\n>>",
              Written(FDoc.GetRoot()));
}

// Uses the base fixture and a document of its own, since OutlineTest turns outlines on in SetUp.
TEST_F(StandardFontsFixture, DocumentWithoutOutlinesHasNoRoot) {
    TPdfDoc doc;
    doc.StartDocument();
    EXPECT_THROW(doc.GetOutlineRoot(), EPdfInvalidOperation);
    EXPECT_EQ(nullptr, doc.GetRoot()->Data()->Lookup("Outlines"));
}

} // namespace
