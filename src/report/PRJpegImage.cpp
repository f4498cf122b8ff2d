// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/PRJpegImage.h"

#include <QPainter>

#include "core/Random.h"
#include "graphics/JpegImage.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfDoc.h"
#include "report/PReport.h"

// Prints and paints a JPEG fitted into its item and centred there. The kind is checked when a
// picture is set and again when it prints. Print takes a named image from PrepareImage and places
// it on the page, fitted unless Stretch is off; Paint fills the border that ClientRect leaves
// around the picture.
bool TPRJpegImage::HoldsItsKind() const {
    return dynamic_cast<const TJPEGImage*>(Picture()->Graphic()) != nullptr;
}

void TPRJpegImage::SetPicture(const TPicture* value) {
    // Checked before Assign, so a refused picture leaves the item's own untouched; null and empty
    // ones skip the check.
    if (value && value->Graphic() && !value->Empty() &&
        !dynamic_cast<const TJPEGImage*>(value->Graphic()))
        throw Exception("Seules les images jpeg sont autorisées !     ");
    Picture()->Assign(value);
}

TRect TPRJpegImage::ClientRect() const {
    if (Picture()->Empty()) return TPRImage::ClientRect();
    return FitPictureRect(Picture()->Width(), Picture()->Height(), Width(), Height());
}

int TPRJpegImage::DataOrientation() const {
    // Bytes kept as they are and stored turned are turned upright by the placement alone.
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(Picture()->Graphic());
    return jpeg ? jpeg->DataOrientation() : 1;
}

std::string TPRJpegImage::FreeImageName(TPdfDoc* doc) const {
    // A fresh random number for every attempt.
    if (doc->XObjectCount() < kImageNumbers)
        for (int attempt = 0; attempt < 65535; ++attempt) {
            std::string name = Name() + std::to_string(Random(65535));
            if (!doc->FindXObject(name)) return name;
        }
    // Reached when the document holds 65535 images or more, or when every random attempt hit a
    // taken name.
    return SpareImageName(doc, Name());
}

void TPRJpegImage::Print(TPRCanvas* ACanvas, const TRect& rect) {
    if (Picture()->Empty() || !HoldsItsKind()) return;
    TPRPage* page = Page();
    if (!page) throw EInvalidOperation("Print --the item is not on a page..");
    TPdfDoc* doc = ACanvas->PdfCanvas()->GetDoc();
    int width = 0, height = 0, orientation = 1;
    std::string name = PrepareImage(doc, width, height, orientation);
    if (!Stretch()) {
        PrintUnstretched(ACanvas, rect, name, width, height, orientation);
        return;
    }
    // The size comes from PrepareImage, as a shared image may stem from an earlier picture than
    // the one held now.
    TRect fitted = FitPictureRect(width, height, Width(), Height());
    const int left = rect.Left + fitted.Left;
    const int top = rect.Top + fitted.Top;
    // PDF y runs upwards: on a page 1123 high, top 77 + 240 = 317 and height 480 give 1123 - 317 -
    // 480 = 326.
    ACanvas->PdfCanvas()->DrawXObjectOriented(
        name, static_cast<float>(left), static_cast<float>(page->Height() - top - fitted.Height()),
        static_cast<float>(fitted.Width()), static_cast<float>(fitted.Height()), orientation);
}

void TPRJpegImage::Paint(QPainter& painter) {
    TPRImage::Paint(painter);
    if (Picture()->Empty()) return;
    // The item's colour around the fitted picture.
    TRect r = ClientRect();
    QColor colour = Color();
    // Top and bottom strips span the full width, side strips only the picture's height, so none
    // overlap.
    painter.fillRect(0, 0, Width(), r.Top, colour);
    painter.fillRect(0, r.Bottom, Width(), Height() - r.Bottom, colour);
    painter.fillRect(0, r.Top, r.Left, r.Height(), colour);
    painter.fillRect(r.Right, r.Top, Width() - r.Right, r.Height(), colour);
}
