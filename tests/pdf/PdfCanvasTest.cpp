// SPDX-License-Identifier: GPL-2.0-or-later
#include <cmath>
#include <limits>

#include "PdfTestSupport.h"

namespace {

// Checks the operators TPdfCanvas writes into a page's content stream, the fonts and images it
// lists in that page's resources, and the text state it holds. The fixture opens a document with
// one page, which already selects the default font, and Drawn() returns what was written after
// that. ObjectText writes a PDF object out as it stands in a file, so dictionaries and arrays can
// be compared as text. Text state goes through the canvas's Attribute(), which checks ranges, and
// is stored in the page dictionary when the canvas moves to another page.
std::string ObjectText(TPdfObject* object) {
    TMemoryStream out;
    object->WriteValue(out);
    return out.Text();
}

class PdfCanvasTest : public PdfDocFixture {
protected:
    // The order matters: adding a page or asking for the canvas fails while no document is
    // started.
    void SetUp() override {
        PdfDocFixture::SetUp();
        FDoc.StartDocument();
        FDoc.AddPage();
        FCanvas = FDoc.GetCanvas();
    }
    // What the page's content stream gained since the default font was selected.
    std::string Drawn() const { return DataBytes(*FCanvas->Contents()).substr(10); }
    // Gives the image just the two entries that identify it as an image XObject. It has no data,
    // since these tests look at names, object numbers and operators.
    void AddImage(const char* name) {
        auto image = std::make_unique<TPdfImage>(FDoc.ObjectMgr());
        image->StreamDict()->SetEntry("Type", std::make_unique<TPdfName>("XObject"));
        image->StreamDict()->SetEntry("Subtype", std::make_unique<TPdfName>("Image"));
        FDoc.AddImage(name, std::move(image));
    }

