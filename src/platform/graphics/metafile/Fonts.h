// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include "graphics/metafile/Objects.h"

// The Qt font for a metafile's logical font. Windows face names get the metric-compatible
// families Debian ships (Liberation Sans, Serif and Mono), so that text keeps the width its
// author measured; a font without a face takes the family its pitch and family byte names.
namespace metafile {

// The family a face name (or, without one, the pitch and family byte) is drawn with.
QString FontFamily(const QString& face, int pitchAndFamily);
// The font at a pixel size (at least 1).
QFont MetafileFont(const TMfFont& font, int pixelSize);
// A face's average character width, as a font's requested width counts it: the advances
// of the lower-case letters and the space, weighted by how often they occur in English
// text. The metric-compatible families give their originals' averages this way.
double AverageCharWidth(const QFontMetricsF& metrics);

} // namespace metafile
