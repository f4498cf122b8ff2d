// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include "graphics/metafile/Objects.h"

class QPainter;
class QPen;
class QBrush;

// Plays the drawing commands shared by enhanced and Windows metafiles onto a QPainter, as
// vectors. Coordinates pass three spaces, as in GDI:
//   logical --(world transform)--> page --(window to viewport)--> device --> output
// "Device" is the recording device (enhanced metafiles: the reference device's pixels;
// Windows metafiles: units of the picture's own window); the last step maps the picture's
// frame in device units onto the target rectangle, so stretching scales the playback.
//
// Without a painter the player only measures: DrawnBounds() gathers where things would land.
namespace metafile {

// How much a transform enlarges areas, as a length factor.
inline double TransformScale(const QTransform& t) {
    double det = t.m11() * t.m22() - t.m12() * t.m21();
    return std::sqrt(det < 0 ? -det : det);
}

// The part of a polygon inside a rectangle (Sutherland and Hodgman): regions built from
// it keep small coordinates whatever the metafile gave.
QPolygonF ClipPolygon(const QPolygonF& polygon, const QRectF& rect);

// Mapping modes and a few GDI constants the record decoders share.
enum TMapMode {
    kMmText = 1,
    kMmLoMetric,
    kMmHiMetric,
    kMmLoEnglish,
    kMmHiEnglish,
    kMmTwips,
    kMmIsotropic,
    kMmAnisotropic
};
constexpr int kBkTransparent = 1, kBkOpaque = 2;
constexpr int kAlternate = 1, kWinding = 2;
constexpr int kR2CopyPen = 13;
constexpr int kGmCompatible = 1, kGmAdvanced = 2;
constexpr int kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;
constexpr std::uint32_t kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8,
                        kTaBaseline = 24;
constexpr std::uint32_t kEtoOpaque = 0x2, kEtoClipped = 0x4, kEtoGlyphIndex = 0x10,
                        kEtoNoRect = 0x100, kEtoSmallChars = 0x200, kEtoPdy = 0x2000;

struct TPlaybackFrame {
    // The picture's frame in device units; it is mapped onto the target rectangle.
    QRectF DeviceFrame;
    // Device pixels per millimetre (enhanced metafiles' metric mapping modes).
    double DevicePerMmX = 96 / 25.4, DevicePerMmY = 96 / 25.4;
    // Windows metafiles: the window always maps onto the viewport (whatever the mapping
    // mode says), and the initial window is the picture's own.
    bool WindowsMetafile = false;
    QPointF InitialWindowOrg;
    QSizeF InitialWindowExt{1, 1};
};

// What one text output record asks for.
struct TTextRun {
    QPointF Reference; // logical
    QString Text;
    std::vector<double> Dx; // advance after each character, logical units (may be empty)
    std::vector<double> Dy; // vertical advances (ETO_PDY)
    std::uint32_t Options = 0;
    bool HasRect = false;
    QRectF Rect; // logical
};

struct TTextLayout;

struct TDcState {
    TMfPen Pen;
    TMfBrush Brush;
    TMfFont Font;
    std::shared_ptr<const std::vector<QRgb>> Palette; // may be null
    QColor TextColor = Qt::black, BkColor = Qt::white;
    int BkMode = kBkOpaque;
    std::uint32_t TextAlign = 0;
    int PolyFillMode = kAlternate;
    int Rop2 = kR2CopyPen;
    int StretchMode = 1;
    bool Clockwise = false;
    double MiterLimit = 10;
    int GraphicsMode = kGmCompatible;
    double TextCharExtra = 0;
    int MapMode = kMmText;
    QPointF WindowOrg, ViewportOrg;
    QSizeF WindowExt{1, 1}, ViewportExt{1, 1};
    QTransform World;
    QPointF CurPos; // logical
    // Clipping in output pixels: the clip region and the meta region (both optional).
    bool HasClip = false, HasMeta = false;
    QRegion Clip, Meta;
    std::uint64_t ClipSerial = 0;
    // The path being recorded or last recorded, in device units.
    bool InPath = false, FigureOpen = false;
    QPainterPath Path;
};

class TPlayer {
public:
    // pixel: output units in one pixel of the picture shown (more than 1 when the output
    // is an enlarged copy that is reduced afterwards): the thinnest line, pattern and hatch
    // pixels and the smallest text keep that size.
    TPlayer(QPainter* painter, const QRectF& target, const TPlaybackFrame& frame, double pixel = 1);
    ~TPlayer();
    TPlayer(const TPlayer&) = delete;
    TPlayer& operator=(const TPlayer&) = delete;