    TPdfDoc FDoc;
    TPdfCanvas* FCanvas = nullptr;
};

TEST_F(PdfCanvasTest, NewPageSelectsTheDefaultFont) {
    // These ten characters, newline included, are what Drawn() cuts off.
    EXPECT_EQ(DataBytes(*FCanvas->Contents()), "/F0 10 Tf\n");
    EXPECT_EQ(ObjectText(PageResource(FCanvas->GetPage(), "Font")), "<<\r\n/F0 6 0 R\r\n>>");
    TPdfCanvasAttribute* attr = FCanvas->Attribute();
    // Asking the document for the same font name again gives the same object, so comparing
    // pointers is enough.
    EXPECT_EQ(attr->Font(), FDoc.GetFont("Arial"));
    EXPECT_EQ(attr->FontSize(), 10);
    EXPECT_EQ(attr->HorizontalScaling(), 100);
    EXPECT_EQ(attr->CharSpace(), 0);
    EXPECT_EQ(attr->WordSpace(), 0);
    EXPECT_EQ(attr->Leading(), 0);
}

TEST_F(PdfCanvasTest, OperatorsWriteOneLineEach) {
    struct Case {
        std::function<void(TPdfCanvas&)> draw;
        const char* bytes;
    };
    // Numbers are written with at most two decimals and no trailing zeros: 2.674 gives 2.67, and
    // 100.125, exact as a float, has its half rounded up to 100.13. In a name, a space becomes
    // #20.
    const Case cases[] = {
        {[](TPdfCanvas& c) { c.SaveState(); }, "q\n"},
        {[](TPdfCanvas& c) { c.RestoreState(); }, "Q\n"},
        {[](TPdfCanvas& c) { c.ClipNonZero(); }, "W\n"},
        {[](TPdfCanvas& c) { c.EndPathNoPaint(); }, "n\n"},
        {[](TPdfCanvas& c) { c.ConcatMatrix(1, 0, 0, 1, 12.345f, -0.5f); },
         "1 0 0 1 12.35 -0.5 cm\n"},
        {[](TPdfCanvas& c) { c.AppendRectangle(0.5f, 596, 100.125f, 2.674f); },
         "0.5 596 100.13 2.67 re\n"},
        {[](TPdfCanvas& c) { c.SelectFont("/F1", 12.5f); }, "/F1 12.5 Tf\n"},
        {[](TPdfCanvas& c) { c.PaintXObject("Img"); }, "/Img Do\n"},
        {[](TPdfCanvas& c) { c.PaintXObject("A B"); }, "/A#20B Do\n"},
        {[](TPdfCanvas& c) { c.EmitOperator("BT\n"); }, "BT\n"},
        {[](TPdfCanvas& c) { c.EmitOperator(""); }, ""},
    };
    for (const auto& c : cases) {
        // Emptied before each case, so the bytes compared come from one call, without the default
        // font line.
        FCanvas->Contents()->StreamData()->Clear();
        c.draw(*FCanvas);
        EXPECT_EQ(DataBytes(*FCanvas->Contents()), c.bytes);
    }
}

TEST_F(PdfCanvasTest, DrawXObjectFillsItsRectangleAndListsTheImageOnce) {
    AddImage("Img");
    FCanvas->DrawXObject("Img", 10, 20, 300, 400);
    // The arguments are x, y, width and height. The matrix scales the unit square to 300 by 400
    // and moves it to 10, 20; q and Q keep it from affecting later drawing.
    const std::string once = "q\n300 0 0 400 10 20 cm\n/Img Do\nQ\n";
    EXPECT_EQ(Drawn(), once);
    // The image is object 7, after the page (4), its contents (5) and the font (6).
    EXPECT_EQ(ObjectText(PageResource(FCanvas->GetPage(), "XObject")), "<<\r\n/Img 7 0 R\r\n>>");
    FCanvas->DrawXObject("Img", 10, 20, 300, 400);
    EXPECT_EQ(Drawn(), once + once);
    // Drawing again repeats the operators but finds the name already listed in the page's
    // resources.
    EXPECT_EQ(PageResource(FCanvas->GetPage(), "XObject")->EntryCount(), 1);
}

TEST_F(PdfCanvasTest, DrawXObjectExClipsToItsClipRectangle) {
    AddImage("Img");
    FCanvas->DrawXObjectEx("Img", 5, 6, 100, 200, 10, 20, 50.5f, 60);
    // The last four arguments are the clip rectangle. It comes before cm, so it is measured in
    // page units and not in the image's scaled ones; n ends the path without painting it.
    EXPECT_EQ(Drawn(), "q\n10 20 50.5 60 re\nW\nn\n100 0 0 200 5 6 cm\n/Img Do\nQ\n");
    FCanvas->DrawXObjectEx("Img", -12.345f, 0.5f, 596, 842, 0, 0, 596, 842);
    // The first drawing takes 52 characters, so this compares the second one alone.
    EXPECT_EQ(Drawn().substr(52),
              "q\n0 0 596 842 re\nW\nn\n596 0 0 842 -12.35 0.5 cm\n/Img Do\nQ\n");
}

TEST_F(PdfCanvasTest, UnknownXObjectFailsAndWritesNothing) {
    EXPECT_TRUE(FailsWith<EPdfInvalidValue>([&] { FCanvas->DrawXObject("Img", 0, 0, 1, 1); },
                                            "DrawXObject --XObject not found: Img"));
    EXPECT_TRUE(
        FailsWith<EPdfInvalidValue>([&] { FCanvas->DrawXObjectEx("Img", 0, 0, 1, 1, 0, 0, 1, 1); },
                                    "DrawXObjectEx --XObject not found: Img"));
    // The name is looked up before the opening q is written, so a failure leaves no unbalanced q
    // in the page.
    EXPECT_EQ(Drawn(), "");
    EXPECT_EQ(PageResource(FCanvas->GetPage(), "XObject")->EntryCount(), 0);
}

TEST_F(PdfCanvasTest, SilentCanvasWritesNoContentButAddsResources) {
    TPdfDoc scratch;
    scratch.StartScratchDocument();
    auto image = std::make_unique<TPdfImage>();
    image->StreamDict()->SetEntry("Type", std::make_unique<TPdfName>("XObject"));
    image->StreamDict()->SetEntry("Subtype", std::make_unique<TPdfName>("Image"));
    scratch.AddImage("Img", std::move(image));
    TPdfCanvas* canvas = scratch.GetCanvas();
    // The default font was written before the canvas went silent. With that line cleared, anything
    // found below would come from the two calls that follow.
    canvas->Contents()->StreamData()->Clear();
    canvas->DrawXObject("Img", 1, 2, 3, 4);
    canvas->SetFont("Times-Roman", 12);
    EXPECT_EQ(DataBytes(*canvas->Contents()), "");
    EXPECT_EQ(PageResource(canvas->GetPage(), "XObject")->EntryCount(), 1);
    // The image was registered as object 7, after page 4, contents 5 and font 6, so the second
    // font gets number 8.
    EXPECT_EQ(ObjectText(PageResource(canvas->GetPage(), "Font")),
              "<<\r\n/F0 6 0 R\r\n/F1 8 0 R\r\n>>");
}

TEST_F(PdfCanvasTest, SetFontWritesOnlyChangesAndChecksTheSizeAfterwards) {
    // Arial at 10 is already the current font and size, so nothing has to be written.
    FCanvas->SetFont("Arial", 10);
    EXPECT_EQ(Drawn(), "");
    FCanvas->SetFont("Times-Roman", 12);
    EXPECT_EQ(Drawn(), "/F1 12 Tf\n");
    EXPECT_EQ(ObjectText(PageResource(FCanvas->GetPage(), "Font")),
              "<<\r\n/F0 6 0 R\r\n/F1 7 0 R\r\n>>");
    FCanvas->SetFont("Arial", 10);
    EXPECT_EQ(Drawn(), "/F1 12 Tf\n/F0 10 Tf\n");

    EXPECT_TRUE(FailsWith<EPdfInvalidValue>([&] { FCanvas->SetFont("Arial", 400); },
                                            "SetCharSpace --invalid font size"));
    // The Tf operator goes out before the size is checked: the refused 400 is in the stream, while
    // the attribute below still says 10.
    EXPECT_EQ(Drawn(), "/F1 12 Tf\n/F0 10 Tf\n/F0 400 Tf\n");
    EXPECT_EQ(FCanvas->Attribute()->FontSize(), 10);
    EXPECT_TRUE(FailsWith<Exception>([&] { FCanvas->SetFont("Nope", 10); },
                                     "CreateFont --InvalidFontName:Nope"));
}

TEST_F(PdfCanvasTest, TextStateSettersCheckTheirRange) {
    TPdfCanvasAttribute* attr = FCanvas->Attribute();
    // Every ordered comparison with NaN is false, so a check that merely asks whether the value is
    // below the minimum or above the maximum would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::function<void()> set;
        bool accepted;
        const char* message;
    };
    // Limits are tried on both sides, for example 10 and 300 accepted for scaling, 9 and 301
    // refused. 65546 is 65536 + 10: cut down to 16 bits it would become 10 and pass.
    const Case cases[] = {
        {[&] { attr->SetHorizontalScaling(10); }, true, ""},
        {[&] { attr->SetHorizontalScaling(300); }, true, ""},
        {[&] { attr->SetHorizontalScaling(9); }, false, "SetHorizontalScaling --invalid font size"},
        {[&] { attr->SetHorizontalScaling(301); }, false,
         "SetHorizontalScaling --invalid font size"},
        {[&] { attr->SetHorizontalScaling(65546); }, false,
         "SetHorizontalScaling --invalid font size"},
        {[&] { attr->SetCharSpace(-30); }, true, ""},
        {[&] { attr->SetCharSpace(300); }, true, ""},
        {[&] { attr->SetCharSpace(-30.5f); }, false, "SetCharSpace --invalid char space"},
        {[&] { attr->SetCharSpace(nan); }, false, "SetCharSpace --invalid char space"},
        {[&] { attr->SetWordSpace(1000); }, true, ""},
        {[&] { attr->SetWordSpace(-0.01f); }, false, "SetWordSpace --invalid word space"},
        {[&] { attr->SetWordSpace(nan); }, false, "SetWordSpace --invalid word space"},
        {[&] { attr->SetFontSize(0); }, true, ""},
        {[&] { attr->SetFontSize(300); }, true, ""},
        {[&] { attr->SetFontSize(300.5f); }, false, "SetCharSpace --invalid font size"},
        {[&] { attr->SetLeading(300); }, true, ""},
        {[&] { attr->SetLeading(-1); }, false, "SetLeading --invalid font size"},
        {[&] { attr->SetLeading(nan); }, false, "SetLeading --invalid font size"},
    };
    // All cases share one attribute and run in order, so the values checked after the loop are the
    // last accepted ones; each is followed by at least one refused value of the same kind, except
    // word space's earlier limits.
    for (const auto& c : cases) {
        if (c.accepted)
            EXPECT_NO_THROW(c.set());
        else
            EXPECT_TRUE(FailsWith<EPdfInvalidValue>(c.set, c.message)) << c.message;
    }
    // A refused value leaves the last accepted one.
    EXPECT_EQ(attr->HorizontalScaling(), 300);
    EXPECT_EQ(attr->CharSpace(), 300);
    EXPECT_EQ(attr->WordSpace(), 1000);
    EXPECT_EQ(attr->FontSize(), 300);
    EXPECT_EQ(attr->Leading(), 300);
}

