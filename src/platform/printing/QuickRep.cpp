// SPDX-License-Identifier: GPL-2.0-or-later
#include "printing/QuickRep.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <utility>

#include "printing/QRBand.h"
#include "printing/QRPrinter.h"
#include "printing/QRUnits.h"

// Prints a report form as a single sheet. Print without arguments picks the default printer and
// hands it to the overload, which applies paper and job settings before opening the painter, since
// Qt does not accept most printer changes once painting has begun. PrintPage then stacks the
// visible detail bands from the top margin and draws the form's own items over them. During that
// pass FQRPrinter points at the page's TQRPrinter, through which items reach the canvas.
TQuickRep::TQuickRep(TComponent* owner) : TWinControl(owner) {
    SetColor(Qt::white);
    SetBounds(0, 0, 794, 1123);
}

TQuickRep::~TQuickRep() = default;

// The argument is overwritten with the system default even when the result is false, so use it
// only after true.
bool TQuickRep::UsablePrinter(QPrinterInfo& printer) {
    printer = QPrinterInfo::defaultPrinter();
    return !printer.isNull() && !printer.printerName().isEmpty();
}

bool TQuickRep::Print() {
    QPrinterInfo info;
    if (!UsablePrinter(info)) return false;
    QPrinter printer(info, QPrinter::HighResolution);
    Print(printer);
    return true;
}

void TQuickRep::SetUpPrinter(QPrinter& printer) const {
    const QPageLayout::Orientation orientation = Page.Orientation == TQROrientation::poPortrait
                                                     ? QPageLayout::Portrait
                                                     : QPageLayout::Landscape;
    const QMarginsF margins(Page.LeftMargin, Page.TopMargin, Page.RightMargin, Page.BottomMargin);
    // The whole sheet is addressed from its top-left corner; the margins are the report's.
    QPageLayout layout(QPageSize(QPageSize::A4), orientation, margins, QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(layout);
    printer.setFullPage(true);
    printer.setDocName(FReportTitle);
    printer.setCopyCount(PrinterSettings.Copies);
    printer.setDuplex(PrinterSettings.Duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    printer.setPaperSource(QPrinter::Auto);
    if (PrinterSettings.FirstPage > 0 || PrinterSettings.LastPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(PrinterSettings.FirstPage, PrinterSettings.LastPage);
    } else {
        printer.setPrintRange(QPrinter::AllPages);
    }
}

void TQuickRep::Print(QPrinter& printer) {
    // Tested before any setup, so with PrintIfEmpty off the printer keeps its settings and no job
    // starts.
    if (!FPrintIfEmpty) return;
    SetUpPrinter(printer);
    QPainter canvas;
    if (!canvas.begin(&printer))
        throw EQRPrintError("Impossible de lancer l'impression sur l'imprimante « " +
                            printer.printerName().toStdString() + " »");
    // A printer that kept its own margins starts the canvas at its printable area.
    const QPoint offset = printer.fullPage()
                              ? QPoint()
                              : printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint() -
                                    printer.paperRect(QPrinter::DevicePixel).topLeft().toPoint();
    TQRPrinter qrPrinter(canvas, printer.logicalDpiX(), printer.logicalDpiY(), offset);
    try {
        PrintPage(qrPrinter);
    } catch (...) {
        canvas.end();
        throw;
    }
    // Closing the painter can fail even after all drawing succeeded, so its result is checked too.
    if (!canvas.end()) throw EQRPrintError("L'imprimante n'a pas accepté l'impression");
}

void TQuickRep::PrintPage(TQRPrinter& printer) {
    // Puts the previous pointer back on return and on exceptions alike. Print passes an object
    // from its own stack, so a pointer left behind would dangle.
    struct TPrinting {
        TQRPrinter*& Slot;
        TQRPrinter* Previous;
        ~TPrinting() { Slot = Previous; }
    } printing{FQRPrinter, std::exchange(FQRPrinter, &printer)};
    const double top = Page.TopMargin * kReportUnitsPerMillimetre;
    const double left = Page.LeftMargin * kReportUnitsPerMillimetre;
    const double bottomLimit = (Page.Length - Page.BottomMargin) * kReportUnitsPerMillimetre;
    // With 10 mm margins on a 297 mm page, y starts at 100 and the limit is 2870; a band 96 pixels
    // high moves y to 354. It stays a double so that the fractions cut by the casts below do not
    // add up from band to band.
    double y = top;
    for (int i = 0; i < ControlCount(); ++i) {
        auto* band = dynamic_cast<TQRBand*>(Control(i));
        if (!band || !band->Visible() || band->BandType() != TQRBandType::rbDetail) continue;
        band->PrintBand(printer, static_cast<int>(left), static_cast<int>(y), bottomLimit);
        y += band->Size().Height();
    }
    for (int i = 0; i < ControlCount(); ++i) {
        auto* item = dynamic_cast<TQRPrintable*>(Control(i));
        if (item && item->Visible() && item->Enabled()) item->PrintItem(0, 0);
    }
}
