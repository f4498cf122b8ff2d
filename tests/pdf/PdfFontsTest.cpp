// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "StandardFontsFixture.h"
#include "pdf/PdfFontWidths.h"
#include "pdf/PdfFonts.h"

namespace {

// Checks the standard PDF fonts: the dictionary written for each alias, the class behind it, the
// character widths, and the reading of a hand-made font dictionary. Fixture tests ask a started
// document for a font by alias, then compare its written text or the widths it reports with
// literal values. Width tests mostly go through a helper that turns a range of codes into one line
// of numbers, so a mismatch shows the whole row. The registry test works without a document, and
// the last two tests build a dictionary in their own cross-reference table and pass it to SetData.
class StandardFontTest : public StandardFontsFixture {
protected:
    // The base SetUp runs first, and the document is started here so that test bodies can ask for
    // fonts or add pages straight away.
    void SetUp() override {
        StandardFontsFixture::SetUp();
        FDoc.StartDocument();
    }
    // Yields null when the document's font is not a TPdfType1Font. Callers use the result
    // unchecked, so pass only aliases known to give such a font.
    TPdfType1Font* Font(const std::string& alias) {
        return dynamic_cast<TPdfType1Font*>(FDoc.GetFont(alias));
    }
    // Widths of codes first..last, through CharWidth, as one line of numbers.
    std::string Row(const std::string& alias, int first, int last) {
        TPdfType1Font* font = Font(alias);
        std::ostringstream row;
        // The counter is an int so that it can reach 256 and end a row whose last code is 255; a
        // one-byte counter would wrap instead.
        for (int code = first; code <= last; ++code) {
            if (code > first) row << ' ';
            row << font->CharWidth(std::string(1, static_cast<char>(code)), 1);
        }
        return row.str();
    }

    TPdfDoc FDoc;
};

TEST_F(StandardFontTest, DefaultFontOfAPageIsHelveticaNamedF0WithoutWrittenWidths) {
    FDoc.AddPage();
    TPdfFont* font = FDoc.GetFont("Arial");
    ASSERT_NE(nullptr, dynamic_cast<TPdfArial*>(font));
    // The number depends on how many objects StartDocument and AddPage create before the font, so
    // a new object there shifts it.
    EXPECT_EQ(6, font->Data()->ObjectNumber());
    EXPECT_EQ("<<\r\n"
              "/Type /Font\r\n"
              "/Subtype /Type1\r\n"
              "/Encoding /WinAnsiEncoding\r\n"
              "/FirstChar 32\r\n"
              "/LastChar 255\r\n"
              "/BaseFont /Helvetica\r\n"
              "/Name /F0\r\n"
              ">>",
              WrittenValue(*font->Data()));
    // The widths stay in memory for measuring.
    TPdfArray* widths = font->Data()->LookupArray("Widths");
    ASSERT_NE(nullptr, widths);
    // One width for each code from FirstChar to LastChar: 255 - 32 + 1 = 224.
    EXPECT_EQ(224, widths->ItemCount());
    // The test itself writes nothing to the page, so this font selection at size 10 comes from
    // adding the page.
    EXPECT_EQ("/F0 10 Tf\n", FDoc.GetCanvas()->Contents()->StreamData()->Text());
}

TEST_F(StandardFontTest, EachAliasMakesItsClassWithItsBaseFont) {
    struct Case {
        const char* alias;
        const std::type_info& kind;
        const char* baseFont;
    };
    const Case cases[] = {
        {"FixedWidth", typeid(TPdfFixedWidth), "Courier"},
        {"FixedWidth-Bold", typeid(TPdfFixedWidthBold), "Courier-Bold"},
        {"FixedWidth-Italic", typeid(TPdfFixedWidthItalic), "Courier-Oblique"},
        {"FixedWidth-BoldItalic", typeid(TPdfFixedWidthBoldItalic), "Courier-BoldOblique"},
        {"Arial", typeid(TPdfArial), "Helvetica"},
        {"Arial-Bold", typeid(TPdfArialBold), "Helvetica-Bold"},
        {"Arial-Italic", typeid(TPdfArialItalic), "Helvetica-Oblique"},
        {"Arial-BoldItalic", typeid(TPdfArialBoldItalic), "Helvetica-BoldOblique"},
        {"Times-Roman", typeid(TPdfTimesRoman), "Times-Roman"},
        {"Times-Bold", typeid(TPdfTimesBold), "Times-Bold"},
        {"Times-Italic", typeid(TPdfTimesItalic), "Times-Italic"},
        {"Times-BoldItalic", typeid(TPdfTimesBoldItalic), "Times-BoldItalic"},
    };
    // No page is added in this test, so no default font takes F0 beforehand. Names follow the
    // order of the requests: FixedWidth gets F0 and the twelfth alias F11. Reordering the cases is
    // harmless, but asking for another font before the loop is not.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias);
        TPdfFont* font = FDoc.GetFont(c.alias);
        // typeid compares the exact dynamic class, whereas a dynamic_cast would also accept a
        // class derived from the expected one.
        EXPECT_EQ(c.kind, typeid(*font));
        EXPECT_EQ(c.alias, font->Name());
        EXPECT_EQ(
            std::string("<<\r\n/Type /Font\r\n/Subtype /Type1\r\n/Encoding /WinAnsiEncoding\r\n"
                        "/FirstChar 32\r\n/LastChar 255\r\n/BaseFont /") +
                c.baseFont + "\r\n/Name /F" + std::to_string(n++) + "\r\n>>",
            WrittenValue(*font->Data()));
    }
}