TEST_F(PdfCanvasTest, PageSizeSettersChangeTheMediaBox) {
    FCanvas->SetPageWidth(612);
    TMemoryStream out;
    FDoc.SaveToStream(out);
    EXPECT_NE(out.Text().find("/MediaBox [0 0 612 842 ]\r\n"), std::string::npos);
    FCanvas->SetPageHeight(792);
    EXPECT_EQ(ObjectText(FCanvas->GetPage()->LookupArray("MediaBox")), "[0 0 612 792 ]");

    // Both setters change the page's own MediaBox array, so without one they fail instead of
    // creating it.
    FCanvas->GetPage()->RemoveEntry("MediaBox");
    EXPECT_TRUE(FailsWith<EPdfInvalidOperation>([&] { FCanvas->SetPageWidth(1); },
                                                "Can not chenge width of this page.."));
    EXPECT_TRUE(FailsWith<EPdfInvalidOperation>([&] { FCanvas->SetPageHeight(1); },
                                                "Can not chenge width of this page.."));
}

TEST_F(PdfCanvasTest, LeavingAPageKeepsItsTextStateInHiddenEntries) {
    TPdfDictionary* first = FCanvas->GetPage();
    FCanvas->SetFont("Times-Roman", 12);
    FCanvas->Attribute()->SetCharSpace(2.5f);
    FCanvas->Attribute()->SetHorizontalScaling(150);
    // Moving to the new page is what records the old page's text state in its dictionary.
    FDoc.AddPage();
    // The second page starts afresh with F0.
    EXPECT_EQ(DataBytes(*FCanvas->Contents()), "/F0 10 Tf\n");
    EXPECT_EQ(ObjectText(PageResource(FCanvas->GetPage(), "Font")), "<<\r\n/F0 6 0 R\r\n>>");

    EXPECT_EQ(first->LookupName("_Font")->Value(), "Times-Roman");
    EXPECT_EQ(first->LookupReal("_Font_Size")->Value(), 12);
    EXPECT_EQ(first->LookupReal("_Char_Space")->Value(), 2.5);
    EXPECT_EQ(first->LookupNumber("_HScalling")->Value(), 150);
    EXPECT_NE(first->LookupReal("_Word_Space"), nullptr);
    EXPECT_NE(first->LookupReal("_Leading"), nullptr);
    TMemoryStream out;
    FDoc.SaveToStream(out);
    // Entries whose names begin with an underscore stay out of the saved file, though they remain
    // in the dictionary in memory.
    EXPECT_EQ(out.Text().find("/_"), std::string::npos);

    // Coming back takes the recorded state up again and writes nothing.
    const std::string before = DataBytes(*static_cast<TPdfStream*>(first->Lookup("Contents")));
    FCanvas->SetPage(first);
    EXPECT_EQ(FCanvas->Attribute()->Font(), FDoc.GetFont("Times-Roman"));
    EXPECT_EQ(FCanvas->Attribute()->FontSize(), 12);
    EXPECT_EQ(FCanvas->Attribute()->CharSpace(), 2.5f);
    EXPECT_EQ(FCanvas->Attribute()->HorizontalScaling(), 150);
    // Equal bytes mean that no second Tf was added: the stream already selects this font from the
    // first visit.
    EXPECT_EQ(DataBytes(*FCanvas->Contents()), before);
}

TEST(PdfCanvas, NeedsAPageAndADocument) {
    TPdfCanvas lone(nullptr);
    EXPECT_TRUE(
        FailsWith<EPdfInvalidOperation>([&] { lone.GetDoc(); }, "ERROR: GetDoc documant is nil."));
    EXPECT_TRUE(
        FailsWith<EPdfInvalidOperation>([&] { lone.GetPage(); }, "GetPage --the Page is nil"));
    lone.SaveState(); // no content stream: nothing to write to, and no failure

    // A started document has a canvas but no page yet, so the failure comes from GetPage and not
    // from a missing document.
    TPdfDoc doc;
    doc.StartDocument();
    EXPECT_TRUE(FailsWith<EPdfInvalidOperation>([&] { doc.GetCanvas()->SetPageWidth(10); },
                                                "GetPage --the Page is nil"));
}

} // namespace
