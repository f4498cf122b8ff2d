// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's two print commands, printing through a print server of the test's own
// with a PDF queue as its default printer: the sheet the queue writes, the job's name, and
// where the picture lands.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "ModalAnswer.h"
#include "PrintedPage.h"
#include "ReportTestSupport.h"
#include "TestApplication.h"
#include "app/ImpressionImage.h"
#include "app/PictureButton.h"
#include "app/Principal.h"
#include "app/PrintCommand.h"
#include "app/ProgramStart.h"
#include "controls/ExTrackBar.h"
#include "controls/HelpContexts.h"
#include "controls/ImageAdapter.h"
#include "controls/ImageColorizer.h"
#include "controls/QRImageAdapter.h"
#include "printing/QRBand.h"

namespace {

// A print server started for one test (scripts/print-queue.sh), which the process's print
// calls reach through CUPS_SERVER; stopped with the object.
class TPrintServer {
public:
    // The script's exit code tells whether the server started, and the first line it prints is the
    // socket that CUPS_SERVER must name. These environment changes last beyond the object, since
    // the destructor only stops the server, so a later test that must not use this server sets
    // CUPS_SERVER itself.
    TPrintServer(const fs::path& folder, bool withQueue) : FFolder(folder) {
        const TRun run = RunProgram(LUMIVEL_PRINT_QUEUE_SCRIPT,
                                    {withQueue ? "start" : "start-empty", folder.string()});
        FStarted = run.ExitCode == 0;
        FError = run.Err;
        // Without a newline, find returns npos and substr takes the whole output.
        std::string socket = run.Out.substr(0, run.Out.find('\n'));
        setenv("CUPS_SERVER", socket.c_str(), 1);
        // Nothing of the user's own printer choice may take part.
        unsetenv("PRINTER");
        unsetenv("LPDEST");
        // The CUPS library also looks for a default printer in the user's home folder, so HOME is
        // moved into the test's own folder.
        setenv("HOME", folder.c_str(), 1);
        FSocket = socket;
    }
    ~TPrintServer() { RunProgram(LUMIVEL_PRINT_QUEUE_SCRIPT, {"stop", FFolder.string()}); }

