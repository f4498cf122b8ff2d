#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Usage: tools/gen_pdf_font_widths.py [AFM_DIR] > src/pdf/PdfFontWidths.cpp   (AFM_DIR defaults to Debian's fonts-urw-base35)
"""Emits the width tables of the twelve standard Type 1 fonts for codes 32..255 of WinAnsiEncoding.

The URW base-35 fonts are metric-compatible with the Adobe core fonts, so their AFM advance widths
are the widths PDF readers use for Courier, Helvetica and Times. The generated file is committed:
a build never needs the font package. The script checks its own output against known widths of
the core fonts and stops with an error instead of writing a wrong table.
"""

import os
import sys

DEFAULT_AFM_DIR = "/usr/share/fonts/type1/urw-base35"

FIRST_CHAR = 32
LAST_CHAR = 255

# Glyph names that WinAnsiEncoding assigns to codes 32..255; None marks the unassigned codes.
# 160 (no-break space) and 173 (soft hyphen) are named but get width 0 in the proportional fonts.
WIN_ANSI = {
    32: "space", 33: "exclam", 34: "quotedbl", 35: "numbersign", 36: "dollar", 37: "percent",
    38: "ampersand", 39: "quotesingle", 40: "parenleft", 41: "parenright", 42: "asterisk",
    43: "plus", 44: "comma", 45: "hyphen", 46: "period", 47: "slash",
    48: "zero", 49: "one", 50: "two", 51: "three", 52: "four", 53: "five", 54: "six",
    55: "seven", 56: "eight", 57: "nine", 58: "colon", 59: "semicolon", 60: "less",
    61: "equal", 62: "greater", 63: "question", 64: "at",
    91: "bracketleft", 92: "backslash", 93: "bracketright", 94: "asciicircum",
    95: "underscore", 96: "grave",
    123: "braceleft", 124: "bar", 125: "braceright", 126: "asciitilde", 127: None,
    128: "Euro", 129: None, 130: "quotesinglbase", 131: "florin", 132: "quotedblbase",
    133: "ellipsis", 134: "dagger", 135: "daggerdbl", 136: "circumflex", 137: "perthousand",
    138: "Scaron", 139: "guilsinglleft", 140: "OE", 141: None, 142: "Zcaron", 143: None,
    144: None, 145: "quoteleft", 146: "quoteright", 147: "quotedblleft",
    148: "quotedblright", 149: "bullet", 150: "endash", 151: "emdash", 152: "tilde",
    153: "trademark", 154: "scaron", 155: "guilsinglright", 156: "oe", 157: None,
    158: "zcaron", 159: "Ydieresis",
    160: "space", 161: "exclamdown", 162: "cent", 163: "sterling", 164: "currency",
    165: "yen", 166: "brokenbar", 167: "section", 168: "dieresis", 169: "copyright",
    170: "ordfeminine", 171: "guillemotleft", 172: "logicalnot", 173: "hyphen",
    174: "registered", 175: "macron", 176: "degree", 177: "plusminus", 178: "twosuperior",
    179: "threesuperior", 180: "acute", 181: "mu", 182: "paragraph", 183: "periodcentered",
    184: "cedilla", 185: "onesuperior", 186: "ordmasculine", 187: "guillemotright",
    188: "onequarter", 189: "onehalf", 190: "threequarters", 191: "questiondown",
    192: "Agrave", 193: "Aacute", 194: "Acircumflex", 195: "Atilde", 196: "Adieresis",
    197: "Aring", 198: "AE", 199: "Ccedilla", 200: "Egrave", 201: "Eacute",
    202: "Ecircumflex", 203: "Edieresis", 204: "Igrave", 205: "Iacute", 206: "Icircumflex",
    207: "Idieresis", 208: "Eth", 209: "Ntilde", 210: "Ograve", 211: "Oacute",
    212: "Ocircumflex", 213: "Otilde", 214: "Odieresis", 215: "multiply", 216: "Oslash",
    217: "Ugrave", 218: "Uacute", 219: "Ucircumflex", 220: "Udieresis", 221: "Yacute",
    222: "Thorn", 223: "germandbls",
    224: "agrave", 225: "aacute", 226: "acircumflex", 227: "atilde", 228: "adieresis",
    229: "aring", 230: "ae", 231: "ccedilla", 232: "egrave", 233: "eacute",
    234: "ecircumflex", 235: "edieresis", 236: "igrave", 237: "iacute", 238: "icircumflex",
    239: "idieresis", 240: "eth", 241: "ntilde", 242: "ograve", 243: "oacute",
    244: "ocircumflex", 245: "otilde", 246: "odieresis", 247: "divide", 248: "oslash",
    249: "ugrave", 250: "uacute", 251: "ucircumflex", 252: "udieresis", 253: "yacute",
    254: "thorn", 255: "ydieresis",
}
for c in range(ord("A"), ord("Z") + 1):
    WIN_ANSI[c] = chr(c)
for c in range(ord("a"), ord("z") + 1):
    WIN_ANSI[c] = chr(c)
assert sorted(WIN_ANSI) == list(range(FIRST_CHAR, LAST_CHAR + 1))

# Codes whose width is 0 in the Helvetica and Times families: unassigned, no-break space, soft hyphen.
ZERO_WIDTH_CODES = (127, 129, 141, 143, 144, 157, 160, 173)

