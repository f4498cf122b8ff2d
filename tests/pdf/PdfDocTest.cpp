// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <linux/magic.h>
#include <sstream>
#include <sys/vfs.h>

#include "../support/OpenSpillFiles.h"
#include "../support/WholeFile.h"
#include "PdfTestSupport.h"
#include "RunProcess.h"
#include "core/FileBytes.h"

namespace {

// One page on which nothing is drawn, dates pinned, the stand-in font as F0.
const std::string kOnePageDocument = "%PDF-1.2 \r\n"
                                     "1 0 obj\r\n"
                                     "<<\r\n"
                                     "/Type /Catalog\r\n"
                                     "/Pages 3 0 R\r\n"
                                     ">>\r\n"
                                     "endobj\r\n"
                                     "2 0 obj\r\n"
                                     "<<\r\n"
                                     "/Producer (Vellumor version 0.9)\r\n"
                                     "/CreationDate (D:20240131090507)\r\n"
                                     "/ModDate (D:20240131090507)\r\n"
                                     ">>\r\n"
                                     "endobj\r\n"
                                     "3 0 obj\r\n"
                                     "<<\r\n"
                                     "/Type /Pages\r\n"
                                     "/Kids [4 0 R ]\r\n"
                                     "/Count 1\r\n"
                                     ">>\r\n"
                                     "endobj\r\n"
                                     "4 0 obj\r\n"
                                     "<<\r\n"
                                     "/Type /Page\r\n"
                                     "/Parent 3 0 R\r\n"
                                     "/MediaBox [0 0 596 842 ]\r\n"
                                     "/Resources <<\r\n"
                                     "/Font <<\r\n"
                                     "/F0 6 0 R\r\n"
                                     ">>\r\n"
                                     "/XObject <<\r\n"
                                     ">>\r\n"
                                     "/ProcSet [/PDF /Text /ImageC ]\r\n"
                                     ">>\r\n"
                                     "/Contents 5 0 R\r\n"
                                     ">>\r\n"
                                     "endobj\r\n"
                                     "5 0 obj\r\n"
                                     "<<\r\n"
                                     "/Length 10\r\n"
                                     "/Filter []\r\n"
                                     ">>\r\n"
                                     "stream\r\n"
                                     "/F0 10 Tf\n"
                                     "\n"
                                     "endstream\r\n"
                                     "endobj\r\n"
                                     "6 0 obj\r\n"
                                     "<<\r\n"
                                     "/Type /Font\r\n"
                                     "/Subtype /Type1\r\n"
                                     "/Encoding /WinAnsiEncoding\r\n"
                                     "/FirstChar 32\r\n"
                                     "/LastChar 255\r\n"
                                     "/BaseFont /Helvetica\r\n"
                                     "/Name /F0\r\n"
                                     ">>\r\n"
                                     "endobj\r\n"
                                     "xref\r\n"
                                     "0 7\r\n"
                                     "0000000000 65535 f\r\n"
                                     "0000000011 00000 n\r\n"
                                     "0000000066 00000 n\r\n"
                                     "0000000188 00000 n\r\n"
                                     "0000000253 00000 n\r\n"
                                     "0000000442 00000 n\r\n"
                                     "0000000521 00000 n\r\n"
                                     "trailer\r\n"
                                     "<<\r\n"
                                     "/Size 7\r\n"
                                     "/Root 1 0 R\r\n"
                                     "/Info 2 0 R\r\n"
                                     ">>\r\n"
                                     "startxref\r\n"
                                     "667\r\n"
                                     "%%EOF\r\n";

// WriteValue gives the bare value, without the "4 0 obj" and "endobj" lines that surround an
// object in a file.
std::string ObjectText(TPdfObject* object) {
    TMemoryStream out;
    object->WriteValue(out);
    return out.Text();
}

// The clock is the fixture's: a document reads the date when it starts and again when it is saved,
// and tests move FMoment to change it.
class PdfDocTest : public PdfDocFixture {};

TEST_F(PdfDocTest, OnePageDocumentIsWrittenByteForByte) {
    TPdfDoc doc;
    doc.StartDocument();
    doc.AddPage();
    // A change of one byte in an object also shifts the offsets after it. The first object starts
    // at 11, the length of the header line with its line end, and 667 after startxref is where the
    // xref table begins.
    EXPECT_EQ(Saved(doc), kOnePageDocument);
}

TEST_F(PdfDocTest, OnePageDocumentPassesQpdfAndPdfinfo) {
    // The process number keeps test runs going on at the same time from overwriting each other's
    // file.
    auto path = std::filesystem::temp_directory_path() /
                ("lumivel-pdfcore-" + std::to_string(getpid()) + ".pdf");
    {
        // The block ends, and the file is closed, before the outside programs read it.
        TPdfDoc doc;
        doc.StartDocument();
        doc.AddPage();
        TFileStream file(path.string(), TFileStream::TMode::fmCreate);
        doc.SaveToStream(file);
        file.Close();
    }
    std::string output;
    // A missing checker fails the test: it is part of the test set-up.
    const TProcessResult check = RunProcess({"qpdf", "--check", path.string()});
    // Both outputs are joined, so a message is found, and shown on failure, whichever stream the
    // program wrote it to.
    output = check.Out + check.Err;
    EXPECT_EQ(check.ExitCode, 0) << output;
    EXPECT_NE(output.find("No syntax or stream encoding errors found"), std::string::npos)
        << output;
    // A file can be readable and still draw warnings, so their absence is checked separately from
    // the success message.
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;

    const TProcessResult info = RunProcess({"pdfinfo", path.string()});
    output = info.Out + info.Err;
    EXPECT_EQ(info.ExitCode, 0) << output;
    EXPECT_NE(output.find("Pages:           1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Page size:       596 x 842 pts"), std::string::npos) << output;
    EXPECT_NE(output.find("Producer:        Vellumor version 0.9"), std::string::npos) << output;
    std::filesystem::remove(path);
}

TEST_F(PdfDocTest, NumbersObjectsInRegistrationOrder) {
    TPdfDoc doc;
    doc.StartDocument();
    TPdfXref* xref = doc.ObjectMgr();
    // Starting a document registers catalog, information and page tree root; entry 0, which stands
    // for no object, makes four.
    EXPECT_EQ(xref->EntryCount(), 4);
    EXPECT_EQ(xref->ObjectByNumber(1), doc.GetRoot()->Data());
    EXPECT_EQ(xref->ObjectByNumber(2), doc.GetInfo()->Data());
    EXPECT_EQ(DictionaryType(static_cast<TPdfDictionary*>(xref->ObjectByNumber(3))), "Pages");
    EXPECT_EQ(xref->ObjectByNumber(0), nullptr);
    // Entry 0 is the head of the free list that the format requires: type f, generation 65535 and
    // no object behind it.
    EXPECT_EQ(xref->Entry(0)->EntryType(), "f");
    EXPECT_EQ(xref->Entry(0)->GenerationNumber(), 65535);

    doc.AddPage();
    EXPECT_EQ(doc.GetCanvas()->GetPage(), xref->ObjectByNumber(4));
    EXPECT_EQ(doc.GetCanvas()->Contents(), xref->ObjectByNumber(5));
    EXPECT_EQ(doc.GetFont("Arial")->Data(), xref->ObjectByNumber(6));
    // The first page adds three objects: the page, its content stream and the default font.
    EXPECT_EQ(xref->EntryCount(), 7);

    EXPECT_EQ(ObjectText(doc.GetRoot()->Data()), "<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n>>");
    // There is no ModDate yet: that entry is written when the document is saved.
    EXPECT_EQ(ObjectText(doc.GetInfo()->Data()),
              "<<\r\n/Producer (Vellumor version 0.9)\r\n/CreationDate (D:20240131090507)\r\n>>");
}

TEST_F(PdfDocTest, ThreePagesShareThePageTree) {
    TPdfDoc doc;
    doc.StartDocument();
    for (int i = 0; i < 3; ++i)
        doc.AddPage();
    // Pages 4, 7, 9: the font (6) comes with the first page only.
    EXPECT_EQ(ObjectText(doc.ObjectMgr()->ObjectByNumber(3)),
              "<<\r\n/Type /Pages\r\n/Kids [4 0 R 7 0 R 9 0 R ]\r\n/Count 3\r\n>>");
    // A later page adds just two objects, itself and its contents, which is why the numbers go up
    // by two after 7. All three pages refer to the same font object.
    for (int number : {4, 7, 9}) {
        auto* page = static_cast<TPdfDictionary*>(doc.ObjectMgr()->ObjectByNumber(number));
        EXPECT_EQ(ObjectText(page->LookupArray("MediaBox")), "[0 0 596 842 ]");
        EXPECT_EQ(ObjectText(PageResource(page, "Font")), "<<\r\n/F0 6 0 R\r\n>>");
    }
}

TEST_F(PdfDocTest, XrefOffsetsPointAtTheirObjects) {
    TPdfDoc doc;
    doc.StartDocument();
    doc.AddPage();
    doc.AddPage();
    const std::string file = Saved(doc);

    // Finds the table and not the end of "startxref", because the table comes earlier in the file
    // and the drawn pages contain no such text.
    std::size_t xref = file.find("xref\r\n");
    ASSERT_NE(xref, std::string::npos);
    std::size_t startxref = file.find("startxref\r\n");
    // "startxref" and its line end take 11 characters, and stoul stops at the end of the digits
    // that follow.
    EXPECT_EQ(std::stoul(file.substr(startxref + 11)), xref);

    const int count = doc.ObjectMgr()->EntryCount();
    std::string head = "xref\r\n0 " + std::to_string(count) + "\r\n0000000000 65535 f\r\n";
    EXPECT_EQ(file.compare(xref, head.size(), head), 0);
    // Each entry is exactly 20 bytes, line end included. The head already contains entry 0, so
    // stepping back 20 puts the loop at the start of that entry.
    std::size_t line = xref + head.size() - 20;
    for (int n = 0; n < count; ++n, line += 20) {
        std::string entry = file.substr(line, 20);
        EXPECT_EQ(entry.substr(18), "\r\n");
        // Entry 0 was compared as part of the head and has no object to point at.
        if (n == 0) continue;
        EXPECT_EQ(entry.substr(10, 8), " 00000 n");
        // The first ten digits are a position counted from the start of the file, where the
        // object's own "n 0 obj" line has to begin.
        std::size_t offset = std::stoul(entry.substr(0, 10));
        std::string opening = std::to_string(n) + " 0 obj\r\n";
        EXPECT_EQ(file.compare(offset, opening.size(), opening), 0) << "object " << n;
    }
    // After the loop, line stands just past the last entry, so the table holds exactly as many
    // entries as it announced.
    EXPECT_EQ(file.compare(line, 9, "trailer\r\n"), 0);
    EXPECT_NE(file.find("/Size " + std::to_string(count) + "\r\n", line), std::string::npos);
}

TEST_F(PdfDocTest, SavesFromTheStartOfTheStream) {
    TPdfDoc doc;
    doc.StartDocument();
    doc.AddPage();
    TMemoryStream out;
    // Leaves the stream at position 4. Saving from there would put every offset in the table four
    // bytes out.
    out.Write(std::string("junk"));
    doc.SaveToStream(out);
    EXPECT_EQ(out.Text(), kOnePageDocument);
}

TEST_F(PdfDocTest, SavingTwiceKeepsCreationDateAndRenewsModDate) {
    TPdfDoc doc;
    doc.StartDocument();
    doc.AddPage();
    // The first save writes a ModDate for the starting moment, which the second one then has to
    // replace.
    Saved(doc);
    // Moves the clock on by 30 seconds, so 09:05:07 becomes 09:05:37 in the new ModDate.
    FMoment = PinnedMoment(30);
    const std::string second = Saved(doc);
    // Looking for the two lines together shows that the old ModDate is gone from between them, and
    // that the creation date did not move with the clock.
    EXPECT_NE(second.find("/CreationDate (D:20240131090507)\r\n/ModDate (D:20240131090537)\r\n"),
              std::string::npos);
}

TEST_F(PdfDocTest, FontsGetResourceNamesInCreationOrder) {
    TPdfDoc doc;
    doc.StartDocument();
    TPdfFont* arial = doc.GetFont("Arial");
    TPdfFont* times = doc.GetFont("Times-Roman");
    // The resource name is F followed by a count from zero, given when a font is first asked for
    // and not when it is drawn with.
    EXPECT_EQ(arial->Data()->LookupName("Name")->Value(), "F0");
    EXPECT_EQ(times->Data()->LookupName("Name")->Value(), "F1");
    EXPECT_EQ(arial->Name(), "Arial");
    const int entries = doc.ObjectMgr()->EntryCount();
    // A second request returns the font already made and registers no new object.
    EXPECT_EQ(doc.GetFont("Arial"), arial);
    EXPECT_EQ(doc.ObjectMgr()->EntryCount(), entries);
    EXPECT_EQ(arial->CharWidth("A", 1), 0); // the base class measures nothing
    EXPECT_TRUE(FailsWith<Exception>([&] { doc.GetFont("Courier"); },
                                     "CreateFont --InvalidFontName:Courier"));
}

TEST_F(PdfDocTest, WithoutArialAPageIsAddedButFailsOnItsFont) {
    // AddPage selects Arial by itself, so without that class the failure comes from inside
    // AddPage.
    UnregisterFontClass("Arial");
    TPdfDoc doc;
    doc.StartDocument();
    EXPECT_TRUE(FailsWith<Exception>([&] { doc.AddPage(); }, "CreateFont --InvalidFontName:Arial"));
    // The page joins the tree before its font is looked up, so the exception leaves it there,
    // already counted.
    EXPECT_EQ(ObjectText(doc.ObjectMgr()->ObjectByNumber(3)),
              "<<\r\n/Type /Pages\r\n/Kids [4 0 R ]\r\n/Count 1\r\n>>");
}

// A null subtype leaves the entry out altogether, which gives the refusal tests an image without
// any Subtype.
std::unique_ptr<TPdfImage> NewImage(const char* subtype = "Image") {
    auto image = std::make_unique<TPdfImage>();
    image->StreamDict()->SetEntry("Type", std::make_unique<TPdfName>("XObject"));
    if (subtype) image->StreamDict()->SetEntry("Subtype", std::make_unique<TPdfName>(subtype));
    return image;
}

TEST_F(PdfDocTest, ImagesAreRegisteredUnderUniqueNames) {
    TPdfDoc doc;
    doc.StartDocument();
    doc.AddImage("Img1", NewImage());
    TPdfStream* image = doc.FindXObject("Img1");
    ASSERT_NE(image, nullptr);
    // The first number after catalog, information and page tree root.
    EXPECT_EQ(image->ObjectNumber(), 4);
    // AddImage also records the name in the image's own dictionary.
    EXPECT_EQ(image->StreamDict()->LookupName("Name")->Value(), "Img1");
    EXPECT_EQ(doc.FindXObject("Img2"), nullptr);

    // Taken before the four refusals: comparing it afterwards shows that a refused image uses up
    // no object number.
    const int entries = doc.ObjectMgr()->EntryCount();
    EXPECT_TRUE(FailsWith<Exception>([&] { doc.AddImage("Img1", NewImage()); },
                                     "AddImage --the image named Img1 is already exists.."));
    EXPECT_TRUE(FailsWith<Exception>([&] { doc.AddImage("Img2", NewImage("Form")); },
                                     "AddImage --the image is not valid TPdfImage.."));
    EXPECT_TRUE(FailsWith<Exception>([&] { doc.AddImage("Img2", NewImage(nullptr)); },
                                     "AddImage --the image is not valid TPdfImage.."));
    EXPECT_TRUE(FailsWith<Exception>([&] { doc.AddImage("Img2", nullptr); },
                                     "AddImage --the image is not valid TPdfImage.."));
    EXPECT_EQ(doc.ObjectMgr()->EntryCount(), entries);
}

TEST_F(PdfDocTest, RegisterXObjectChecksItsObject) {
    TPdfDoc doc;
    doc.StartDocument();
    EXPECT_TRUE(FailsWith<EPdfInvalidValue>([&] { doc.RegisterXObject(nullptr, "X"); },
                                            "RegisterXObject --AObject is null"));
    // Lives on the stack, so the document must not take it over. It has no Type entry and is
    // refused before being registered, which its still direct kind confirms.
    TPdfXObject notXObject;
    EXPECT_TRUE(FailsWith<EPdfInvalidValue>([&] { doc.RegisterXObject(&notXObject, "X"); },
                                            "RegisterXObject --not XObject"));
    EXPECT_EQ(notXObject.Kind(), okDirect);

    doc.AddImage("X", NewImage());
    // Allocated with new and not deleted here, because registering hands it to the document, which
    // frees it with its other objects.
    auto* other = new TPdfXObject();
    other->StreamDict()->SetEntry("Type", std::make_unique<TPdfName>("XObject"));
    EXPECT_TRUE(FailsWith<EPdfInvalidValue>([&] { doc.RegisterXObject(other, "X"); },
                                            "RegisterXObject --dupulicate name: X"));
    EXPECT_EQ(other->Kind(),
              okIndirect); // registered before the name was checked; the registry owns it
    // The object is already in the table from the failed call, so this call just gives it a free
    // name.
    doc.RegisterXObject(other, "Y");
    EXPECT_EQ(doc.FindXObject("Y"), other);
    // A named XObject keeps its name.
    doc.RegisterXObject(other, "Z");
    EXPECT_EQ(doc.FindXObject("Z"), nullptr);
}

TEST_F(PdfDocTest, InformationSettersReplaceAndMoveTheirEntry) {
    TPdfDoc doc;
    doc.StartDocument();
    TPdfInfo* info = doc.GetInfo();
    info->SetTitle("Old");
    info->SetAuthor("Moi");
    info->SetCreator("Lumivel");
    // Parentheses and backslashes delimit or escape text in a PDF string, so each one is written
    // with a backslash in front.
    info->SetSubject("Photo (1)");
    info->SetKeywords("a\\b");
    // Setting a value again removes the old entry and adds a new one at the end, so Title now
    // follows Keywords. The bytes E9 pass through unchanged.
    info->SetTitle("Vacances \xE9t\xE9");
    EXPECT_EQ(ObjectText(info->Data()),
              "<<\r\n/Producer (Vellumor version 0.9)\r\n/CreationDate (D:20240131090507)\r\n"
              "/Author (Moi)\r\n/Creator (Lumivel)\r\n/Subject (Photo \\(1\\))\r\n"
              "/Keywords (a\\\\b)\r\n/Title (Vacances \xE9t\xE9)\r\n>>");
}

TEST_F(PdfDocTest, CatalogViewerSettings) {
    TPdfDoc doc;
    doc.StartDocument();
    TPdfCatalog* root = doc.GetRoot();
    root->SetViewerPreference({}); // empty set, no dictionary: nothing happens
    EXPECT_EQ(root->Data()->Lookup("ViewerPreferences"), nullptr);

    root->SetPageLayout(plOneColumn);
    root->SetPageMode(pmUseThumbs);
    // The second layout replaces the value in place: PageLayout stays ahead of PageMode although
    // it was set later, unlike the entries of the information dictionary.
    root->SetPageLayout(plTwoColumnRight);
    root->SetViewerPreference({vpHideToolbar, vpCenterWindow});
    EXPECT_EQ(ObjectText(root->Data()),
              "<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n/PageLayout /TwoColumnRight\r\n"
              "/PageMode /UseThumbs\r\n"
              "/ViewerPreferences <<\r\n/HideToolbar true\r\n/CenterWindow true\r\n>>\r\n>>");

    // A new set replaces the previous one instead of adding to it, so HideToolbar and CenterWindow
    // disappear.
    root->SetViewerPreference({vpFitWindow});
    root->SetNonFullScreenPageMode(pmUseOutlines);
    EXPECT_EQ(ObjectText(root->Data()->LookupDictionary("ViewerPreferences")),
              "<<\r\n/FitWindow true\r\n/NonFullScreenPageMode /UseOutlines\r\n>>");
    // Each setter sets its keys anew, so the key set last is written last.
    root->SetViewerPreference({vpFitWindow});
    root->SetNonFullScreenPageMode(pmUseThumbs);
    EXPECT_EQ(ObjectText(root->Data()->LookupDictionary("ViewerPreferences")),
              "<<\r\n/FitWindow true\r\n/NonFullScreenPageMode /UseThumbs\r\n>>");
    // Now that the dictionary exists, an empty set clears its flags, where the same call at the
    // start of the test created nothing.
    root->SetViewerPreference({});
    // Full screen is not a value this entry can take, so the setter removes the key and leaves an
    // empty dictionary.
    root->SetNonFullScreenPageMode(pmFullScreen);
    EXPECT_EQ(ObjectText(root->Data()->LookupDictionary("ViewerPreferences")), "<<\r\n>>");
}

TEST_F(PdfDocTest, NonFullScreenModeMakesAnEmptyViewerPreferences) {
    TPdfDoc doc;
    doc.StartDocument();
    // The dictionary is made before the mode is looked at, so it appears even though there is no
    // key to put in it.
    doc.GetRoot()->SetNonFullScreenPageMode(pmFullScreen);
    EXPECT_EQ(ObjectText(doc.GetRoot()->Data()),
              "<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n/ViewerPreferences <<\r\n>>\r\n>>");
}

TEST_F(PdfDocTest, SetPagesTakesOnlyAPagesNode) {
    TPdfDoc doc;
    doc.StartDocument();
    TPdfDictionary notPages;
    notPages.SetEntry("Type", std::make_unique<TPdfName>("Page"));
    // The type is Page and not Pages, so the call is ignored without an error. The catalog keeps
    // its reference to object 3, and the local dictionary is not taken over.
    doc.GetRoot()->SetPages(&notPages);
    EXPECT_EQ(ObjectText(doc.GetRoot()->Data()), "<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n>>");
}

TEST_F(PdfDocTest, WithoutADocumentEveryAccessFails) {
    TPdfDoc doc;
    EXPECT_FALSE(doc.HasDocument());
    TMemoryStream out;
    // Each call is paired with its own message, because the methods word the same missing document
    // differently.
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {[&] { doc.GetCanvas(); }, "GetCanvas --Document is null"},
        {[&] { doc.GetInfo(); }, "GetInfo --this method can not use this state.."},
        {[&] { doc.GetRoot(); }, "GetRoot --this method can not use this state.."},
        {[&] { doc.GetOutlineRoot(); }, "GetOutlineRoot --document is null.."},
        {[&] { doc.GetFont("Arial"); }, "GetFont --document is null."},
        {[&] { doc.AddPage(); }, "AddPage --current pages null."},
        {[&] { doc.SaveToStream(out); }, "SaveToStream --there is no document to save."},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(FailsWith<EPdfInvalidOperation>(c.call, c.message)) << c.message;
    // The failed save stopped before writing even the header.
    EXPECT_EQ(out.Size(), 0);
}

TEST_F(PdfDocTest, DocumentStateErrors) {
    TPdfDoc doc;
    doc.StartDocument();
    // Starting a document this way leaves outlines off, so asking for their root fails although a
    // document exists.
    EXPECT_TRUE(FailsWith<EPdfInvalidOperation>([&] { doc.GetOutlineRoot(); },
                                                "GetOutlineRoot --not use outline mode.."));
    TMemoryStream out;
    // Saving needs the canvas's current page, so a document without any page cannot be written.
    EXPECT_TRUE(FailsWith<EPdfInvalidOperation>([&] { doc.SaveToStream(out); },
                                                "GetPage --the Page is nil"));
}

TEST_F(PdfDocTest, DiscardFreesTheDocumentAndStartBeginsAfresh) {
    TPdfDoc doc;
    doc.StartDocument();
    doc.AddPage();
    doc.AddImage("Img", NewImage());
    doc.DiscardDocument();
    EXPECT_FALSE(doc.HasDocument());
    EXPECT_EQ(doc.ObjectMgr(), nullptr);
    EXPECT_THROW(doc.GetInfo(), EPdfInvalidOperation);
    doc.DiscardDocument(); // nothing to free

    doc.StartDocument();
    // XObject names belong to the document that was discarded, so "Img" is free again.
    EXPECT_EQ(doc.FindXObject("Img"), nullptr);
    EXPECT_THROW(doc.GetCanvas()->GetPage(), EPdfInvalidOperation);
    doc.AddPage();
    // Byte equality shows that object numbers and font names start over, with nothing left from
    // the first document.
    EXPECT_EQ(Saved(doc), kOnePageDocument);
}

// Three pages, each with a large image (spilled) and, unless only large ones are asked for,
// a small one (kept in memory). With a data folder, the large images' data stay in files
// there instead.
void AddImagePages(TPdfDoc& doc, const std::string& spillBeside,
                   const std::filesystem::path& dataFolder = {}, bool onlyLarge = false) {
    doc.StartDocument();
    for (int page = 0; page < 3; ++page) {
        doc.AddPage();
        // Adding the page number gives each large image its own size, and so its own name, such as
        // Img1_100001 on the second page.
        for (std::size_t size : {std::size_t{100000} + page, std::size_t{10}}) {
            if (onlyLarge && size == 10) continue;
            auto image = NewImage();
            std::vector<std::uint8_t> bytes(size);
            // The bytes differ from page to page, so images swapped by mistake would show. On page
            // 1, byte 40 is 40 * 7 + 1 = 281, which keeps its low eight bits: 25.
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = static_cast<std::uint8_t>(i * 7 + page);
            if (!dataFolder.empty() && size > 10) {
                const std::string path = (dataFolder / std::to_string(page)).string();
                WriteWholeFile(path, bytes);
                // The status is read after the file is written, so it describes the file as it
                // should still be when the document is saved.
                struct stat status {};
                ASSERT_EQ(stat(path.c_str(), &status), 0);
                image->SetFileData(std::make_shared<const TFileBytes>(path, status));
            } else {
                *image->StreamData() = TMemoryStream(std::move(bytes));
            }
            const std::string name = "Img" + std::to_string(page) + "_" + std::to_string(size);
            // The image has to be added before it is drawn, since drawing an unknown name fails.
            doc.AddImage(name, std::move(image));
            doc.GetCanvas()->DrawXObject(name, 10, 10, 100, 100);
        }
        // Runs while this page is still the canvas's, so the page itself can be written out at the
        // earliest by the call for the next page. The last page therefore stays in memory.
        if (!spillBeside.empty()) doc.SpillStreams(spillBeside);
    }
}

// The pages before the canvas's one, each page dictionary with its content stream
// (objects 4 and 5 for the first page, then the font and two images, so 9 and 10 for the
// second; the third page is 13).
void ExpectFinishedPagesWrittenOut(TPdfDoc& doc) {
    for (int number : {4, 5, 9, 10})
        EXPECT_TRUE(doc.ObjectMgr()->Entry(number)->IsWrittenOut()) << number;
    EXPECT_EQ(doc.ObjectMgr()->Entry(4)->Object()->ObjectNumber(), 4);
    // What remains of a page written out is an empty dictionary that keeps its number, so
    // references to it still resolve.
    EXPECT_EQ(static_cast<TPdfDictionary*>(doc.ObjectMgr()->Entry(4)->Object())->EntryCount(), 0);
    EXPECT_FALSE(doc.ObjectMgr()->Entry(13)->IsWrittenOut()) << "the canvas's page";
    EXPECT_EQ(doc.GetCanvas()->GetPage()->ObjectNumber(), 13);
}

TEST_F(PdfDocTest, SpilledImageDataWriteTheSameFileAsDataInMemory) {
    TPdfDoc inMemory;
    // An empty path means that SpillStreams is not called, so this document serves as the
    // reference for the others.
    AddImagePages(inMemory, "");
    const std::string expected = Saved(inMemory);
    EXPECT_EQ(inMemory.SpilledBytes(), 0);

    const auto folder =
        std::filesystem::temp_directory_path() / ("lumivel-spill-" + std::to_string(getpid()));
    std::filesystem::create_directory(folder);
    // Counted beforehand, so the checks below depend on the difference and not on other spill
    // files being absent.
    const int openBefore = OpenSpillFiles();
    {
        // The temporary folder may itself be held in memory, where a spill file is normally
        // refused. The permission ends with this block, because the memory folder case below needs
        // the refusal.
        const TSpillInMemoryFolders spillAnywhere;
        TPdfDoc spilled;
        AddImagePages(spilled, (folder / "out.pdf").string());
        // The large images' data, then the finished pages; the images written out early
        // refer to their data and do not copy them again.
        EXPECT_GT(spilled.SpilledBytes(), 100000 + 100001 + 100002);
        // The margin of 4096 leaves room for the text of the finished pages but not for a second
        // copy of any large image.
        EXPECT_LT(spilled.SpilledBytes(), 100000 + 100001 + 100002 + 4096);
        ExpectFinishedPagesWrittenOut(spilled);
        // All the spilled data of a document go into one file.
        EXPECT_EQ(OpenSpillFiles(), openBefore + 1);
        EXPECT_TRUE(spilled.FindXObject("Img1_100001")->StreamData()->Bytes().empty());
        EXPECT_EQ(spilled.FindXObject("Img2_10")->StreamData()->Size(), 10);
        // Nameless: the folder shows nothing while the document holds it.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        // Compared inside EXPECT_TRUE so that a failure does not print two files of some 300 kB
        // each.
        EXPECT_TRUE(Saved(spilled) == expected);
        // Reading spilled data back must not use them up, so a second save gives the same bytes.
        EXPECT_TRUE(Saved(spilled) == expected) << "saved twice";
        spilled.DiscardDocument();
        EXPECT_EQ(OpenSpillFiles(), openBefore);
    }
    // A folder that cannot take the spill file, and one held in memory (where a spill file
    // would save no memory): the data stay in memory, the images as they are.
    const auto memoryFolder =
        std::filesystem::path("/dev/shm") / ("lumivel-spill-" + std::to_string(getpid()));
    struct statfs shm {};
    // Where /dev/shm is missing or is not a memory file system, the memory case proves nothing and
    // is skipped.
    const bool shmInMemory = statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC;
    if (shmInMemory) std::filesystem::create_directory(memoryFolder);
    // The first path fails because its folder does not exist, the second because its folder is in
    // memory.
    for (const auto& beside : {folder / "missing" / "out.pdf", memoryFolder / "out.pdf"}) {
        if (!shmInMemory && beside.parent_path() == memoryFolder) continue;
        TPdfDoc nowhere;
        AddImagePages(nowhere, beside.string());
        EXPECT_EQ(nowhere.SpilledBytes(), 0) << beside;
        EXPECT_EQ(OpenSpillFiles(), openBefore) << beside;
        EXPECT_EQ(nowhere.FindXObject("Img1_100001")->StreamData()->Size(), 100001) << beside;
        // The finished pages are written out all the same, into memory.
        ExpectFinishedPagesWrittenOut(nowhere);
        EXPECT_TRUE(Saved(nowhere) == expected) << beside;
    }
    std::filesystem::remove_all(folder);
    if (shmInMemory) std::filesystem::remove_all(memoryFolder);
}

// Data left in their files are copied from there into place: the same file as with the data
// in memory, whether finished pages go to a spill file or not, and nothing of them is spilled.
// A file that changed since it was looked at stops the saving, naming it.
TEST_F(PdfDocTest, DataLeftInTheirFilesWriteTheSameFileAsDataInMemory) {
    TPdfDoc inMemory;
    AddImagePages(inMemory, "");
    const std::string expected = Saved(inMemory);

    const auto dir =
        std::filesystem::temp_directory_path() / ("lumivel-file-data-" + std::to_string(getpid()));
    std::filesystem::create_directory(dir);
    const TSpillInMemoryFolders spillAnywhere;
    // The first pass spills nothing, since its path is empty; the second writes finished pages to
    // a spill file next to out.pdf.
    for (const std::string& beside : {std::string(), (dir / "out.pdf").string()}) {
        SCOPED_TRACE(beside);
        TPdfDoc fromFiles;
        AddImagePages(fromFiles, beside, dir);
        // Far less than one large image: their data are not copied when pages are spilled.
        EXPECT_LT(fromFiles.SpilledBytes(), 4096);
        TPdfStream* image = fromFiles.FindXObject("Img1_100001");
        EXPECT_TRUE(image->HasFileData());
        EXPECT_TRUE(image->StreamData()->Bytes().empty());
        // The size is known from the file although no byte of it is held in memory.
        EXPECT_EQ(image->DataSize(), 100001u);
        // Such an image waits for the save, when its data are copied straight from their file.
        EXPECT_FALSE(fromFiles.ObjectMgr()->Entry(image->ObjectNumber())->IsWrittenOut());
        EXPECT_TRUE(Saved(fromFiles) == expected);

        // File "1" holds the image of the second page. Its size drops from 100001 bytes to 7, so
        // it no longer matches the status recorded with the image.
        WriteWholeFile(dir / "1", "changed");
        const std::string changed = (dir / "1").string();
        EXPECT_TRUE(
            FailsWith<EStreamError>([&] { Saved(fromFiles); },
                                    "Le fichier « " + changed + " » a changé depuis sa lecture"));
        // A missing file has its own message, distinct from a changed one. The next pass writes
        // the file again in AddImagePages.
        std::filesystem::remove(dir / "1");
        EXPECT_TRUE(FailsWith<EStreamError>([&] { Saved(fromFiles); },
                                            "Impossible d'ouvrir le fichier « " + changed +
                                                " » : fichier introuvable"));
    }
    // With no data but in their files, the finished pages need no spill file of their own:
    // they are written out into memory.
    TPdfDoc largeInMemory, largeFromFiles;
    // The empty folder keeps the data in memory, and the last argument leaves out the small
    // images.
    AddImagePages(largeInMemory, "", {}, true);
    const int openBefore = OpenSpillFiles();
    AddImagePages(largeFromFiles, (dir / "out.pdf").string(), dir, true);
    EXPECT_EQ(OpenSpillFiles(), openBefore);
    // Zero here, and not merely a small number as in the loop: without the small images, no stream
    // holds data in memory that would call for a spill file.
    EXPECT_EQ(largeFromFiles.SpilledBytes(), 0);
    EXPECT_TRUE(largeFromFiles.ObjectMgr()->Entry(4)->IsWrittenOut());
    EXPECT_TRUE(Saved(largeFromFiles) == Saved(largeInMemory));
    std::filesystem::remove_all(dir);
}

TEST_F(PdfDocTest, ScratchDocumentHasAPageAndASilentCanvas) {
    TPdfDoc doc;
    doc.StartScratchDocument();
    TPdfCanvas* canvas = doc.GetCanvas();
    // A scratch document comes with its page already added, so there is no AddPage call here.
    EXPECT_TRUE(canvas->Silent());
    EXPECT_EQ(canvas->GetPage()->ObjectNumber(), 4);
    // The default font was selected before the canvas went silent.
    EXPECT_EQ(DataBytes(*canvas->Contents()), "/F0 10 Tf\n");
}

TEST(PdfXref, AddObjectAdoptsOnlyDirectObjects) {
    TPdfXref xref;
    // Allocated with new because the table takes ownership of what it registers.
    auto* first = new TPdfNull();
    xref.AddObject(first);
    // Numbering starts at 1, as entry 0 is the free entry.
    EXPECT_EQ(first->ObjectNumber(), 1);
    EXPECT_EQ(xref.Entry(1)->EntryType(), "n");
    // The offset stays -1 until the object has been written.
    EXPECT_EQ(xref.Entry(1)->ByteOffset(), -1);
    // Registering made the object indirect, so a second call is refused and the count below stays
    // at two, entry 0 included.
    EXPECT_TRUE(FailsWith<EPdfInvalidOperation>([&] { xref.AddObject(first); },
                                                "AddObject --wrong object type."));
    EXPECT_EQ(xref.EntryCount(), 2);
    TMemoryStream out;
    xref.WriteTable(out);
    // The unset offset of -1 comes out as ten zeros, which keeps the entry at its fixed length.
    EXPECT_EQ(out.Text(), "xref\r\n0 2\r\n0000000000 65535 f\r\n0000000000 00000 n\r\n");
}

TEST(PdfXref, CounterPassesBytesOnAndCountsThem) {
    TMemoryStream target;
    TPdfByteCounter counter(target);
    counter.Write(std::string("%PDF-1.2 \r\n"));
    counter.Write(std::string(""));
    // Nine characters and the line end make 11, the offset at which the first object of a saved
    // document starts. The empty write adds nothing.
    EXPECT_EQ(counter.Count(), 11);
    EXPECT_EQ(counter.Position(), 11);
    EXPECT_EQ(target.Text(), "%PDF-1.2 \r\n");
    // Moving back would separate the count from the bytes already passed on, and object offsets
    // are taken from that count.
    EXPECT_THROW(counter.SetPosition(0), EStreamError);
}

} // namespace
