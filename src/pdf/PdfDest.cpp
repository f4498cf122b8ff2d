// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfDest.h"

#include "pdf/PdfDoc.h"

namespace {

// Destination coordinates below this are written null: the viewer keeps its own.
constexpr std::int32_t kUnsetCoordinate = -100;

void AppendCoordinate(TPdfArray& array, std::int32_t value) {
    if (value < kUnsetCoordinate)
        array.Append(std::make_unique<TPdfNull>());
    else
        array.Append(std::make_unique<TPdfNumber>(value));
}

} // namespace

const char* DestKindName(TPdfDestKind kind) {
    switch (kind) {
    case dkXYZ:
        return "XYZ";
    case dkFit:
        return "Fit";
    case dkFitH:
        return "FitH";
    case dkFitV:
        return "FitV";
    case dkFitR:
        return "FitR";
    case dkFitB:
        return "FitB";
    case dkFitBH:
        return "FitBH";
    case dkFitBV:
        return "FitBV";
    }
    return "Fit";
}

std::unique_ptr<TPdfArray> TPdfDest::BuildArray() {
    // The page goes in as a reference; a page that is not registered would be
    // adopted by the array and freed twice.
    if (!FPage || FPage->Kind() != okIndirect)
        throw EPdfInvalidOperation("BuildArray --invalid page.");
    auto array = std::make_unique<TPdfArray>(FDoc ? FDoc->ObjectMgr() : nullptr);
    array->AppendReference(FPage);
    array->Append(std::make_unique<TPdfName>(DestKindName(FDestKind)));
    switch (FDestKind) {
    case dkXYZ:
        AppendCoordinate(*array, Left());
        AppendCoordinate(*array, Top());
        if (!(FZoom >= 0)) FZoom = 0; // negative or NaN
        array->Append(std::make_unique<TPdfReal>(FZoom));
        break;
    case dkFit:
    case dkFitB:
        break;
    case dkFitH:
    case dkFitBH:
        AppendCoordinate(*array, Top());
        break;
    case dkFitV:
    case dkFitBV:
        AppendCoordinate(*array, Left());
        break;
    case dkFitR:
        // Each of the four is null below -100, as every other kind tests its operands.
        AppendCoordinate(*array, Left());
        AppendCoordinate(*array, Bottom());
        AppendCoordinate(*array, Right());
        AppendCoordinate(*array, Top());
        break;
    }
    return array;
}
