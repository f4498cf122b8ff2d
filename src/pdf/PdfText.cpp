// SPDX-License-Identifier: GPL-2.0-or-later
// Text and name syntax, and the date text of the information dictionary.
#include "pdf/PdfTypes.h"

#include "core/AnsiText.h"

#include <utility>

namespace {

// Turns 8-bit text into the forms a PDF file can carry: escaped literal strings, escaped names,
// hex strings and date text. The functions keep no state and each builds a new string. The hex
// forms, like the escapes in names, share one byte-to-digits helper that uses this table. Unicode
// text is first converted to UTF-8, then decoded and written as big-endian UTF-16.
const char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, unsigned char b) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

std::string ZeroFilled(int value, std::size_t width) {
    std::string text = IntegerText(value);
    // Pads but never cuts: 7 in width 2 gives "07", while a longer number stays whole.
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

} // namespace

std::string EscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Each character is looked at once, so an added backslash is not escaped again: "a(b" becomes
    // "a\(b".
    for (char c : text) {
        switch (c) {
        case '(':
            out += "\\(";
            break;
        case ')':
            out += "\\)";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            // A raw carriage return inside a literal string would be read back as a line feed; the
            // escape preserves it.
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string EscapeName(const std::string& text) {
    // The number sign is listed too because it starts an escape: "A B#" becomes "A#20B#23".
    static const std::string kDelimiters = "#%()/<>[]{}";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could compare as
        // negative.
        auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b > 0x7E || kDelimiters.find(c) != std::string::npos) {
            out += '#';
            AppendHexByte(out, b);
        } else {
            out += c;
        }
    }
    return out;
}

// The engine's 8-bit text is Windows-1252, a single-byte code page.
bool HasMultiByteChar(const std::string&) {
    return false;
}

std::string UnicodeTextHex(const std::string& text) {
    const std::string utf8 = AnsiToUtf8(text);
    std::string out;
    auto put = [&](unsigned unit) {
        AppendHexByte(out, static_cast<unsigned char>(unit >> 8));
        AppendHexByte(out, static_cast<unsigned char>(unit & 0xFF));
    };
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow. E2 82 AC has two: cp starts as 2, becomes
        // 0x82, then 0x20AC, and is written "20AC".
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        unsigned cp = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
        ++i;
        // The size check stops a sequence cut off at the end of the text from reading past it.
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        if (cp >= 0x10000) {
            // Values beyond 16 bits need a surrogate pair: 0x1F600 leaves 0xF600, whose upper part
            // gives D83D and whose low ten bits give DE00.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::string AnsiHex(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text)
        AppendHexByte(out, static_cast<unsigned char>(c));
    return out;
}

std::string UnicodeTextPrefix() {
    // The byte order mark comes first, then the language code between two escape characters:
    // "FEFF001B656E001B". Hex from UnicodeTextHex can follow directly.
    std::string text = "FEFF001B";
    text += AnsiHex("en");
    text += "001B";
    return text;
}

std::string DateText(TDateTime) {
    TDateTimeParts p = DecodeDateTime(Now());
    std::string text = "D:";
    // Fixed widths keep the fields separable without delimiters: four digits and five times two,
    // with no time zone after them.
    for (auto [value, width] : {std::pair{p.Year, 4},
                                {p.Month, 2},
                                {p.Day, 2},
                                {p.Hour, 2},
                                {p.Minute, 2},
                                {p.Second, 2}})
        text += ZeroFilled(value, static_cast<std::size_t>(width));
    return text;
}
