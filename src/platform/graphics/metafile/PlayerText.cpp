// SPDX-License-Identifier: GPL-2.0-or-later
// Text output of the metafile player: GDI fonts mapped onto Qt fonts, reference point and
// alignment, character spacing, background and escapement.
#include <algorithm>
#include <cmath>
#include <optional>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include "graphics/metafile/Fonts.h"
#include "graphics/metafile/Limits.h"
#include "graphics/metafile/Player.h"
#include "graphics/metafile/SymbolFont.h"

namespace metafile {
namespace {

// Qt's fonts need a QGuiApplication; without one, text is measured but not drawn.
bool FontsAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

double Length(QPointF v) { return std::hypot(v.x(), v.y()); }

} // namespace

void TPlayer::TextOut(const TTextRun& run) {
    if (FStopped) return;
    FChars += std::uint64_t(run.Text.size());
    if (FChars > kMaxTextChars) {
        FStopped = true;
        return;
    }
    const QTransform toDevice = LogicalToDevice();
    const QTransform toOut = toDevice * FDeviceToOutput;

    if ((run.Options & kEtoOpaque) && run.HasRect && !FState.InPath) {
        TMfBrush saved = FState.Brush;
        TMfPen savedPen = FState.Pen;
        int savedRop = FState.Rop2;
        FState.Brush = TMfBrush{TMfBrushKind::Solid, FState.BkColor, 0, {}};
        FState.Pen.Style = kPsNull;
        FState.Rop2 = kR2CopyPen;
        QPainterPath box;
        box.addRect(run.Rect.normalized());
        DrawDevicePath(toDevice.map(box), true, false);
        FState.Brush = saved;
        FState.Pen = savedPen;
        FState.Rop2 = savedRop;
    }
    if (run.Text.isEmpty() || (run.Options & kEtoGlyphIndex)) {
        // Glyph indexes name glyphs of the recording system's font, which we do not have.
        return;
    }

    // Symbol text is recoded to the characters its glyphs show and drawn with a text
    // face, which has them (and lets Qt find any it lacks in other fonts).
    const bool symbol = IsSymbolFace(FState.Font.Face);
    TMfFont f = FState.Font;
    if (symbol) {
        f.Face = QStringLiteral("Times New Roman"); // shown in its metric-compatible serif
        f.PitchAndFamily = 0x12;
    }
    const bool updateCp = (FState.TextAlign & kTaUpdateCp) != 0;
    const QPointF ref = updateCp ? FState.CurPos : run.Reference;
    QTransform lin(toOut.m11(), toOut.m12(), toOut.m21(), toOut.m22(), 0, 0);
    double det = lin.determinant();
    if (!std::isfinite(det) || det == 0) return;
    // Text stays upright on the device even when the mapping turns the y axis up.
    QTransform flip = det < 0 ? QTransform::fromScale(1, -1) : QTransform();
    QTransform upright = flip * lin;
    double upScale = Length(upright.map(QPointF(0, 1)));
    double logicalHeight = f.Height != 0 ? std::abs(double(f.Height)) : 16.0 / std::max(TransformScale(toDevice), 1e-9);
    double cellPixels = logicalHeight * upScale;
    if (!std::isfinite(cellPixels) || cellPixels < 0.3) return; // too small to show
    cellPixels = std::min(cellPixels, kMaxFontPixels);

    const bool fonts = FontsAvailable();
    QString text = symbol ? SymbolToUnicode(run.Text) : run.Text;
    // The em size in output pixels: a positive height is the cell height instead.
    double emPixels = cellPixels;
    QFont font;
    if (fonts) {
        if (f.Height > 0) {
            QFontMetricsF probe(MetafileFont(f, 100));
            double cell = probe.ascent() + probe.descent();
            if (cell > 0) emPixels = std::min(cellPixels * 100 / cell, kMaxFontPixels);
        }
        font = MetafileFont(f, int(std::lround(emPixels)));
    }
    const int pixelSize = std::max(1, int(std::lround(emPixels)));
    // Local text units are font pixels; k of them make one logical unit.
    const double k = pixelSize / (logicalHeight * emPixels / cellPixels);
    double ascent = 0.8 * pixelSize, descent = 0.2 * pixelSize;
    std::optional<QFontMetricsF> metrics;
    if (fonts) {
        metrics.emplace(font);
        if (f.Width != 0) {
            double wanted = std::abs(double(f.Width)) * k;
            double natural = metrics->averageCharWidth();
            if (natural > 0) {
                font.setStretch(int(std::lround(std::clamp(100 * wanted / natural, 1.0, 4000.0))));
                metrics.emplace(font);
            }
        }
        ascent = metrics->ascent();
        descent = metrics->descent();
    }

    // Advances of each character, in local units.
    const qsizetype n = text.size();
    std::vector<double> advance(std::size_t(n), 0.0);
    double width = 0;
    bool spaced = !run.Dx.empty();
    if (spaced) {
        for (qsizetype i = 0; i < n && std::size_t(i) < run.Dx.size(); ++i) {
            double dx = run.Dx[std::size_t(i)] * k;
            advance[std::size_t(i)] = std::isfinite(dx) ? dx : 0;
            width += advance[std::size_t(i)];
        }
    } else {
        width = fonts ? metrics->horizontalAdvance(text) : 0.55 * pixelSize * double(n);
        width += FState.TextCharExtra * k * double(n);
    }
    if (!std::isfinite(width)) return;

    double x0 = 0;
    std::uint32_t align = FState.TextAlign;
    if ((align & kTaCenter) == kTaCenter) x0 = -width / 2;
    else if (align & kTaRight) x0 = -width;
    double baseline = 0;
    if ((align & kTaBaseline) == kTaBaseline) baseline = 0;
    else if (align & kTaBottom) baseline = -descent;
    else baseline = ascent;

    const double angle = -std::fmod(double(f.Escapement), 3600.0) / 10.0; // counter-clockwise on screen
    const QTransform localToLogical = QTransform::fromScale(1 / k, 1 / k) * QTransform().rotate(angle) * flip;
    const QPointF outRef = toOut.map(ref);
    const QTransform localToOut = QTransform::fromScale(1 / k, 1 / k) *
                                  QTransform().rotate(angle) * upright *
                                  QTransform::fromTranslate(outRef.x(), outRef.y());
    if (updateCp) FState.CurPos = ref + localToLogical.map(QPointF(width, 0));

    const QRectF cell(x0, baseline - ascent, width, ascent + descent);
    if (FState.InPath) {
        if (!fonts) return;
        QPainterPath outline;
        outline.addText(QPointF(x0, baseline), font, text);
        bool invertible = false;
        QTransform outToDevice = FDeviceToOutput.inverted(&invertible);
        if (invertible) AppendToPath((localToOut * outToDevice).map(outline), false);
        FState.FigureOpen = false;
        return;
    }
    QRectF outBox = localToOut.mapRect(cell);
    if (!PrepareDraw(outBox) || !fonts) return;

    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->setRenderHint(QPainter::Antialiasing, true);
    FPainter->setRenderHint(QPainter::TextAntialiasing, true);
    bool clipped = (run.Options & kEtoClipped) && run.HasRect;
    if (clipped) {
        FPainter->save();
        FPainter->setTransform(toOut);
        FPainter->setClipRect(run.Rect.normalized(), Qt::IntersectClip);
    }
    FPainter->setTransform(localToOut);
    if (FState.BkMode == kBkOpaque) FPainter->fillRect(cell, FState.BkColor);
    FPainter->setFont(font);
    FPainter->setPen(FState.TextColor);
    FPainter->setBrush(Qt::NoBrush);
    if (!spaced) {
        if (FState.TextCharExtra != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, FState.TextCharExtra * k);
        FPainter->setFont(font);
        FPainter->drawText(QPointF(x0, baseline), text);
    } else {
        double x = x0, y = baseline;
        for (qsizetype i = 0; i < n; ++i) {
            qsizetype len = text[i].isHighSurrogate() && i + 1 < n ? 2 : 1;
            QString glyph = text.mid(i, len);
            if (!glyph.trimmed().isEmpty()) FPainter->drawText(QPointF(x, y), glyph);
            for (qsizetype j = 0; j < len; ++j) {
                x += advance[std::size_t(i + j)];
                if ((run.Options & kEtoPdy) && std::size_t(i + j) < run.Dy.size())
                    y -= run.Dy[std::size_t(i + j)] * k;
            }
            i += len - 1;
        }
    }
    if (clipped) FPainter->restore();
}

} // namespace metafile
