// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "core/Control.h"
#include "printing/QRPrintable.h"

class TQRPrinter;

enum class TQRBandType { rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary };

// A band of a report: a strip across the page, in its colour, that carries printable items.
// A detail band prints once for every record of the report's data; a report without data
// prints it once when PrintIfEmpty is on.
class TQRBand : public TWinControl {
public:
    explicit TQRBand(TComponent* owner = nullptr);
    const char* ClassName() const override { return "TQRBand"; }

    TQRBandType BandType() const { return FBandType; }
    void SetBandType(TQRBandType value) { FBandType = value; }
    TQRPrintableSize& Size() { return FSize; }
    const TQRPrintableSize& Size() const { return FSize; }
    TQRFrame& Frame() { return FFrame; }
    bool ForceNewPage() const { return FForceNewPage; }
    void SetForceNewPage(bool value) { FForceNewPage = value; }
    bool ForceNewColumn() const { return FForceNewColumn; }
    void SetForceNewColumn(bool value) { FForceNewColumn = value; }

    // Prints the band with its top-left corner at (left, top) in report units: its colour,
    // the items on it, then its frame. What reaches below bottomLimit (report units from
    // the paper's top) is cut off: the band ends with the page's printable area.
    void PrintBand(TQRPrinter& printer, int left, int top, double bottomLimit);

private:
    TQRBandType FBandType = TQRBandType::rbDetail;
    TQRPrintableSize FSize{*this};
    TQRFrame FFrame;
    bool FForceNewPage = false;
    bool FForceNewColumn = false;
};
