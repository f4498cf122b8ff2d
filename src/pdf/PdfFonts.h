// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The twelve standard Type 1 fonts (Courier, Helvetica and Times, each plain,
// bold, italic and bold italic). Readers carry them, so nothing is embedded:
// each font is only a dictionary, written as
//
//     <<\r\n
//     /Type /Font\r\n
//     /Subtype /Type1\r\n
//     /Encoding /WinAnsiEncoding\r\n
//     /FirstChar 32\r\n
//     /LastChar 255\r\n
//     /BaseFont /Helvetica\r\n
//     /Name /F0\r\n                    (added by TPdfDoc::CreateFont)
//     >>
//
// plus a hidden "Widths" array of the 224 advance widths of codes 32..255,
// kept for measuring text and never written.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pdf/PdfFont.h"
#include "pdf/PdfFontWidths.h"

class TPdfType1Font : public TPdfFont {
public:
    using TPdfFont::TPdfFont;

    // Keeps the dictionary and fills the 256 widths from its FirstChar and
    // Widths entries; codes it does not cover get its MissingWidth, or 0.
    void SetData(TPdfDictionary* data) override;
    // The width of the byte at the 1-based index, in thousandths of the font
    // size; 0 for an index outside the text.
    int CharWidth(const std::string& text, int index) override;

    std::uint8_t FirstChar() const { return FFirstChar; }
    std::uint8_t LastChar() const { return FLastChar; }
    std::uint16_t Width(std::uint8_t code) const { return FWidths[code]; }

protected:
    // What every standard font's constructor does: makes and registers the
    // font dictionary with the base font and widths, then SetData.
    void BuildStandardFont(TPdfObjectMgr* registry, std::string_view baseFont,
                           const TPdfWidthTable& widths);

private:
    std::uint8_t FFirstChar = 0;
    std::uint8_t FLastChar = 0;
    std::array<std::uint16_t, 256> FWidths{};
};

// NOLINTBEGIN(bugprone-macro-parentheses): the argument is the name of the class
#define LUMIVEL_STANDARD_FONT(ClassName)                                                           \
    class ClassName : public TPdfType1Font {                                                       \
    public:                                                                                        \
        ClassName(TPdfObjectMgr* registry, const std::string& name);                               \
    }
// NOLINTEND(bugprone-macro-parentheses)

LUMIVEL_STANDARD_FONT(TPdfFixedWidth);           // Courier
LUMIVEL_STANDARD_FONT(TPdfFixedWidthBold);       // Courier-Bold
LUMIVEL_STANDARD_FONT(TPdfFixedWidthItalic);     // Courier-Oblique
LUMIVEL_STANDARD_FONT(TPdfFixedWidthBoldItalic); // Courier-BoldOblique
LUMIVEL_STANDARD_FONT(TPdfArial);                // Helvetica
LUMIVEL_STANDARD_FONT(TPdfArialBold);            // Helvetica-Bold
LUMIVEL_STANDARD_FONT(TPdfArialItalic);          // Helvetica-Oblique
LUMIVEL_STANDARD_FONT(TPdfArialBoldItalic);      // Helvetica-BoldOblique
LUMIVEL_STANDARD_FONT(TPdfTimesRoman);           // Times-Roman
LUMIVEL_STANDARD_FONT(TPdfTimesBold);            // Times-Bold
LUMIVEL_STANDARD_FONT(TPdfTimesItalic);          // Times-Italic
LUMIVEL_STANDARD_FONT(TPdfTimesBoldItalic);      // Times-BoldItalic

#undef LUMIVEL_STANDARD_FONT

struct TPdfStandardFont {
    std::string_view Alias;
    TPdfFontClass Kind;
};

// The aliases in the order they are registered at program start.
std::span<const TPdfStandardFont> StandardFonts();

// Registers the twelve fonts under their aliases, in the order above. Program
// start calls it before any document exists; calling it again changes nothing.
void RegisterStandardFonts();
