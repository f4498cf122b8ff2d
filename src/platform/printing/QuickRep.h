// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

#include "core/Control.h"
#include "core/Exception.h"
#include "printing/QRPrintable.h"

class QPrinter;
class QPrinterInfo;
class TQRBand;
class TQRPrinter;

// A failure of the printer or its driver while a report prints.
class EQRPrintError : public Exception {
public:
    using Exception::Exception;
};

enum class TQRPaperSize { A4 };
enum class TQROrientation { poPortrait, poLandscape };
enum class TQRUnit { MM };
enum class TQRBin { Auto };

// The paper and margins of a report, in millimetres.
struct TQRPage {
    TQRPaperSize PaperSize = TQRPaperSize::A4;
    TQROrientation Orientation = TQROrientation::poPortrait;
    TQRUnit Units = TQRUnit::MM;
    double Length = 297.0;
    double Width = 210.0;
    double TopMargin = 10.0;
    double BottomMargin = 10.0;
    double LeftMargin = 10.0;
    double RightMargin = 10.0;
    int Columns = 1;
    double ColumnSpace = 0.0;
};

// What the printer is asked for. Page 0 as first and last page means all pages.
struct TQRPrinterSettings {
    int Copies = 1;
    bool Duplex = false;
    int FirstPage = 0;
    int LastPage = 0;
    TQRBin OutputBin = TQRBin::Auto;
};

struct TQROptions {
    bool FirstPageHeader = true;
    bool LastPageFooter = true;
};

// A report form: an A4 page laid out in form pixels (794 x 1123 for A4 portrait), with its
// bands and its own printable items, printed straight onto the system's default printer,
// without a dialog and without a preview.
//
// Pages: a report has no data source, so with PrintIfEmpty on its detail bands print once,
// from the top margin down, one after the other; items placed on the report itself print
// on every page in their own area, above the bands. A band taller than the room left on
// the page is cut at the bottom margin, so a report prints one sheet.
class TQuickRep : public TWinControl {
public:
    explicit TQuickRep(TComponent* owner = nullptr);
    ~TQuickRep() override;
    const char* ClassName() const override { return "TQuickRep"; }

    TQRPage Page;
    TQRPrinterSettings PrinterSettings;
    TQROptions Options;
    TQRFrame Frame;
    QString FontName = QStringLiteral("Arial");
    int FontHeight = -13;
    int Zoom = 100;
    bool ShowProgress = true;

    // Given to the printer as the print job's name.
    const QString& ReportTitle() const { return FReportTitle; }
    void SetReportTitle(const QString& value) { FReportTitle = value; }
    bool PrintIfEmpty() const { return FPrintIfEmpty; }
    void SetPrintIfEmpty(bool value) { FPrintIfEmpty = value; }

    // The default printer, when the system has one that can take a job.
    static bool UsablePrinter(QPrinterInfo& printer);

    // Prints the report on the default printer and returns when the job has been handed
    // over. False, with nothing laid out or printed, when there is no usable printer.
    // Throws EQRPrintError when the printer cannot take the job.
    bool Print();
    // Prints the report on printer, set up as the report asks (paper, job name, copies).
    void Print(QPrinter& printer);
    // Prints one page's content with the printer object given.
    void PrintPage(TQRPrinter& printer);

    // The printer object while a page prints (also set by whoever drives items by hand).
    TQRPrinter* QRPrinter() const { return FQRPrinter; }
    void SetQRPrinter(TQRPrinter* value) { FQRPrinter = value; }

private:
    void SetUpPrinter(QPrinter& printer) const;

    QString FReportTitle;
    bool FPrintIfEmpty = false;
    TQRPrinter* FQRPrinter = nullptr;
};
