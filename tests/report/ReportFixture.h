// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Reports and layouts with the program's fonts and converters, a pinned clock that a
// test moves on, and a temporary folder for the files they write.

#include "ReportTestSupport.h"
#include "core/DateTime.h"
#include "pdf/PdfDoc.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfImages.h"
#include "report/PRJpegImage.h"
#include "report/PReport.h"

class ReportFixture : public ::testing::Test {
protected:
    // Before any member of a derived fixture: pages need their fonts when they are made.
    ReportFixture() {
        RegisterStandardFonts();
        RegisterStandardImageCreators();
    }
    void SetUp() override {
        SetClock([this] { return FMoment; });
    }
    void TearDown() override { SetClock({}); }

    // 31 January 2024, 09:05:07 plus the seconds.
    void SetMoment(int seconds) { FMoment = EncodeDateTime({2024, 1, 31, 9, 5, 7 + seconds, 0}); }
    // The text of the current page's content stream.
    static std::string PageContent(TPReport& report) {
        return report.Doc()->GetCanvas()->Contents()->StreamData()->Text();
    }
    // "n 0 obj" ... "endobj" CR LF of the object in the file's bytes.
    static std::string ObjectBytes(const std::string& file, int number) {
        std::string head = std::to_string(number) + " 0 obj\r\n";
        std::size_t start = file.find("\r\n" + head);
        if (start == std::string::npos) return {};
        start += 2;
        std::size_t end = file.find("endobj\r\n", start);
        return file.substr(start, end + 8 - start);
    }

    TDateTime FMoment = EncodeDateTime({2024, 1, 31, 9, 5, 7, 0});
    TTempDir FDir{"report"};
};

// The main window's one-page layout, built as it stores it: a 794 x 1123 page with
// margins 32, 32, 32, 20, a layout panel aligned to the client and the JPEG item at
// (44, 44), 640 x 960.
struct TSingleLayout {
    TSingleLayout() {
        Page.SetName("PRPage1");
        Page.SetBounds(0, 0, 794, 1123);
        Page.SetMarginBottom(20);
        Panel.SetName("PRLayoutPanel1");
        Panel.SetParent(&Page);
        Panel.SetAlign(alClient);
        Item.SetName("PRJpegImage1");
        Item.SetParent(&Panel);
        Item.SetBounds(44, 44, 640, 960);
    }
    TPReport Report;
    TPRPage Page;
    TPRLayoutPanel Panel;
    TPRJpegImage Item;
};
