// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/PRItems.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QPainter>

#include "core/Random.h"
#include "graphics/Bitmap.h"
#include "graphics/Orientation.h"
#include "pdf/PdfDoc.h"
#include "pdf/PdfImages.h"
#include "report/PReport.h"

namespace {

// Rounding to the nearest integer, halves to the even neighbour.
int RoundEven(double value) {
    // nearbyint follows the current floating-point rounding mode; halves go to even only while
    // that is the default one.
    return static_cast<int>(std::nearbyint(value));
}

int NumberEntry(const TPdfStream* image, const char* key, int fallback) {
    TPdfNumber* number = image->StreamDict()->LookupNumber(key);
    return number ? number->Value() : fallback;
}

} // namespace

// Shrinks the picture to the box at its own proportions and centres it; a smaller picture is never
// enlarged. The height test works on the size already reduced for width, so both limits hold at
// the end. A 400 x 300 picture in a 200 x 100 box becomes 200 x 150, then 133 x 100, and is placed
// at left 33, top 0. Each step computes the other side before overwriting the one it divides by.
TRect FitPictureRect(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight) {
    int w = pictureWidth;
    int h = pictureHeight;
    if (w > boxWidth) {
        h = RoundEven(static_cast<double>(boxWidth) / w * h);
        w = boxWidth;
    }
    if (h > boxHeight) {
        w = RoundEven(static_cast<double>(boxHeight) / h * w);
        h = boxHeight;
    }
    int left = (boxWidth - w) / 2;
    int top = (boxHeight - h) / 2;
    return {left, top, left + w, top + h};
}

// ---- TPRItem ----

TPRItem::TPRItem(TComponent* owner) : TControl(owner) {
    SetBounds(0, 0, 100, 30);
}

// A null parent passes the check, so an item can be detached. The check comes first, so a refused
// parent leaves the current one in place.
void TPRItem::SetParent(TWinControl* parent) {
    if (parent && !dynamic_cast<TPRPanel*>(parent))
        throw Exception("this component must set on TPRPanel");
    TControl::SetParent(PlacementParent(parent));
}

void TPRItem::Print(TPRCanvas*, const TRect&) {}

// ---- TPRImage ----

TPRImage::TPRImage(TComponent* owner) : TPRItem(owner), FPicture(std::make_unique<TPicture>()) {
    Randomize();
    FPicture->OnChange = [this](TPicture&) { Invalidate(); };
}

TPRImage::~TPRImage() {
    // The handler captures this, and FPicture outlives the destructor's body; clearing it keeps a
    // late change from calling Invalidate on an item being destroyed.
    FPicture->OnChange = nullptr;
}

bool TPRImage::HoldsItsKind() const {
    return dynamic_cast<const TBitmap*>(FPicture->Graphic()) != nullptr;
}

// Null and empty pictures are accepted whatever their kind. A refused one throws before Assign, so
// the old picture stays.
void TPRImage::SetPicture(const TPicture* value) {
    if (value && value->Graphic() && !value->Empty() &&
        !dynamic_cast<const TBitmap*>(value->Graphic()))
        throw Exception("only bitmap image is allowed.");
    FPicture->Assign(value);
}

void TPRImage::SetStretch(bool value) {
    if (value == FStretch) return;
    FStretch = value;
    Invalidate();
}

std::string SpareImageName(TPdfDoc* doc, const std::string& base) {
    // Numbers from the document's image count up: past every number the random names use
    // and, since only this makes such names, free at the first or nearly.
    for (std::size_t number = std::max<std::size_t>(doc->XObjectCount(), kImageNumbers);
         number != SIZE_MAX; ++number) {
        std::string name = base + std::to_string(number);
        if (!doc->FindXObject(name)) return name;
    }
    throw Exception("image count over max value..");
}

// Tries each number from 0 to 65534 at most once: a start at 65533 goes on with 65534, 0, 1. When
// the document already holds kImageNumbers objects, or all those names are taken, the search moves
// on to the higher numbers of SpareImageName.
std::string TPRImage::FreeImageName(TPdfDoc* doc) const {
    if (doc->XObjectCount() < kImageNumbers) {
        // One random start, then the following numbers, wrapping from 65534 to 0.
        int number = Random(65534);
        for (int attempt = 0; attempt < 65535; ++attempt) {
            std::string name = Name() + std::to_string(number);
            if (!doc->FindXObject(name)) return name;
            number = number == 65534 ? 0 : number + 1;
        }
    }
    return SpareImageName(doc, Name());
}