    // True once a playback budget is spent; the record loops stop then.
    bool Stopped() const { return FStopped; }
    void Stop() { FStopped = true; }
    // Where drawing landed, in output coordinates (empty when nothing was drawn).
    QRectF DrawnBounds() const { return FDrawnBounds; }
    // Records counted against the record budget; false when it is spent.
    bool CountRecord();

    TDcState& State() { return FState; }
    const TDcState& State() const { return FState; }
    std::uint64_t& PixelBudget() { return FPixelBudget; }
    bool SpendPoints(std::uint64_t count);

    // Colours: COLORREF values, palette indexes resolved through the selected palette.
    QColor ColorRef(std::uint32_t colorref) const;

    // Drawing state.
    void SaveDC();
    void RestoreDC(int which);
    void SetMapMode(int mode);
    void SetWindowOrg(QPointF p) { FState.WindowOrg = p; }
    void SetViewportOrg(QPointF p) { FState.ViewportOrg = p; }
    void SetWindowExt(QSizeF s);
    void SetViewportExt(QSizeF s);
    void OffsetWindowOrg(QPointF d) { FState.WindowOrg += d; }
    void OffsetViewportOrg(QPointF d) { FState.ViewportOrg += d; }
    void ScaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    void SetWorldTransform(const QTransform& t);
    // iMode: 1 identity, 2 left multiply, 3 right multiply, 4 set.
    void ModifyWorldTransform(const QTransform& t, int mode);
    void SetGraphicsMode(int mode) {
        FState.GraphicsMode = mode == kGmAdvanced ? kGmAdvanced : kGmCompatible;
    }

    // Objects of enhanced metafiles live at the indexes the records give; those of Windows
    // metafiles take the lowest free slot.
    void SetObject(std::uint32_t index, TMfObject object);
    int AddObject(TMfObject object);
    const TMfObject* Object(std::uint32_t index) const;
    void SelectObject(std::uint32_t index);
    void SelectStockObject(std::uint32_t stock);
    void DeleteObject(std::uint32_t index);
    void SelectValue(const TMfObject& object);

    // Shapes (logical coordinates).
    void MoveTo(QPointF p);
    void LineTo(QPointF p);
    void Polyline(const std::vector<QPointF>& points);
    void PolylineTo(const std::vector<QPointF>& points);
    void Polygon(const std::vector<QPointF>& points);
    void PolyPolygon(const std::vector<std::vector<QPointF>>& polygons);
    void PolyPolyline(const std::vector<std::vector<QPointF>>& polylines);
    void PolyBezier(const std::vector<QPointF>& points);
    void PolyBezierTo(const std::vector<QPointF>& points);
    // types: PT_MOVETO 6, PT_LINETO 2, PT_BEZIERTO 4, optionally | PT_CLOSEFIGURE 1.
    void PolyDraw(const std::vector<QPointF>& points, const std::vector<std::uint8_t>& types);
    void Rectangle(const QRectF& r);
    void RoundRect(const QRectF& r, QSizeF corner);
    void Ellipse(const QRectF& r);
    void Arc(const QRectF& box, QPointF start, QPointF end);
    void ArcTo(const QRectF& box, QPointF start, QPointF end);
    void Chord(const QRectF& box, QPointF start, QPointF end);
    void Pie(const QRectF& box, QPointF start, QPointF end);
    void AngleArc(QPointF centre, double radius, double startDeg, double sweepDeg);
    void SetPixel(QPointF p, QColor colour);

    // Paths.
    void BeginPath();
    void EndPath();
    void CloseFigure();
    void AbortPath();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void FlattenPath();
    void WidenPath();
    void SelectClipPath(int mode);

    // Clipping. Rectangles in logical units; regions of EXTSELECTCLIPRGN in device units.
    void IntersectClipRect(const QRectF& r);
    void ExcludeClipRect(const QRectF& r);
    void SelectClipDeviceRects(const std::vector<QRectF>& rects, bool none, int mode);
    void SelectClipLogicalRects(const std::vector<QRect>& rects, bool none);
    void OffsetClip(QPointF logicalOffset);
    void SetMetaRegion();

    // Regions drawn with a brush (rectangles in logical units).
    void FillRegion(const std::vector<QRect>& rects, const TMfBrush& brush);
    void FrameRegion(const std::vector<QRect>& rects, const TMfBrush& brush, QSizeF stroke);
    void InvertRegion(const std::vector<QRect>& rects);

