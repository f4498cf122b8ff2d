// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The item that both export windows use: it holds a JPEG picture, passes its data into
// the PDF unchanged and, when stretching, fits it without enlarging and centres it. In
// the single-picture layout (item at (77, 77, 717, 1037) on a 794 x 1123 page) a
// 1600 x 1200 JPEG is drawn with the matrix 640 0 0 480 77 326.

#include "report/PRItems.h"

class TPRJpegImage : public TPRImage {
public:
    using TPRImage::TPRImage;
    const char* ClassName() const override { return "TPRJpegImage"; }

    // With a picture: the fitted and centred rectangle of the picture in the item.
    TRect ClientRect() const override;
    // Copies the picture (none and an empty one included); a picture that is not a JPEG
    // picture fails with "Seules les images jpeg sont autorisées !     ".
    void SetPicture(const TPicture* value) override;
    void Print(TPRCanvas* ACanvas, const TRect& rect) override;
    void Paint(QPainter& painter) override;

protected:
    bool HoldsItsKind() const override;
    const char* ConverterName() const override { return "Pdf-Jpeg"; }
    std::string FreeImageName(TPdfDoc* doc) const override;
    int DataOrientation() const override;
};