// Returns the name under which the document holds the picture, adding it if needed, and fills in
// the size and orientation to draw it with. The picture must not be empty, as its graphic is
// dereferenced at once.
std::string TPRImage::PrepareImage(TPdfDoc* doc, int& width, int& height, int& orientation) const {
    const TGraphic& picture = *FPicture->Graphic();
    width = picture.Width();
    height = picture.Height();
    orientation = DataOrientation();
    std::string name;
    if (FSharedImage) {
        name = Name();
        if (TPdfStream* existing = doc->FindXObject(name)) {
            // The image converted for the first page is drawn again, at its own proportions
            // and turned as its data are.
            orientation = existing == FSharedStream ? FSharedOrientation : 1;
            // The stream's entries describe the data as stored. For an orientation that swaps
            // sides, a stream of Width 400 and Height 300 is drawn 300 wide and 400 high.
            const bool swapped = OrientationSwapsSides(orientation);
            width = NumberEntry(existing, swapped ? "Height" : "Width", width);
            height = NumberEntry(existing, swapped ? "Width" : "Height", height);
            return name;
        }
    } else {
        name = FreeImageName(doc);
    }
    doc->AddImage(name, ConvertPicture(picture, ConverterName()));
    if (FSharedImage) {
        // Remembered so that a later page can tell this item's own stream from another object of
        // the same name, which is drawn with orientation 1.
        FSharedStream = doc->FindXObject(name);
        FSharedOrientation = orientation;
    }
    return name;
}

// PDF heights run up from the page's bottom, so tops are turned into bottoms. On a page 842 high,
// a picture 80 high in an item 50 high at top 100 gets its bottom at 662, while the item's box has
// its bottom at 692. Both share the same top-left corner. Print has already checked that Page() is
// not null.
void TPRImage::PrintUnstretched(TPRCanvas* ACanvas, const TRect& rect, const std::string& name,
                                int width, int height, int orientation) const {
    const int pageHeight = Page()->Height();
    ACanvas->PdfCanvas()->DrawXObjectEx(
        name, static_cast<float>(rect.Left), static_cast<float>(pageHeight - rect.Top - height),
        static_cast<float>(width), static_cast<float>(height), static_cast<float>(rect.Left),
        static_cast<float>(pageHeight - rect.Top - Height()), static_cast<float>(Width()),
        static_cast<float>(Height()), orientation);
}

void TPRImage::Print(TPRCanvas* ACanvas, const TRect& rect) {
    // Comes before the page check, so an item with nothing to print is skipped silently even when
    // it is on no page.
    if (FPicture->Empty() || !HoldsItsKind()) return;
    TPRPage* page = Page();
    if (!page) throw EInvalidOperation("Print --the item is not on a page..");
    TPdfDoc* doc = ACanvas->PdfCanvas()->GetDoc();
    int width = 0, height = 0, orientation = 1;
    std::string name = PrepareImage(doc, width, height, orientation);
    if (!FStretch) {
        PrintUnstretched(ACanvas, rect, name, width, height, orientation);
        return;
    }
    ACanvas->PdfCanvas()->DrawXObject(name, static_cast<float>(rect.Left),
                                      static_cast<float>(page->Height() - rect.Bottom),
                                      static_cast<float>(Width()), static_cast<float>(Height()));
}

void TPRImage::PaintPlaceholder(QPainter& painter) const {
    painter.setPen(Qt::black);
    painter.drawText(QRect(4, 4, 10000, 10000), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     QString::fromStdString(Name()));
    painter.setPen(QPen(QColor(0, 0, 255), 0, Qt::DotLine));
    // The last pixel inside the item is at size minus one. The first corner is repeated because
    // drawPolyline does not close the outline.
    const QPoint corners[] = {
        {0, 0}, {Width() - 1, 0}, {Width() - 1, Height() - 1}, {0, Height() - 1}, {0, 0}};
    painter.drawPolyline(corners, 5);
}

void TPRImage::Paint(QPainter& painter) {
    if (FPicture->Empty()) {
        PaintPlaceholder(painter);
        return;
    }
    try {
        const TGraphic& picture = *FPicture->Graphic();
        if (FStretch) {
            TRect r = ClientRect();
            picture.StretchDraw(painter, QRect(r.Left, r.Top, r.Width(), r.Height()));
        } else {
            picture.Draw(painter, 0, 0);
        }
    } catch (const EInvalidGraphic&) {
        // Undecodable data shows nothing rather than breaking the window's painting.
    }
}
