// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QObject>

#include "printing/QuickRep.h"

class TQRBand;
class TQRImageAdapter;

// The print report: one picture on one A4 portrait sheet, sent straight to the default
// printer without a dialog or a preview. It is never shown; the main window puts the
// picture to print into QRImage1 and calls Print.
//
// It belongs to the main window as a Qt object; as a report form it owns its band and its
// picture item.
class TQuickReportImage : public QObject, public TQuickRep {
    Q_OBJECT
public:
    explicit TQuickReportImage(QObject* parent = nullptr);
    const char* ClassName() const override { return "TQuickReportImage"; }

    // The detail band, white and empty, 718 x 1082 pixels at (38, 38).
    TQRBand* QRBand1 = nullptr;
    // The picture item, 640 x 960 pixels at (77, 79) on the report itself, so that it
    // prints on every page in its own area.
    TQRImageAdapter* QRImage1 = nullptr;
};