    // Text (needs a QGuiApplication for fonts; without one, text is only measured).
    void TextOut(const TTextRun& run);

    // Bitmaps. dst holds the logical corners top-left, top-right, bottom-left the source
    // rectangle (bitmap pixels from the top) lands on.
    void DrawBitmap(const QImage& image, QRectF source, const QPointF dst[3], std::uint32_t rop,
                    double opacity = 1.0);
    // The same with the destination in device units (SetDIBitsToDevice).
    void DrawBitmapDevice(const QImage& image, QRectF source, const QRectF& deviceDest,
                          std::uint32_t rop);
    // A block transfer from a source rectangle to a logical destination of the given size;
    // negative extents mirror.
    void Blit(const QImage& image, QRectF src, QPointF dest, QSizeF destSize, std::uint32_t rop,
              double opacity = 1);
    void PatBlt(const QRectF& r, std::uint32_t rop);
    void PatBltDevice(const QPainterPath& devicePath, std::uint32_t rop);
    struct TGradientVertex {
        QPointF Point;
        QColor Colour;
    };
    // mode 0 horizontal rectangles, 1 vertical rectangles, 2 triangles; objects hold two or
    // three vertex indexes each.
    void GradientFill(const std::vector<TGradientVertex>& vertices,
                      const std::vector<std::uint32_t>& indexes, int mode);

    // Transforms of the current state.
    QTransform PageTransform() const;
    QTransform LogicalToDevice() const { return FState.World * PageTransform(); }
    const QTransform& DeviceToOutput() const { return FDeviceToOutput; }

private:
    // Text output in three steps: font and size, advances and alignment, drawing.
    bool LayoutText(const TTextRun& run, TTextLayout& layout) const;
    bool MeasureText(const TTextRun& run, TTextLayout& layout);
    void DrawTextRun(const TTextRun& run, const TTextLayout& layout);
    // Draws a shape given in device units with the state's pen and brush.
    void DrawDevicePath(QPainterPath path, bool fill, bool stroke);
    void DrawLogicalPath(const QPainterPath& path, bool fill, bool stroke, bool closedFigure);
    void AppendToPath(const QPainterPath& devicePath, bool continueFigure);
    void ContinueFigure(const QPainterPath& logicalPath);
    QPainterPath ArcPath(const QRectF& box, QPointF start, QPointF end, int kind) const;
    bool PrepareDraw(const QRectF& outputBounds);
    void ApplyClip();
    bool ApplyRop2();
    bool MakePen(QPen& pen, const QPainterPath& devicePath) const;
    bool MakeBrush(const TMfBrush& brush, QBrush& out) const;
    double OutputPenWidth() const;
    double CoveringPenWidth(const QPainterPath& devicePath) const;
    QRegion OutputRegion(const QPolygonF& outputPolygon) const;
    QRegion LogicalRectsRegion(const std::vector<QRect>& rects) const;
    void CombineClip(const QRegion& region, int mode);
    void ChangedClip();
    bool SpendArea(const QRectF& outputBounds);
    void DrawBitmapOutput(const QImage& image, QRectF source, const QTransform& sourceToOutput,
                          std::uint32_t rop, double opacity);
    void FillOutputRegion(const QRegion& region, const TMfBrush& brush, int rop2);
    void FillDeviceShape(const QPainterPath& devicePath, const QBrush& brush);

    QPainter* FPainter;
    QRectF FTarget;
    QRectF FOutputLimit; // the target in output coordinates
    TPlaybackFrame FFrame;
    QTransform FDeviceToOutput;
    double FDeviceScale = 1; // output pixels per device unit
    double FPixel = 1;       // output pixels in a pixel of the picture shown

    TDcState FState;
    std::vector<TDcState> FSaved;
    std::unordered_map<std::uint32_t, TMfObject> FObjects;
    std::uint32_t FNextFreeHint = 0;
    std::uint64_t FClipCounter = 0;
    std::uint64_t FAppliedClip = ~0ULL;

    bool FStopped = false;
    std::uint64_t FRecords = 0, FPoints = 0, FChars = 0;
    std::uint64_t FPixelBudget;
    double FArea = 0, FAreaBudget;
    QColor FRopColour; // R2_BLACK and R2_WHITE draw in these whatever the pen or brush
    QRectF FDrawnBounds;
};

} // namespace metafile