    bool Started() const { return FStarted; }
    const std::string& Error() const { return FError; }
    // Waits until the server has no job left to do.
    bool WaitUntilIdle() const {
        // 600 rounds with a 100 ms pause give the server at least a minute; the time lpstat itself
        // takes comes on top.
        for (int i = 0; i < 600; ++i) {
            const TRun run = RunProgram("lpstat", {"-h", FSocket, "-o"});
            // Both halves are needed: an lpstat that fails may print nothing on its standard
            // output, which alone would look like an empty job list.
            if (run.ExitCode == 0 && run.Out.empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::vector<fs::path> PrintedFiles() const {
        std::vector<fs::path> files;
        for (const std::string& name : FolderEntries(FFolder / "pdf"))
            files.push_back(FFolder / "pdf" / name);
        return files;
    }
    // The job names of the page log ("JOB|NAME|PAGE|COPIES" per line), one per job.
    std::vector<std::string> JobNames() const {
        // For a line "7|Report|1|1" the bars are at a = 1 and b = 8, so the job is "7" and the
        // name is the 6 characters from position 2, "Report".
        std::vector<std::string> names;
        const std::string log = fs::exists(FFolder / "log/page_log")
                                    ? ReadWholeFile(FFolder / "log/page_log")
                                    : std::string();
        std::size_t start = 0;
        std::string lastJob;
        while (start < log.size()) {
            std::size_t end = log.find('\n', start);
            // A last line without a newline runs to the end of the log; start then passes
            // log.size() and the loop ends.
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(start, end - start);
            start = end + 1;
            // If there is no bar, a + 1 wraps round to 0 and the second search finds none either,
            // so the test below skips the line.
            const std::size_t a = line.find('|'), b = line.find('|', a + 1);
            if (a == std::string::npos || b == std::string::npos) continue;
            // A job has a line for each page, so a line with the same job as the one before adds
            // no name. This relies on a job's lines standing together in the log.
            if (line.substr(0, a) == lastJob) continue;
            lastJob = line.substr(0, a);
            names.push_back(line.substr(a + 1, b - a - 1));
        }
        return names;
    }

private:
    fs::path FFolder;
    std::string FSocket;
    bool FStarted = false;
    std::string FError;
};

class PrintCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        // The setting is static and would outlast the test, so TearDown sets it to 0 again.
        TQRImageAdapter::SetScreenPixelsPerInch(96);
    }
    void TearDown() override { TQRImageAdapter::SetScreenPixelsPerInch(0); }

    TPrincipalForm& Principal() { return FWindows->Principal(); }
    // Not part of SetUp, so that each test can point the environment at its own print server
    // before the windows exist.
    void MakeWindows() { FWindows = std::make_unique<TProgramWindows>(); }
    static void Click(TPictureButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(16, 16));
    }
    // Runs the command, answering the box it shows (if any) with the button; returns the
    // box's text, empty when none came (and fails when another dialog came).
    static QString RunAnswering(const std::function<void()>& command,
                                QMessageBox::StandardButton button = QMessageBox::Ok,
                                int* helpContext = nullptr) {
        QString text;
        // The watch must be in place before the command runs, because a modal box holds the
        // command in its own event loop until it is answered.
        TShownWatch<QDialog> shown([&](QDialog* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            text = box->text();
            // Written only when a box comes, so the caller gives the variable a starting value
            // that it can tell from the expected one.
            if (helpContext) *helpContext = HelpContextOf(box);
            // A box that lacks the wanted button is rejected, so that it cannot stay open and
            // block the command.
            if (QAbstractButton* b = box->button(button))
                b->click();
            else
                box->reject();
        });
        command();
        Settle();
        // With two boxes, text would hold only the last one's words, so a second box has to fail
        // here.
        EXPECT_LE(shown.Seen(), 1);
        return text;
    }
    // The one sheet printed: A4, the job's name, and the picture's box in millimetres.
    void ExpectOneSheetWithPicture(const TPrintServer& server, int pw, int ph, QColor colour) {
        // The PDF and the page log are complete only once the job has left the queue, so both are
        // read after this wait.
        ASSERT_TRUE(server.WaitUntilIdle());
        const std::vector<fs::path> files = server.PrintedFiles();
        ASSERT_EQ(1u, files.size());
        EXPECT_EQ("1", PdfInfoValue(files[0], "Pages"));
        EXPECT_TRUE(PdfInfoValue(files[0], "Page size").ends_with("pts (A4)"))
            << PdfInfoValue(files[0], "Page size");
        // Comparing the whole list also proves that there was exactly one job. The space at the
        // start belongs to the name.
        EXPECT_EQ(std::vector<std::string>{" Aperçu avant impression"}, server.JobNames());
        const int dpi = 150;
        const QImage page = RenderPdfPage(files[0], dpi);
        ASSERT_FALSE(page.isNull());
        const QRectF box = InkBoxMillimetres(page, dpi);
        const QRectF expected = FittedInItemAreaMm(pw, ph);
        // Two pixels of the rendered page: 2 x 25.4 / 150 is about 0.34 mm.
        const double tolerance = 2 * 25.4 / dpi;
        EXPECT_NEAR(expected.left(), box.left(), tolerance);
        EXPECT_NEAR(expected.top(), box.top(), tolerance);
        EXPECT_NEAR(expected.width(), box.width(), tolerance);
        EXPECT_NEAR(expected.height(), box.height(), tolerance);
        EXPECT_TRUE(
            kItemAreaMm.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(box));
        // Back from millimetres to pixels of the rendered page: 105 mm is 105 x 150 / 25.4, pixel
        // 620.
        const QColor centre = page.pixelColor(qRound(box.center().x() * dpi / 25.4),
                                              qRound(box.center().y() * dpi / 25.4));
        EXPECT_NEAR(colour.red(), centre.red(), 12);
        EXPECT_NEAR(colour.green(), centre.green(), 12);
        EXPECT_NEAR(colour.blue(), centre.blue(), 12);
    }

