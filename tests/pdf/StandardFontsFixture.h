// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/DateTime.h"
#include "pdf/PdfDoc.h"
#include "pdf/PdfFonts.h"

inline std::string WrittenValue(TPdfObject& object) {
    TMemoryStream out;
    object.WriteValue(out);
    return out.Text();
}

// Documents with the real standard fonts registered, as program start leaves
// them, and a clock pinned to 31 January 2024, 09:05:07 local time.
class StandardFontsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStandardFonts();
        SetClock([this] { return FMoment; });
    }
    void TearDown() override { SetClock({}); }

    void PinClock(int secondsAfterStart) {
        FMoment = EncodeDateTime({2024, 1, 31, 9, 5, 7 + secondsAfterStart, 0});
    }
    std::string Saved(TPdfDoc& doc) {
        TMemoryStream out;
        doc.SaveToStream(out);
        return out.Text();
    }

    TDateTime FMoment = EncodeDateTime({2024, 1, 31, 9, 5, 7, 0});
};
