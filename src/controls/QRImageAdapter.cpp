// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/QRImageAdapter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "controls/PaintRect.h"
#include "printing/QRPrinter.h"
#include "printing/QRUnits.h"
#include "report/PRItems.h"

namespace {

// Shows one picture on the report form and prints it on the page. Changes of the picture and of
// the settings meet in PictureChanged, which updates the item's size, opacity and display. Paint
// works in the item's own pixels, while PrintItem works in device pixels on a copy of the picture,
// with the picture's palette selected meanwhile. It then fills the area, shrinks the picture
// through FitProportional or hands over to PrintNaturalSize, which relies on a screen density
// shared by all items.
TRect ToTRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

double gScreenPpi = 0.0; // 0: ask the screen

// Selects a palette into the printer canvas for the life of a print call and puts the
// previous one back, also when drawing fails.
class TSelectedPalette {
public:
    TSelectedPalette(TQRPrinter& printer, std::vector<QRgb> entries) : FPrinter(printer) {
        // With no entries nothing is selected, and FSelected stays false so that the destructor
        // does not put back a palette that was never replaced.
        if (entries.empty()) return;
        FPrevious = FPrinter.SelectPalette(std::move(entries));
        FPrinter.RealizePalette();
        FSelected = true;
    }
    ~TSelectedPalette() {
        if (FSelected) FPrinter.SelectPalette(std::move(FPrevious));
    }
    // A copy would put the previous palette back a second time.
    TSelectedPalette(const TSelectedPalette&) = delete;
    TSelectedPalette& operator=(const TSelectedPalette&) = delete;

private:
    TQRPrinter& FPrinter;
    std::vector<QRgb> FPrevious;
    bool FSelected = false;
};

std::vector<QRgb> PaletteOf(const TPicture& picture) {
    // The cast gives null both for a picture without a graphic and for a graphic that is not a
    // bitmap; both yield an empty palette.
    if (auto* bitmap = dynamic_cast<const TBitmap*>(picture.Graphic()))
        return bitmap->PaletteEntries();
    return {};
}

} // namespace

TQRImageAdapter::TQRImageAdapter(TComponent* owner)
    : TQRPrintable(owner), FPicture(std::make_unique<TPicture>()) {
    // Hooked before the setters below run. FCenter and FStretch start false, so both calls pass
    // the setters' equality test and reach PictureChanged.
    FPicture->OnChange = [this](TPicture&) { PictureChanged(); };
    SetBounds(Left(), Top(), 105, 105);
    SetCenter(true);
    SetStretch(true);
}

TQRImageAdapter::~TQRImageAdapter() {
    // Unhooked first, so that nothing the picture raises while it is destroyed can call into this
    // half-destroyed item.
    FPicture->OnChange = nullptr;
}

double TQRImageAdapter::ScreenPixelsPerInch() {
    // A value above zero from SetScreenPixelsPerInch overrides the screen for every item; zero or
    // less returns to the primary screen. The 96 at the end serves a program without a GUI
    // application or screen.
    if (gScreenPpi > 0) return gScreenPpi;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen()) return screen->logicalDotsPerInch();
    return 96.0;
}

void TQRImageAdapter::SetScreenPixelsPerInch(double value) {
    gScreenPpi = value;
}

void TQRImageAdapter::SetAutoSize(bool value) {
    FAutoSize = value;
    PictureChanged();
}

void TQRImageAdapter::SetStretch(bool value) {
    if (value == FStretch) return;
    FStretch = value;
    PictureChanged();
}

void TQRImageAdapter::SetCenter(bool value) {
    if (value == FCenter) return;
    FCenter = value;
    PictureChanged();
}

void TQRImageAdapter::PictureChanged() {
    const int pw = FPicture->Width(), ph = FPicture->Height();
    // The resize has to precede the opacity test, which compares the picture with the item's
    // current size. An empty picture leaves the size alone.
    if (FAutoSize && pw > 0 && ph > 0) SetBounds(Left(), Top(), pw, ph);
    const TGraphic* graphic = FPicture->Graphic();
    SetOpaque(graphic && graphic->IsBitmap() && pw >= Width() && ph >= Height());
    Invalidate();
}

TRect TQRImageAdapter::PreviewRect() const {
    if (!FPicture->Graphic()) return ClientRect();
    // The page items' shrink-to-fit, centred; moved to the corner without Center.
    const TRect fitted = FitPictureRect(FPicture->Width(), FPicture->Height(), Width(), Height());
    if (FCenter) return fitted;
    return {0, 0, fitted.Width(), fitted.Height()};
}

