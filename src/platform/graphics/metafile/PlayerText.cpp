// SPDX-License-Identifier: GPL-2.0-or-later
// Text output of the metafile player: GDI fonts mapped onto Qt fonts, reference point and
// alignment, character spacing, background and escapement.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include "graphics/metafile/Fonts.h"
#include "graphics/metafile/Limits.h"
#include "graphics/metafile/Player.h"
#include "graphics/metafile/SymbolFont.h"

namespace metafile {
namespace {

// Qt's fonts need a QGuiApplication; without one, text is measured but not drawn.
bool FontsAvailable() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

double Length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

} // namespace

// Where and how one text record is drawn: its font, the transforms from its own units
// (font pixels from the reference point) to the output, and each character's advance.
struct TTextLayout {
    bool Fonts = false;
    TMfFont Font;
    QString Text;
    QPointF Reference; // logical
    QTransform Flip, Upright;
    double LogicalHeight = 0, CellPixels = 0, EmPixels = 0;
    QFont QtFont;
    int PixelSize = 1;
    double K = 1; // local units in one logical unit
    double Ascent = 0, Descent = 0;
    std::optional<QFontMetricsF> Metrics;
    std::vector<double> Advance;
    bool Spaced = false; // advances given by the record
    double Width = 0, X0 = 0, Baseline = 0;
    QTransform LocalToOut;
    QRectF Cell; // local units
};

void TPlayer::TextOut(const TTextRun& run) {
    if (FStopped) return;
    FChars += std::uint64_t(run.Text.size());
    if (FChars > kMaxTextChars) {
        FStopped = true;
        return;
    }
    if ((run.Options & kEtoOpaque) && run.HasRect && !FState.InPath) {
        TMfBrush saved = FState.Brush;
        TMfPen savedPen = FState.Pen;
        int savedRop = FState.Rop2;
        FState.Brush = TMfBrush{TMfBrushKind::Solid, FState.BkColor, 0, {}};
        FState.Pen.Style = kPsNull;
        FState.Rop2 = kR2CopyPen;
        QPainterPath box;
        box.addRect(run.Rect.normalized());
        DrawDevicePath(LogicalToDevice().map(box), true, false);
        FState.Brush = saved;
        FState.Pen = savedPen;
        FState.Rop2 = savedRop;
    }
    if (run.Text.isEmpty() || (run.Options & kEtoGlyphIndex)) {
        // Glyph indexes name glyphs of the recording system's font, which we do not have.
        return;
    }
    TTextLayout layout;
    if (!LayoutText(run, layout) || !MeasureText(run, layout)) return;
    DrawTextRun(run, layout);
}

// The font and its size on the output.
bool TPlayer::LayoutText(const TTextRun& run, TTextLayout& t) const {
    // Symbol text is recoded to the characters its glyphs show and drawn with a text
    // face, which has them (and lets Qt find any it lacks in other fonts).
    const bool symbol = IsSymbolFace(FState.Font.Face);
    t.Font = FState.Font;
    if (symbol) {
        t.Font.Face = QStringLiteral("Times New Roman"); // shown in its metric-compatible serif
        t.Font.PitchAndFamily = 0x12;
    }
    t.Reference = (FState.TextAlign & kTaUpdateCp) ? FState.CurPos : run.Reference;
    const QTransform toDevice = LogicalToDevice(), toOut = toDevice * FDeviceToOutput;
    const QTransform lin(toOut.m11(), toOut.m12(), toOut.m21(), toOut.m22(), 0, 0);
    const double det = lin.determinant();
    if (!std::isfinite(det) || det == 0) return false;
    // Text stays upright on the device even when the mapping turns the y axis up.
    t.Flip = det < 0 ? QTransform::fromScale(1, -1) : QTransform();
    t.Upright = t.Flip * lin;
    const double upScale = Length(t.Upright.map(QPointF(0, 1)));
    t.LogicalHeight = t.Font.Height != 0 ? std::abs(double(t.Font.Height))
                                         : 16.0 / std::max(TransformScale(toDevice), 1e-9);
    t.CellPixels = t.LogicalHeight * upScale;
    if (!std::isfinite(t.CellPixels) || t.CellPixels < 0.3 * FPixel)
        return false; // too small to show
    t.CellPixels = std::min(t.CellPixels, kMaxFontPixels * FPixel);

    t.Fonts = FontsAvailable();
    t.Text = symbol ? SymbolToUnicode(run.Text) : run.Text;
    // The em size in output pixels: a positive height is the cell height instead.
    t.EmPixels = t.CellPixels;
    if (t.Fonts) {
        if (t.Font.Height > 0) {
            QFontMetricsF probe(MetafileFont(t.Font, 100));
            const double cell = probe.ascent() + probe.descent();
            if (cell > 0) t.EmPixels = std::min(t.CellPixels * 100 / cell, kMaxFontPixels * FPixel);
        }
        t.QtFont = MetafileFont(t.Font, int(std::lround(t.EmPixels)));
    }
    t.PixelSize = std::max(1, int(std::lround(t.EmPixels)));
    t.K = t.PixelSize / (t.LogicalHeight * t.EmPixels / t.CellPixels);
    return true;
}

// The advances, the alignment on the reference point and the transform to the output.
bool TPlayer::MeasureText(const TTextRun& run, TTextLayout& t) {
    t.Ascent = 0.8 * t.PixelSize;
    t.Descent = 0.2 * t.PixelSize;
    if (t.Fonts) {
        t.Metrics.emplace(t.QtFont);
        if (t.Font.Width != 0) {
            const double wanted = std::abs(double(t.Font.Width)) * t.K;
            const double natural = AverageCharWidth(*t.Metrics);
            if (natural > 0) {
                t.QtFont.setStretch(
                    int(std::lround(std::clamp(100 * wanted / natural, 1.0, 4000.0))));
                t.Metrics.emplace(t.QtFont);
            }
        }
        t.Ascent = t.Metrics->ascent();
        t.Descent = t.Metrics->descent();
    }

    // Advances of each character, in local units.
    const qsizetype n = t.Text.size();
    t.Advance.assign(std::size_t(n), 0.0);
    t.Spaced = !run.Dx.empty();
    if (t.Spaced) {
        for (qsizetype i = 0; i < n && std::size_t(i) < run.Dx.size(); ++i) {
            const double dx = run.Dx[std::size_t(i)] * t.K;
            t.Advance[std::size_t(i)] = std::isfinite(dx) ? dx : 0;
            t.Width += t.Advance[std::size_t(i)];
        }
    } else {
        t.Width = t.Fonts ? t.Metrics->horizontalAdvance(t.Text) : 0.55 * t.PixelSize * double(n);
        t.Width += FState.TextCharExtra * t.K * double(n);
    }
    if (!std::isfinite(t.Width)) return false;

    const std::uint32_t align = FState.TextAlign;
    if ((align & kTaCenter) == kTaCenter)
        t.X0 = -t.Width / 2;
    else if (align & kTaRight)
        t.X0 = -t.Width;
    if ((align & kTaBaseline) == kTaBaseline)
        t.Baseline = 0;
    else if (align & kTaBottom)
        t.Baseline = -t.Descent;
    else
        t.Baseline = t.Ascent;

    const double angle =
        -std::fmod(double(t.Font.Escapement), 3600.0) / 10.0; // counter-clockwise on screen
    const QTransform scaleAndTurn =
        QTransform::fromScale(1 / t.K, 1 / t.K) * QTransform().rotate(angle);
    const QPointF outRef = (LogicalToDevice() * FDeviceToOutput).map(t.Reference);
    t.LocalToOut = scaleAndTurn * t.Upright * QTransform::fromTranslate(outRef.x(), outRef.y());
    if (FState.TextAlign & kTaUpdateCp)
        FState.CurPos = t.Reference + (scaleAndTurn * t.Flip).map(QPointF(t.Width, 0));
    t.Cell = QRectF(t.X0, t.Baseline - t.Ascent, t.Width, t.Ascent + t.Descent);
    return true;
}

// Into the path being recorded, or onto the output with its background box.
void TPlayer::DrawTextRun(const TTextRun& run, const TTextLayout& t) {
    if (FState.InPath) {
        if (!t.Fonts) return;
        QPainterPath outline;
        outline.addText(QPointF(t.X0, t.Baseline), t.QtFont, t.Text);
        bool invertible = false;
        const QTransform outToDevice = FDeviceToOutput.inverted(&invertible);
        if (invertible) AppendToPath((t.LocalToOut * outToDevice).map(outline), false);
        FState.FigureOpen = false;
        return;
    }
    if (!PrepareDraw(t.LocalToOut.mapRect(t.Cell)) || !t.Fonts) return;

    FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter->setRenderHint(QPainter::Antialiasing, true);
    FPainter->setRenderHint(QPainter::TextAntialiasing, true);
    const bool clipped = (run.Options & kEtoClipped) && run.HasRect;
    if (clipped) {
        FPainter->save();
        FPainter->setTransform(LogicalToDevice() * FDeviceToOutput);
        FPainter->setClipRect(run.Rect.normalized(), Qt::IntersectClip);
    }
    FPainter->setTransform(t.LocalToOut);
    if (FState.BkMode == kBkOpaque) FPainter->fillRect(t.Cell, FState.BkColor);
    QFont font = t.QtFont;
    if (!t.Spaced && FState.TextCharExtra != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, FState.TextCharExtra * t.K);
    // Qt keeps glyphs it judges small (by the area the transform gives them) as bitmaps, so a
    // glyph stretched far along one axis would become a bitmap far beyond any drawable size:
    // large glyphs are filled as outlines instead.
    const double stretch = font.stretch() > 0 ? font.stretch() / 100.0 : 1.0;
    const double across = Length(t.LocalToOut.map(QPointF(1, 0)) - t.LocalToOut.map(QPointF()));
    const double down = Length(t.LocalToOut.map(QPointF(0, 1)) - t.LocalToOut.map(QPointF()));
    const bool outlines = std::max(across * stretch, down) * t.PixelSize > kMaxBitmapGlyphPixels;
    auto draw = [&](QPointF at, const QString& text) {
        if (outlines) {
            QPainterPath path;
            path.addText(at, font, text);
            FPainter->fillPath(path, FState.TextColor);
        } else {
            FPainter->drawText(at, text);
        }
    };
    FPainter->setPen(FState.TextColor);
    FPainter->setBrush(Qt::NoBrush);
    // The text's box is the one painted above, in the mode in force now: the painter's own
    // opaque mode, left by an earlier fill of hatches, would box each string again.
    FPainter->setBackgroundMode(Qt::TransparentMode);
    FPainter->setFont(font);
    if (!t.Spaced) {
        draw(QPointF(t.X0, t.Baseline), t.Text);
    } else {
        const qsizetype n = t.Text.size();
        double x = t.X0, y = t.Baseline;
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype len = t.Text[i].isHighSurrogate() && i + 1 < n ? 2 : 1;
            const QString glyph = t.Text.mid(i, len);
            if (!glyph.trimmed().isEmpty()) draw(QPointF(x, y), glyph);
            for (qsizetype j = 0; j < len; ++j) {
                x += t.Advance[std::size_t(i + j)];
                if ((run.Options & kEtoPdy) && std::size_t(i + j) < run.Dy.size())
                    y -= run.Dy[std::size_t(i + j)] * t.K;
            }
            i += len - 1;
        }
    }
    if (clipped) FPainter->restore();
}

} // namespace metafile