# C++ table name -> AFM file of the face whose widths it holds.
TABLES = [
    ("kCourierWidths", "NimbusMonoPS-Regular"),
    ("kHelveticaWidths", "NimbusSans-Regular"),
    ("kHelveticaBoldWidths", "NimbusSans-Bold"),
    ("kTimesRomanWidths", "NimbusRoman-Regular"),
    ("kTimesBoldWidths", "NimbusRoman-Bold"),
    ("kTimesItalicWidths", "NimbusRoman-Italic"),
    ("kTimesBoldItalicWidths", "NimbusRoman-BoldItalic"),
]
# Faces that share a table: the slanted sans and the other Courier faces must match it exactly.
SAME_AS = [
    ("NimbusSans-Italic", "kHelveticaWidths"),
    ("NimbusSans-BoldItalic", "kHelveticaBoldWidths"),
    ("NimbusMonoPS-Bold", "kCourierWidths"),
    ("NimbusMonoPS-Italic", "kCourierWidths"),
    ("NimbusMonoPS-BoldItalic", "kCourierWidths"),
]

# Known widths of the core fonts, codes 32..47, and single codes elsewhere.
CHECK_ROWS = {
    "kHelveticaWidths": "278 278 355 556 556 889 667 191 333 333 389 584 278 333 278 278",
    "kHelveticaBoldWidths": "278 333 474 556 556 889 722 238 333 333 389 584 278 333 278 278",
    "kTimesRomanWidths": "250 333 408 500 500 833 778 180 333 333 500 564 250 333 250 278",
    "kTimesBoldWidths": "250 333 555 500 500 1000 833 278 333 333 500 570 250 333 250 278",
    "kTimesItalicWidths": "250 333 420 500 500 833 778 214 333 333 500 675 250 333 250 278",
    "kTimesBoldItalicWidths": "250 389 555 500 500 833 778 278 333 333 500 570 250 333 250 278",
}
CHECK_CODES = [
    ("kHelveticaWidths", 64, 1015), ("kTimesRomanWidths", 64, 921),
    ("kHelveticaWidths", 87, 944), ("kTimesRomanWidths", 87, 944), ("kTimesBoldWidths", 87, 1000),
    ("kHelveticaWidths", 128, 556), ("kTimesRomanWidths", 128, 500),
    ("kHelveticaWidths", 233, 556), ("kTimesRomanWidths", 233, 444),
    ("kHelveticaWidths", 65, 667), ("kTimesRomanWidths", 65, 722),
]


def read_afm(path):
    """Advance width by glyph name, from the CharMetrics section of an AFM file."""
    widths = {}
    in_metrics = False
    with open(path, encoding="latin-1") as afm:
        for line in afm:
            line = line.strip()
            if line.startswith("StartCharMetrics"):
                in_metrics = True
            elif line.startswith("EndCharMetrics"):
                break
            elif in_metrics and line:
                fields = {}
                for part in line.split(";"):
                    words = part.split()
                    if len(words) >= 2:
                        fields[words[0]] = words[1]
                if "N" in fields and "WX" in fields:
                    widths.setdefault(fields["N"], int(float(fields["WX"])))
    if not widths:
        sys.exit(f"{path}: no character metrics")
    return widths


def table_for(afm_dir, face, monospaced):
    path = os.path.join(afm_dir, face + ".afm")
    glyphs = read_afm(path)
    row = []
    for code in range(FIRST_CHAR, LAST_CHAR + 1):
        name = WIN_ANSI[code]
        if monospaced:
            # Courier is 600 for every code, the unassigned ones included.
            if name is not None and glyphs.get(name, 600) != 600:
                sys.exit(f"{face}: {name} is not 600 wide")
            row.append(600)
        elif code in ZERO_WIDTH_CODES:
            row.append(0)
        elif name not in glyphs:
            sys.exit(f"{path}: no glyph {name} for code {code}")
        else:
            row.append(glyphs[name])
    return row


def main():
    afm_dir = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_AFM_DIR
    tables = {}
    for name, face in TABLES:
        tables[name] = table_for(afm_dir, face, face.startswith("NimbusMonoPS"))
    for face, name in SAME_AS:
        if table_for(afm_dir, face, face.startswith("NimbusMonoPS")) != tables[name]:
            sys.exit(f"{face}: widths differ from {name}")

    for name, row in CHECK_ROWS.items():
        expected = [int(w) for w in row.split()]
        if tables[name][0:16] != expected:
            sys.exit(f"{name}: codes 32..47 are {tables[name][0:16]}, expected {expected}")
    for name, code, width in CHECK_CODES:
        if tables[name][code - FIRST_CHAR] != width:
            sys.exit(f"{name}: code {code} is {tables[name][code - FIRST_CHAR]}, expected {width}")

    out = sys.stdout
    out.write("// SPDX-License-Identifier: GPL-2.0-or-later\n")
    out.write("// Generated by tools/gen_pdf_font_widths.py from the URW base-35 AFM files; do not edit.\n")
    out.write("#include \"pdf/PdfFontWidths.h\"\n\n")
    out.write("// clang-format off\n")
    for name, _face in TABLES:
        out.write(f"const TPdfWidthTable {name} = {{\n")
        row = tables[name]
        for start in range(0, len(row), 16):
            code = FIRST_CHAR + start
            values = ", ".join(f"{w:4d}" for w in row[start:start + 16])
            out.write(f"    {values},  // {code}..{code + 15}\n")
        out.write("};\n\n")
    out.write("// clang-format on\n")


if __name__ == "__main__":
    main()
