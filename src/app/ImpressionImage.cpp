// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ImpressionImage.h"

#include "controls/QRImageAdapter.h"
#include "printing/QRBand.h"

// Builds a one-page report in code: page and printer settings first, then a detail band and a
// stretched, centred image laid over it.
TQuickReportImage::TQuickReportImage(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("QuickReportImage"));
    SetName("QuickReportImage");
    SetReportTitle(QStringLiteral(" Aperçu avant impression"));
    SetPrintIfEmpty(true);
    ShowProgress = false;
    Page = TQRPage{};                       // A4 portrait, millimetres, 10 mm margins, one column
    PrinterSettings = TQRPrinterSettings{}; // one copy, no duplex, all pages, automatic tray
    Options.FirstPageHeader = true;
    Options.LastPageFooter = true;
    FontName = QStringLiteral("Arial");
    FontHeight = -13;
    Zoom = 100;
    // A4 at 96 pixels per inch: 210 / 25.4 * 96 is about 794, and 297 mm gives about 1123.
    SetBounds(0, 0, 794, 1123);

    QRBand1 = new TQRBand(this);
    QRBand1->SetName("QRBand1");
    QRBand1->SetParent(this);
    // 38 pixels is the 10 mm margin; 794 - 2 * 38 = 718.
    QRBand1->SetBounds(38, 38, 718, 1082);
    QRBand1->SetBandType(TQRBandType::rbDetail);
    QRBand1->SetColor(Qt::white);

    QRImage1 = new TQRImageAdapter(this);
    QRImage1->SetName("QRImage1");
    QRImage1->SetParent(this);
    // Equal side gaps: 794 - 77 - 640 = 77.
    QRImage1->SetBounds(77, 79, 640, 960);
    QRImage1->SetCenter(true);
    QRImage1->SetStretch(true);
}