TRect TQRImageAdapter::FitProportional(const TRect& d, const TPicture& picture) {
    const int pw = picture.Width(), ph = picture.Height();
    if (pw <= 0 || ph <= 0) return d;
    const int dw = d.Right - d.Left, dh = d.Bottom - d.Top;
    // The side with the larger ratio fills d and the other is centred. A 400 x 200 picture in a
    // 600 x 600 area at the origin gets nh = 300 and off = 150, so {0, 150, 600, 450}. Unlike
    // PreviewRect this may enlarge, since d is in device pixels. The products are taken in long
    // long so that they do not overflow int.
    if (static_cast<double>(pw) / dw > static_cast<double>(ph) / dh) {
        const int nh = static_cast<int>(static_cast<long long>(ph) * dw / pw);
        const int off = (dh - nh) / 2;
        return {d.Left, d.Top + off, d.Left + dw, d.Top + off + nh};
    }
    const int nw = static_cast<int>(static_cast<long long>(pw) * dh / ph);
    const int off = (dw - nw) / 2;
    return {d.Left + off, d.Top, d.Left + off + nw, d.Top + dh};
}

void TQRImageAdapter::Paint(QPainter& painter) {
    const TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty()) return;
    const int pw = FPicture->Width(), ph = FPicture->Height();
    TRect r;
    if (FStretch) {
        r = PreviewRect();
    } else if (FCenter) {
        // A picture larger than the item gives negative offsets and sticks out evenly: 205 pixels
        // in 105 start at -50.
        const int x0 = (Width() - pw) / 2, y0 = (Height() - ph) / 2;
        r = {x0, y0, x0 + pw, y0 + ph};
    } else {
        r = {0, 0, pw, ph};
    }
    graphic->StretchDraw(painter, ToQRect(r));
}

std::vector<QRgb> TQRImageAdapter::GetPalette() const {
    return PaletteOf(*FPicture);
}

void TQRImageAdapter::PrintItem(int ox, int oy) {
    TQRPrinter* printer = QRPrinter();
    // Without a printer the inherited PrintItem is skipped as well.
    if (!printer) return;
    QPainter& canvas = printer->Canvas();
    canvas.setBrush(QBrush(Color(), Qt::SolidPattern));
    {
        const TPicture copy(*FPicture);
        // Declared after the copy and inside this block, so the previous palette is back before
        // the inherited PrintItem runs.
        TSelectedPalette palette(*printer, PaletteOf(copy));
        const QRect area = DeviceArea(*printer, ox, oy);
        const TGraphic* graphic = copy.Graphic();
        if (!graphic || graphic->Empty()) {
            canvas.fillRect(area, canvas.brush());
        } else if (FStretch && (copy.Height() > Height() || copy.Width() > Width())) {
            // The test above compares picture pixels with item pixels; the fit itself is made in
            // the device pixels of area.
            graphic->StretchDraw(canvas, ToQRect(FitProportional(ToTRect(area), copy)));
        } else {
            PrintNaturalSize(*printer, copy, area);
        }
    }
    TQRPrintable::PrintItem(ox, oy);
}

void TQRImageAdapter::PrintNaturalSize(TQRPrinter& printer, const TPicture& picture, QRect area) {
    QPainter& canvas = printer.Canvas();
    // TRestore undoes this save on every way out, so the clip set below does not outlast the call
    // even if drawing throws.
    canvas.save();
    struct TRestore {
        QPainter& Canvas;
        ~TRestore() { Canvas.restore(); }
    } restore{canvas};
    canvas.setClipRect(area, Qt::IntersectClip);
    const double ppi = ScreenPixelsPerInch();
    // Pixels become inches, then tenths of a millimetre, then device units: 96 pixels at 96 PPI
    // give 254 times XFactor.
    const int pw = NearestEven(picture.Width() / ppi * 254 * printer.XFactor());
    const int ph = NearestEven(picture.Height() / ppi * 254 * printer.YFactor());
    // Starts at the area's corner. Centring shifts it by half the difference from the item's
    // device size, which is negative for a larger picture, so the clip then cuts both sides.
    QRect d(area.left(), area.top(), pw, ph);
    if (FCenter)
        d.translate((printer.XSize(Size().Width()) - pw) / 2,
                    (printer.YSize(Size().Height()) - ph) / 2);
    picture.Graphic()->StretchDraw(canvas, d);
}
