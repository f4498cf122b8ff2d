// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Fonts.h"

namespace {

// Builds fonts sized in pixels, so their height doesn't follow the screen's DPI; Qt tries the
// families in list order.
QFont PixelFont(const QStringList& families, int pixelHeight, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace

QFont ArialFont(int pixelHeight, bool bold) {
    return PixelFont(QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arial")},
                     pixelHeight, bold);
}

QFont MsSansSerifFont(int pixelHeight) {
    QFont font =
        PixelFont(QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
                  pixelHeight, false);
    // Guides Qt's font matching towards a sans serif when neither family is found.
    font.setStyleHint(QFont::SansSerif);
    return font;
}
