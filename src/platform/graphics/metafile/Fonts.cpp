// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/metafile/Fonts.h"

#include <algorithm>

namespace metafile {
namespace {

constexpr const char* kSans = "Liberation Sans";
constexpr const char* kSerif = "Liberation Serif";
constexpr const char* kMono = "Liberation Mono";

// Faces of the recording system and the families that share their metrics.
struct TFaceFamily {
    const char* Face;
    const char* Family;
};
// Faces are compared with a trimmed, lower-case key, so a new entry must be written in lower case
// to be found.
constexpr TFaceFamily kFaces[] = {
    {"arial", kSans},
    {"helvetica", kSans},
    {"ms sans serif", kSans},
    {"microsoft sans serif", kSans},
    {"ms shell dlg", kSans},
    {"ms shell dlg 2", kSans},
    {"times new roman", kSerif},
    {"times", kSerif},
    {"ms serif", kSerif},
    {"courier new", kMono},
    {"courier", kMono},
};

// Occurrences per thousand characters of a to z, then of the space.
constexpr int kLetterWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                    56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};

} // namespace

// The weights add up to 1000, so a font whose 27 advances are all 10 gives 10.
double AverageCharWidth(const QFontMetricsF& metrics) {
    double sum = 0;
    for (int i = 0; i < 27; ++i) {
        const QChar c = i < 26 ? QChar(u'a' + i) : QChar(u' ');
        sum += kLetterWeights[i] * metrics.horizontalAdvance(c);
    }
    return sum / 1000;
}

QString FontFamily(const QString& face, int pitchAndFamily) {
    const QString key = face.trimmed().toLower();
    for (const TFaceFamily& f : kFaces)
        if (key == QLatin1String(f.Face)) return QString::fromLatin1(f.Family);
    // A face that is not in the table is returned as given. Only an empty or blank one goes on to
    // the family bits.
    if (!key.isEmpty()) return face;
    // The family is in the high four bits: 0x31 gives 3 and so the monospaced family, whatever the
    // pitch bits below say.
    switch ((pitchAndFamily >> 4) & 0x0F) {
    case 1:
        return QString::fromLatin1(kSerif); // roman
    case 3:
        return QString::fromLatin1(kMono); // modern
    default:
        return QString::fromLatin1(kSans);
    }
}

QFont MetafileFont(const TMfFont& f, int pixelSize) {
    QFont font;
    font.setFamily(FontFamily(f.Face, f.PitchAndFamily));
    // The hint guides Qt's choice when the requested family is not installed, so it is set even
    // when the face is known.
    switch ((f.PitchAndFamily >> 4) & 0x0F) {
    case 1:
        font.setStyleHint(QFont::Serif);
        break;
    case 2:
        font.setStyleHint(QFont::SansSerif);
        break;
    case 3:
        font.setStyleHint(QFont::TypeWriter);
        break;
    case 4:
        font.setStyleHint(QFont::Cursive);
        break;
    case 5:
        font.setStyleHint(QFont::Decorative);
        break;
    default:
        break;
    }
    // Qt refuses a pixel size of 0 or less. The height in the logical font is not read here; the
    // caller has already turned it into pixels.
    font.setPixelSize(std::max(1, pixelSize));
    // A weight of 0 or less means normal, 400. Others are held in 100 to 900, so 1000 becomes 900.
    const int weight = f.Weight > 0 ? std::clamp(f.Weight, 100, 900) : 400;
    font.setWeight(QFont::Weight(weight));
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    font.setKerning(false); // GDI places characters without kerning
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace metafile