TEST(StandardFontRegistry, RegistersTheTwelveAliasesInStartOrderAndAgainHarmlessly) {
    // The order is not uniform: BoldItalic comes before Italic for FixedWidth and Arial, but after
    // it for Times.
    const std::vector<std::string> order = {
        "FixedWidth",  "FixedWidth-Bold", "FixedWidth-BoldItalic", "FixedWidth-Italic",
        "Arial",       "Arial-Bold",      "Arial-BoldItalic",      "Arial-Italic",
        "Times-Roman", "Times-Bold",      "Times-Italic",          "Times-BoldItalic"};
    std::vector<std::string> listed;
    for (const auto& font : StandardFonts())
        listed.emplace_back(font.Alias);
    EXPECT_EQ(order, listed);

    // Emptying the registry of these aliases first means that the lookups below can succeed only
    // if RegisterStandardFonts puts them back.
    for (const auto& alias : order)
        UnregisterFontClass(alias);
    RegisterStandardFonts();
    // The second call meets aliases that are already present and must leave each one mapped to its
    // class.
    RegisterStandardFonts();
    for (const auto& font : StandardFonts()) {
        EXPECT_EQ(font.Kind, FindFontClass(std::string(font.Alias))) << font.Alias;
    }
    // Courier is a BaseFont value, not an alias, so it must not be found.
    EXPECT_EQ(nullptr, FindFontClass("Courier"));
}

