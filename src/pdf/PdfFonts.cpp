// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfFonts.h"

#include <array>

namespace {

// These entries are the same in all twelve font dictionaries; BuildStandardFont adds what differs,
// the BaseFont name and the widths.
constexpr std::array<TPDF_STR_TBL, 3> kType1FontNames = {{
    {"Type", "Font"},
    {"Subtype", "Type1"},
    {"Encoding", "WinAnsiEncoding"},
}};

// FirstChar is also the offset SetData adds to each index of the Widths array, so it must be the
// code that the first item of the width tables belongs to.
constexpr std::array<TPDF_INT_TBL, 2> kType1FontRange = {{
    {"FirstChar", kStandardFirstChar},
    {"LastChar", kStandardLastChar},
}};

// The alias is the name used for lookup, not the name written to the file: "Arial" makes a
// TPdfArial, whose constructor below writes /BaseFont /Helvetica.
const std::array<TPdfStandardFont, 12> kStandardFonts = {{
    {"FixedWidth", &ConstructFont<TPdfFixedWidth>},
    {"FixedWidth-Bold", &ConstructFont<TPdfFixedWidthBold>},
    {"FixedWidth-BoldItalic", &ConstructFont<TPdfFixedWidthBoldItalic>},
    {"FixedWidth-Italic", &ConstructFont<TPdfFixedWidthItalic>},
    {"Arial", &ConstructFont<TPdfArial>},
    {"Arial-Bold", &ConstructFont<TPdfArialBold>},
    {"Arial-BoldItalic", &ConstructFont<TPdfArialBoldItalic>},
    {"Arial-Italic", &ConstructFont<TPdfArialItalic>},
    {"Times-Roman", &ConstructFont<TPdfTimesRoman>},
    {"Times-Bold", &ConstructFont<TPdfTimesBold>},
    {"Times-Italic", &ConstructFont<TPdfTimesItalic>},
    {"Times-BoldItalic", &ConstructFont<TPdfTimesBoldItalic>},
}};

} // namespace

// Runs in the body of each concrete constructor. By then the member initializers have already
// zeroed FWidths and the code range, so what SetData fills in here is kept.
void TPdfType1Font::BuildStandardFont(TPdfObjectMgr* registry, std::string_view baseFont,
                                      const TPdfWidthTable& widths) {
    auto* dict = new TPdfDictionary(registry);
    registry->AddObject(dict);
    AddNameEntries(dict, kType1FontNames);
    AddNumberEntries(dict, kType1FontRange);
    dict->SetEntry("BaseFont", std::make_unique<TPdfName>(std::string(baseFont)));
    auto array = std::make_unique<TPdfArray>(registry);
    for (std::uint16_t width : widths)
        array->Append(std::make_unique<TPdfNumber>(width));
    // The array has to be stored under exactly this key, because SetData finds it again with
    // LookupArray("Widths").
    dict->SetHiddenEntry("Widths", std::move(array));
    // This comes last because SetData copies the range and widths out of the dictionary; an entry
    // added afterwards would not reach FWidths.
    SetData(dict);
}

// Resets the whole table and both codes before reading anything, so a second call with another
// dictionary keeps nothing of the first. Null data leaves all widths and both codes at 0.
void TPdfType1Font::SetData(TPdfDictionary* data) {
    TPdfFont::SetData(data);
    std::uint16_t missing = 0;
    if (data)
        if (TPdfNumber* missingWidth = data->LookupNumber("MissingWidth"))
            missing = static_cast<std::uint16_t>(missingWidth->Value());
    // The fallback goes in first and the Widths items then overwrite it, so codes below FirstChar
    // or past the end of the array keep MissingWidth.
    FWidths.fill(missing);
    FFirstChar = FLastChar = 0;
    if (!data) return;
    // Only the low byte is kept, so the code always fits the table: 32 stays 32, while 256 would
    // become 0.
    if (TPdfNumber* first = data->LookupNumber("FirstChar"))
        FFirstChar = static_cast<std::uint8_t>(first->Value() & 0xFF);
    if (TPdfNumber* last = data->LookupNumber("LastChar"))
        FLastChar = static_cast<std::uint8_t>(last->Value() & 0xFF);
    // Item i belongs to code FirstChar + i: with FirstChar 32, item 0 is the space and item 33 is
    // code 65, "A". An item that is not a number leaves the fallback width in place but still uses
    // up its code.
    TPdfArray* widths = data->LookupArray("Widths");
    if (!widths) return;
    // A Widths array longer than the codes above FirstChar stops at code 255
    // instead of running past the table.
    for (int i = 0; i < widths->ItemCount() && FFirstChar + i < 256; ++i)
        if (auto* width = dynamic_cast<TPdfNumber*>(widths->ItemAt(i)))
            FWidths[static_cast<std::size_t>(FFirstChar) + static_cast<std::size_t>(i)] =
                static_cast<std::uint16_t>(width->Value());
}

int TPdfType1Font::CharWidth(const std::string& text, int index) {
    if (index < 1 || static_cast<std::size_t>(index) > text.size()) return 0;
    // The cast to unsigned char matters where char is signed: byte 0xE9 must index entry 233, not
    // a negative one. For the text "AB", index 2 reads text[1] and gives the width of code 66.
    return FWidths[static_cast<unsigned char>(text[static_cast<std::size_t>(index - 1)])];
}

// Defines the constructor that the matching macro in the header declares. The base class stores
// the alias first, then the dictionary is built from the reader's font name and the width table.
#define LUMIVEL_STANDARD_FONT_CTOR(ClassName, BaseFont, Widths)                                    \
    ClassName::ClassName(TPdfObjectMgr* registry, const std::string& name)                         \
        : TPdfType1Font(registry, name) {                                                          \
        BuildStandardFont(registry, BaseFont, Widths);                                             \
    }

// The four fixed-width fonts share one width table, and each Helvetica oblique shares the table of
// its upright font. The four Times fonts have a table each.
LUMIVEL_STANDARD_FONT_CTOR(TPdfFixedWidth, "Courier", kCourierWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfFixedWidthBold, "Courier-Bold", kCourierWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfFixedWidthItalic, "Courier-Oblique", kCourierWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfFixedWidthBoldItalic, "Courier-BoldOblique", kCourierWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfArial, "Helvetica", kHelveticaWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfArialBold, "Helvetica-Bold", kHelveticaBoldWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfArialItalic, "Helvetica-Oblique", kHelveticaWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfArialBoldItalic, "Helvetica-BoldOblique", kHelveticaBoldWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfTimesRoman, "Times-Roman", kTimesRomanWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfTimesBold, "Times-Bold", kTimesBoldWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfTimesItalic, "Times-Italic", kTimesItalicWidths)
LUMIVEL_STANDARD_FONT_CTOR(TPdfTimesBoldItalic, "Times-BoldItalic", kTimesBoldItalicWidths)

#undef LUMIVEL_STANDARD_FONT_CTOR

std::span<const TPdfStandardFont> StandardFonts() {
    // The array has static storage, so the returned span stays valid after the call.
    return kStandardFonts;
}

void RegisterStandardFonts() {
    // RegisterFontClass replaces a name already there, so a second call leaves
    // the same twelve kinds.
    for (const auto& font : kStandardFonts)
        RegisterFontClass(std::string(font.Alias), font.Kind);
}
