// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where a printed picture landed: the box of non-white pixels on a PDF page rendered by
// pdftoppm, in millimetres from the sheet's top-left corner.

#include <filesystem>
#include <string>

#include <QImage>
#include <QRectF>

#include "graphics/Picture.h"

// The page rendered at dpi, or a null image when pdftoppm fails.
QImage RenderPdfPage(const std::filesystem::path& pdf, int dpi);
// The bounding box of the pixels that are not near white, in millimetres; empty when all are.
QRectF InkBoxMillimetres(const QImage& page, int dpi);
// pdfinfo's value for key ("Pages", "Page size", "Title"), trimmed; empty when missing.
std::string PdfInfoValue(const std::filesystem::path& pdf, const std::string& key);

// A picture of one dark colour, as a 24-bit bitmap.
TPicture SolidPicture(int width, int height);

// The item's area on the sheet: 20.37 mm from the left, 20.90 mm from the top,
// 169.33 x 254.0 mm.
inline const QRectF kItemAreaMm(77 * 25.4 / 96, 79 * 25.4 / 96, 640 * 25.4 / 96, 960 * 25.4 / 96);
// The area a picture of pw x ph pixels fills when fitted into the item's area.
QRectF FittedInItemAreaMm(int pw, int ph);