    std::unique_ptr<TProgramWindows> FWindows;
};

TEST_F(PrintCommandsTest, LeftPrintAsksThenPrintsTheUnadjustedSourceOnOneSheet) {
    TTempDir dir("print-left");
    TPrintServer server(dir.Path(), true);
    ASSERT_TRUE(server.Started()) << server.Error();
    MakeWindows();
    const TPicture source = SolidPicture(1280, 960);
    Principal().Image1->SetPictureOriginal(&source);
    // The slider changes the pane's picture, yet the sheet is expected in the plain source colour
    // at the end of the test.
    Principal().TrackBarLUMINOSITE->setValue(200);

    // Answered No: nothing is printed.
    const QString question =
        QStringLiteral("Voulez-vous vraiment imprimer cette image ?            ");
    // Starts at hcNone, so the check below fails if no box came to fill it in.
    int context = hcNone;
    EXPECT_EQ(question,
              RunAnswering([&] { Click(Principal().Image14); }, QMessageBox::No, &context));
    EXPECT_EQ(context, hcImpression); // F1 in the question opens the printing page
    ASSERT_TRUE(server.WaitUntilIdle());
    EXPECT_TRUE(server.PrintedFiles().empty());

    // The same server is used for both answers, so the count of one file below also covers the
    // refused print.
    EXPECT_EQ(question, RunAnswering([&] { Click(Principal().Image14); }, QMessageBox::Yes));
    ExpectOneSheetWithPicture(server, 1280, 960, QColor(40, 60, 120));
}

TEST_F(PrintCommandsTest, RightPrintPrintsThePaneWithoutAsking) {
    TTempDir dir("print-right");
    TPrintServer server(dir.Path(), true);
    ASSERT_TRUE(server.Started()) << server.Error();
    MakeWindows();
    const TPicture converted = SolidPicture(800, 1600);
    Principal().Image2->SetPicture(&converted);
    // An empty text means that no box was shown, so this command neither asks nor reports an
    // error.
    EXPECT_EQ(QString(), RunAnswering([&] { Click(Principal().Image22); }));
    ExpectOneSheetWithPicture(server, 800, 1600, QColor(40, 60, 120));
}

// Either pane: the first and only box says there is no printer; the left pane's question
// does not come first.
TEST_F(PrintCommandsTest, WithoutAnyQueueTheUserIsToldAndNothingPrints) {
    TTempDir dir("print-no-queue");
    TPrintServer server(dir.Path(), false);
    ASSERT_TRUE(server.Started()) << server.Error();
    MakeWindows();
    // Both panes are filled, so that an empty pane cannot be the reason why nothing prints.
    const TPicture picture = SolidPicture(800, 1600);
    Principal().Image1->SetPictureOriginal(&picture);
    Principal().Image2->SetPicture(&picture);
    for (TPictureButton* print : {Principal().Image14, Principal().Image22}) {
        SCOPED_TRACE(print->objectName().toStdString());
        EXPECT_EQ(QStringLiteral("Aucune imprimante n'est disponible."),
                  RunAnswering([&] { Click(print); }, QMessageBox::Yes));
    }
    ASSERT_TRUE(server.WaitUntilIdle());
    EXPECT_TRUE(server.PrintedFiles().empty());
    EXPECT_TRUE(server.JobNames().empty());
}

TEST_F(PrintCommandsTest, EmptyPanesPrintNothingAndAskNothing) {
    // No print server at all: a print that ran would say so in a box.
    TTempDir dir("print-empty");
    // The name lies in this test's own folder, where no socket is made. It also replaces the
    // address that an earlier test may have left in the environment.
    setenv("CUPS_SERVER", (dir / "no-server.sock").c_str(), 1);
    MakeWindows();
    EXPECT_EQ(QString(), RunAnswering([&] { Click(Principal().Image14); }));
    EXPECT_EQ(QString(), RunAnswering([&] { Click(Principal().Image22); }));
    // The report's image is still empty, so neither command handed it a picture.
    EXPECT_TRUE(FWindows->PrintReport().QRImage1->Picture().Empty());
}

TEST(QuickReportImage, HoldsItsBandAndPictureItemAtTheirPlaces) {
    TestApplication();
    TQuickReportImage report;
    EXPECT_EQ(" Aperçu avant impression", report.ReportTitle().toStdString());
    EXPECT_TRUE(report.PrintIfEmpty());
    EXPECT_FALSE(report.ShowProgress);
    // An A4 sheet at 96 pixels to the inch: 210 mm x 96 / 25.4 is 793.7, rounded to 794, and 297
    // mm gives 1123. The band's offset of 38 pixels is the 10 mm margin in the same way.
    EXPECT_EQ(794, report.Width());
    EXPECT_EQ(1123, report.Height());
    EXPECT_EQ(1, report.PrinterSettings.Copies);
    EXPECT_EQ(10.0, report.Page.TopMargin);
    EXPECT_EQ(297.0, report.Page.Length);
    EXPECT_EQ(210.0, report.Page.Width);
    ASSERT_NE(report.QRBand1, nullptr);
    EXPECT_EQ((TRect{38, 38, 38 + 718, 38 + 1082}), report.QRBand1->BoundsRect());
    // In tenths of a millimetre: 718 pixels x 254 / 96 is 1899.71, and 1082 pixels give 2862.79.
    EXPECT_NEAR(1899.71, report.QRBand1->Size().Width(), 0.005);
    EXPECT_NEAR(2862.79, report.QRBand1->Size().Height(), 0.005);
    ASSERT_NE(report.QRImage1, nullptr);
    EXPECT_EQ(&report, report.QRImage1->Parent()) << "on the report, not on the band";
    // Counted from the report's corner, because the report is the parent. The item still lies
    // wholly within the band's rectangle, which runs from 38 to 756 across and from 38 to 1120
    // down.
    EXPECT_EQ((TRect{77, 79, 77 + 640, 79 + 960}), report.QRImage1->BoundsRect());
    EXPECT_TRUE(report.QRImage1->Center());
    EXPECT_TRUE(report.QRImage1->Stretch());
}

} // namespace
