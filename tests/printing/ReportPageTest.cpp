// SPDX-License-Identifier: GPL-2.0-or-later
// A report form printed on a PDF printer: the sheet, the job's name and where the picture
// item's content lands.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QPrinter>
#include <QPrinterInfo>

#include "PrintedPage.h"
#include "ReportTestSupport.h"
#include "TestApplication.h"
#include "controls/QRImageAdapter.h"
#include "printing/QRBand.h"
#include "printing/QuickRep.h"

namespace {

class ReportPageTest : public ::testing::Test {
protected:
    // The report is owner and parent of both controls: as owner it frees them, so FItem can stay a
    // plain pointer that nobody deletes.
    void SetUp() override {
        TestApplication();
        FReport.SetReportTitle(QStringLiteral(" Aperçu avant impression"));
        FReport.SetPrintIfEmpty(true);
        auto* band = new TQRBand(&FReport);
        band->SetParent(&FReport);
        band->SetBounds(38, 38, 718, 1082);
        FItem = new TQRImageAdapter(&FReport);
        FItem->SetParent(&FReport);
        FItem->SetBounds(77, 79, 640, 960);
    }
    // Prints the report into a PDF file through Qt's PDF printer.
    fs::path PrintToPdf() {
        // The name is the same on each call, so a test that prints in a loop has to read the file
        // before it prints again.
        const fs::path pdf = FDir / "page.pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        FReport.Print(printer);
        return pdf;
    }

    TTempDir FDir{"report-page"};
    TQuickRep FReport;
    TQRImageAdapter* FItem = nullptr;
};

TEST_F(ReportPageTest, PrintsOneA4SheetNamedAfterTheReport) {
    const TPicture picture = SolidPicture(1280, 960);
    FItem->SetPicture(&picture);
    const fs::path pdf = PrintToPdf();
    EXPECT_EQ("1", PdfInfoValue(pdf, "Pages"));
    EXPECT_TRUE(PdfInfoValue(pdf, "Page size").ends_with("pts (A4)"))
        << PdfInfoValue(pdf, "Page size");
    // pdfinfo drops the leading blank when it trims the line.
    EXPECT_EQ("Aperçu avant impression", PdfInfoValue(pdf, "Title"));
}

TEST_F(ReportPageTest, PictureFillsItsFittedBoxInTheItemArea) {
    // The two shapes reach the two limits of the 640 x 960 item: 1280 x 960 is held by the width
    // and shrinks to 640 x 480, 800 x 1600 is held by the height and shrinks to 480 x 960.
    const struct { int W, H; } cases[] = {{1280, 960}, {800, 1600}};
    for (const auto& c : cases) {
        const TPicture picture = SolidPicture(c.W, c.H);
        FItem->SetPicture(&picture);
        const QImage page = RenderPdfPage(PrintToPdf(), 150);
        ASSERT_FALSE(page.isNull());
        const QRectF box = InkBoxMillimetres(page, 150);
        const QRectF expected = FittedInItemAreaMm(c.W, c.H);
        // One pixel at 150 dpi is 25.4 / 150 = 0.169 mm; with 0.05 mm on top, an edge may be about
        // 0.22 mm off.
        const double pixel = 25.4 / 150 + 0.05;
        EXPECT_NEAR(expected.left(), box.left(), pixel) << c.W << " x " << c.H;
        EXPECT_NEAR(expected.top(), box.top(), pixel) << c.W << " x " << c.H;
        EXPECT_NEAR(expected.width(), box.width(), pixel) << c.W << " x " << c.H;
        EXPECT_NEAR(expected.height(), box.height(), pixel) << c.W << " x " << c.H;
    }
}

TEST_F(ReportPageTest, NothingPrintsWithoutPrintIfEmpty) {
    FReport.SetPrintIfEmpty(false);
    // FItem was given no picture, so the report counts as empty and not even a blank file appears.
    EXPECT_FALSE(fs::exists(PrintToPdf()));
}

TEST_F(ReportPageTest, PrinterThatCannotStartTheJobIsAnError) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder is never created, so the output file cannot be opened and the job cannot begin.
    printer.setOutputFileName(QString::fromStdString((FDir / "no-such-folder/page.pdf").string()));
    EXPECT_THROW(FReport.Print(printer), EQRPrintError);
    // After the failed print the report must not keep a pointer to the printer, which is local to
    // this test.
    EXPECT_EQ(nullptr, FReport.QRPrinter());
}

TEST(QuickRep, NoUsablePrinterPrintsNothing) {
    // A print server that does not exist: the system has no printer at all.
    TTempDir dir("no-printer");
    // The environment belongs to the whole process, so these settings also hold for tests that run
    // later in it.
    setenv("CUPS_SERVER", (dir / "no-such-server.sock").c_str(), 1);
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    TestApplication();
    TQuickRep report;
    report.SetPrintIfEmpty(true);
    QPrinterInfo printer;
    EXPECT_FALSE(TQuickRep::UsablePrinter(printer));
    EXPECT_FALSE(report.Print());
}

} // namespace
