// SPDX-License-Identifier: GPL-2.0-or-later
// Whole documents, written to disk and opened by real PDF readers, and the
// one-page document compared byte for byte with a file written by hand.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "RunProcess.h"
#include "StandardFontsFixture.h"
#include "WholeFile.h"
#include "pdf/PdfOutlines.h"

namespace {

namespace fs = std::filesystem;

using TRun = TProcessResult;

// The process id in the directory name keeps test programs running side by side from overwriting
// or deleting each other's documents. Each test gets the directory freshly made and loses it
// afterwards.
class PdfReadersTest : public StandardFontsFixture {
protected:
    void SetUp() override {
        StandardFontsFixture::SetUp();
        FDir = fs::temp_directory_path() / ("lumivel-pdf-fonts-" + std::to_string(getpid()));
        fs::create_directories(FDir);
    }
    void TearDown() override {
        // With an error code argument remove_all reports failure without throwing, so a leftover
        // file cannot stop the base TearDown from resetting the clock.
        std::error_code ignored;
        fs::remove_all(FDir, ignored);
        StandardFontsFixture::TearDown();
    }

    fs::path FDir;
};

TEST_F(PdfReadersTest, ThreePagesWithOutlineRootPassEveryReader) {
    TPdfDoc doc;
    doc.SetUseOutlines(true);
    doc.StartDocument();
    for (int i = 0; i < 3; ++i)
        doc.AddPage();
    fs::path file = FDir / "three-pages.pdf";
    {
        // The stream is closed and its block left before the first external program opens the
        // file, so the readers see the finished document.
        TFileStream out(file.string(), TFileStream::TMode::fmCreate);
        doc.SaveToStream(out);
        out.Close();
    }
    const std::string name = file.string();

    TRun qpdf = RunProcess({"qpdf", "--check", name});
    EXPECT_EQ(0, qpdf.ExitCode) << qpdf.Out << qpdf.Err;
    // The exit code alone is not relied on: the success sentence must be there, and no warning may
    // stand beside it.
    EXPECT_NE(std::string::npos, qpdf.Out.find("No syntax or stream encoding errors found"))
        << qpdf.Out;
    EXPECT_EQ(std::string::npos, qpdf.Out.find("WARNING")) << qpdf.Out;
    EXPECT_EQ("", qpdf.Err);

    TRun info = RunProcess({"pdfinfo", name});
    EXPECT_EQ(0, info.ExitCode) << info.Err;
    // The blanks belong to pdfinfo's column layout, and the closing line break keeps a count such
    // as 30 from matching.
    EXPECT_NE(std::string::npos, info.Out.find("Pages:           3\n")) << info.Out;
    EXPECT_NE(std::string::npos, info.Out.find("Page size:       596 x 842 pts")) << info.Out;
    EXPECT_NE(std::string::npos, info.Out.find("Producer:        Vellumor version 0.9"))
        << info.Out;
    EXPECT_EQ("", info.Err);

    TRun mutool = RunProcess({"mutool", "info", name});
    EXPECT_EQ(0, mutool.ExitCode) << mutool.Err;
    EXPECT_NE(std::string::npos, mutool.Out.find("Pages: 3")) << mutool.Out;
    EXPECT_NE(std::string::npos, mutool.Out.find("Helvetica")) << mutool.Out;
    EXPECT_EQ("", mutool.Err);

    // The document has an outline root but no entry is added to it, so the listing itself is not
    // compared; reading it just has to succeed without a message.
    TRun outline = RunProcess({"mutool", "show", name, "outline"});
    EXPECT_EQ(0, outline.ExitCode) << outline.Err;
    EXPECT_EQ("", outline.Err);

    // Ghostscript repairs quietly; it reports what it repaired on standard output.
    TRun gs = RunProcess({"gs", "-q", "-sDEVICE=nullpage", "-dBATCH", "-dNOPAUSE", "-dSAFER",
                          "-dPDFSTOPONERROR", name});
    EXPECT_EQ(0, gs.ExitCode) << gs.Out << gs.Err;
    EXPECT_EQ("", gs.Err);
    EXPECT_EQ("", gs.Out);
}

TEST_F(StandardFontsFixture, OnePageDocumentMatchesTheHandWrittenFile) {
    TPdfDoc doc;
    doc.StartDocument(); // CreationDate 09:05:07
    doc.AddPage();
    // The clock moves on two seconds between StartDocument and saving, so the two dates differ and
    // a mix-up of them would show in the comparison.
    PinClock(2); // ModDate 09:05:09
    std::string expected =
        ReadWholeFile(fs::path(LUMIVEL_TESTDATA_DIR) / "pdf" / "one-page-helvetica.pdf");
    // Without reference bytes the comparison below would only print the whole document as a
    // difference, so the test stops here.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, Saved(doc));
}

} // namespace