TEST_F(StandardFontTest, CharWidthOfEdgeCharacters) {
    struct Case {
        const char* alias;
        std::string text;
        // Counts from 1, so index 2 of "xA" measures the A and gives 667, while index 0 lies
        // before the text.
        int index;
        int width;
    };
    const Case cases[] = {
        {"Arial", "A", 1, 667},
        {"Times-Roman", "A", 1, 722},
        {"FixedWidth", "A", 1, 600},
        {"Arial", "\xA0", 1, 0},
        {"FixedWidth", "\xA0", 1, 600},
        {"Arial", "xA", 2, 667},
        {"Arial", "\xE9", 1, 556},
        // Outside the text there is no character to measure.
        {"Arial", "A", 0, 0},
        {"Arial", "A", 2, 0},
        {"FixedWidth", "", 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.width, Font(c.alias)->CharWidth(c.text, c.index)) << c.alias << " " << c.index;

    for (const auto& font : StandardFonts()) {
        TPdfType1Font* f = Font(std::string(font.Alias));
        // These codes lie below FirstChar 32 and have no width of their own, so even the
        // fixed-width faces give 0 rather than 600.
        for (int code = 0; code < 32; ++code)
            EXPECT_EQ(0, f->CharWidth(std::string(1, static_cast<char>(code)), 1))
                << font.Alias << code;
    }
}

TEST_F(StandardFontTest, TellingRowsOfTheSixProportionalFaces) {
    struct Case {
        const char* alias;
        // Entry 0 belongs to code 32, so the width of code c is at c - 32.
        const TPdfWidthTable& table;
        const char* row; // codes 32..47
    };
    const Case cases[] = {
        {"Arial", kHelveticaWidths,
         "278 278 355 556 556 889 667 191 333 333 389 584 278 333 278 278"},
        {"Arial-Bold", kHelveticaBoldWidths,
         "278 333 474 556 556 889 722 238 333 333 389 584 278 333 278 278"},
        {"Times-Roman", kTimesRomanWidths,
         "250 333 408 500 500 833 778 180 333 333 500 564 250 333 250 278"},
        {"Times-Bold", kTimesBoldWidths,
         "250 333 555 500 500 1000 833 278 333 333 500 570 250 333 250 278"},
        {"Times-Italic", kTimesItalicWidths,
         "250 333 420 500 500 833 778 214 333 333 500 675 250 333 250 278"},
        {"Times-BoldItalic", kTimesBoldItalicWidths,
         "250 389 555 500 500 833 778 278 333 333 500 570 250 333 250 278"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.row, Row(c.alias, 32, 47)) << c.alias;
        std::ostringstream compiled;
        // Reading the table directly as well as through CharWidth tells a wrong table entry from a
        // wrong lookup. For Arial, entry 1 and code 33 must both give 278.
        for (int i = 0; i < 16; ++i)
            compiled << (i ? " " : "") << c.table[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.row, compiled.str()) << c.alias;
    }
}

TEST_F(StandardFontTest, FurtherKnownWidths) {
    struct Case {
        const char* alias;
        // A WinAnsiEncoding code: 64 is the at sign, 87 is W, 128 the euro sign and 233 e with
        // acute accent.
        int code;
        int width;
    };
    const Case cases[] = {
        {"Arial", 64, 1015},       {"Times-Roman", 64, 921}, {"Arial", 87, 944},
        {"Times-Roman", 87, 944},  {"Times-Bold", 87, 1000}, {"Arial", 128, 556},
        {"Times-Roman", 128, 500}, {"Arial", 233, 556},      {"Times-Roman", 233, 444},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::to_string(c.width), Row(c.alias, c.code, c.code))
            << c.alias << " " << c.code;
}

TEST_F(StandardFontTest, UnassignedNoBreakSpaceAndSoftHyphenAreZeroOutsideCourier) {
    const int zeroCodes[] = {127, 129, 141, 143, 144, 157, 160, 173};
    for (const auto& font : StandardFonts()) {
        std::string alias(font.Alias);
        // A search limited to position 0 works as a starts-with test, so it matches the four
        // FixedWidth aliases.
        bool courier = alias.rfind("FixedWidth", 0) == 0;
        for (int code : zeroCodes)
            EXPECT_EQ(courier ? "600" : "0", Row(alias, code, code)) << alias << " " << code;
        if (courier) {
            // One 600 for code 32 plus 223 appended for codes 33 to 255 makes the full 224
            // entries.
            std::string all600 = "600";
            for (int code = 33; code <= 255; ++code)
                all600 += " 600";
            EXPECT_EQ(all600, Row(alias, 32, 255)) << alias;
        }
    }
}

TEST_F(StandardFontTest, ObliqueSansFacesShareTheUprightWidths) {
    EXPECT_EQ(Row("Arial", 0, 255), Row("Arial-Italic", 0, 255));
    EXPECT_EQ(Row("Arial-Bold", 0, 255), Row("Arial-BoldItalic", 0, 255));
    // Guards the two equalities above: they would also hold if every face reported the same
    // widths.
    EXPECT_NE(Row("Arial", 0, 255), Row("Arial-Bold", 0, 255));
}

TEST(Type1FontSetData, FillsFromFirstCharWithMissingWidthElsewhere) {
    // Declared before the font, so it is destroyed after it and the pointer given to the font
    // stays valid throughout.
    TPdfXref xref;
    TPdfType1Font font(&xref, "Probe");
    auto* dict = new TPdfDictionary(&xref);
    xref.AddObject(dict);
    dict->SetEntry("MissingWidth", std::make_unique<TPdfNumber>(250));
    dict->SetEntry("FirstChar", std::make_unique<TPdfNumber>(65));
    dict->SetEntry("LastChar", std::make_unique<TPdfNumber>(0x142)); // only the low byte counts
    dict->SetEntry("Widths", TPdfArray::CreateNumbers(&xref, {100, 200}));
    font.SetData(dict);
    EXPECT_EQ(dict, font.Data());
    // The two widths belong to codes 65 and 66, and 0x142 is cut to 0x42, which is 66. C is 67 and
    // the line feed is 10, so both fall outside the range and take MissingWidth, 250.
    EXPECT_EQ(65, font.FirstChar());
    EXPECT_EQ(0x42, font.LastChar());
    EXPECT_EQ(100, font.CharWidth("AB", 1));
    EXPECT_EQ(200, font.CharWidth("AB", 2));
    EXPECT_EQ(250, font.CharWidth("C", 1));
    EXPECT_EQ(250, font.CharWidth("\n", 1));
}

TEST(Type1FontSetData, WidthsPastCode255AreIgnored) {
    TPdfXref xref;
    TPdfType1Font font(&xref, "Probe");
    auto* dict = new TPdfDictionary(&xref);
    xref.AddObject(dict);
    dict->SetEntry("FirstChar", std::make_unique<TPdfNumber>(254));
    // Five widths from code 254 would run to 258. Only 1 and 2 fit, for 254 and 255. If codes
    // wrapped at a byte, 257 would become 1 and take the fourth width, 4; the last check expects 0
    // there, as no MissingWidth is set.
    dict->SetEntry("Widths", TPdfArray::CreateNumbers(&xref, {1, 2, 3, 4, 5}));
    font.SetData(dict);
    EXPECT_EQ(1, font.CharWidth("\xFE", 1));
    EXPECT_EQ(2, font.CharWidth("\xFF", 1));
    EXPECT_EQ(0, font.CharWidth("\x01", 1));
}

} // namespace
