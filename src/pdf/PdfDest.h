// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A destination: a page and how a viewer shows it. BuildArray writes it as a
// PDF destination array, e.g. "[4 0 R /XYZ null 700 0 ]" for kind XYZ on
// page 4 with left -200, top 700 and zoom 0 (a coordinate below -100 means
// "keep the viewer's current value" and is written null).

#include <array>
#include <cstdint>
#include <memory>

#include "pdf/PdfTypes.h"

class TPdfDoc;

enum TPdfDestKind : std::uint8_t { dkXYZ, dkFit, dkFitH, dkFitV, dkFitR, dkFitB, dkFitBH, dkFitBV };

// The PDF name of the kind: "XYZ", "Fit", "FitH", ...
const char* DestKindName(TPdfDestKind kind);

class TPdfDest {
public:
    explicit TPdfDest(TPdfDoc* doc) : FDoc(doc) {}

    // [page kind operands...]: XYZ left top zoom; FitH and FitBH top; FitV and
    // FitBV left; FitR left bottom right top; Fit and FitB nothing. A negative
    // zoom (or NaN) is first set to 0 in the destination itself. Fails when
    // the destination has no registered page.
    std::unique_ptr<TPdfArray> BuildArray();

    TPdfDoc* Doc() const { return FDoc; }
    TPdfDictionary* Page() const { return FPage; }
    void SetPage(TPdfDictionary* page) { FPage = page; }
    TPdfDestKind DestKind() const { return FDestKind; }
    void SetDestKind(TPdfDestKind kind) { FDestKind = kind; }
    std::int32_t Left() const { return FValues[0]; }
    std::int32_t Top() const { return FValues[1]; }
    std::int32_t Right() const { return FValues[2]; }
    std::int32_t Bottom() const { return FValues[3]; }
    void SetLeft(std::int32_t value) { FValues[0] = value; }
    void SetTop(std::int32_t value) { FValues[1] = value; }
    void SetRight(std::int32_t value) { FValues[2] = value; }
    void SetBottom(std::int32_t value) { FValues[3] = value; }
    float Zoom() const { return FZoom; }
    void SetZoom(float value) { FZoom = value; }

private:
    TPdfDoc* FDoc;
    TPdfDictionary* FPage = nullptr;
    TPdfDestKind FDestKind = dkXYZ;
    std::array<std::int32_t, 4> FValues{}; // left, top, right, bottom
    float FZoom = 0;
};
