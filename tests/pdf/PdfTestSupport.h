// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "../support/FailsWith.h"
#include "core/DateTime.h"
#include "pdf/PdfDoc.h"

// The bytes an object writes as its value, or in place.
inline std::string ValueBytes(TPdfObject& object) {
    TMemoryStream out;
    object.WriteValue(out);
    return out.Text();
}
inline std::string InPlaceBytes(TPdfObject& object) {
    TMemoryStream out;
    object.WriteTo(out);
    return out.Text();
}
inline std::string DataBytes(const TPdfStream& stream) {
    return stream.StreamData()->Text();
}

// A stand-in font kind with the dictionary the standard fonts write, without
// widths: enough for documents to get their default font.
class TStandInFont : public TPdfFont {
public:
    TStandInFont(TPdfObjectMgr* registry, const std::string& name) : TPdfFont(registry, name) {
        static const TPDF_STR_TBL kNames[] = {
            {"Type", "Font"}, {"Subtype", "Type1"}, {"Encoding", "WinAnsiEncoding"}};
        static const TPDF_INT_TBL kNumbers[] = {{"FirstChar", 32}, {"LastChar", 255}};
        auto* dict = new TPdfDictionary(registry);
        registry->AddObject(dict);
        AddNameEntries(dict, kNames);
        AddNumberEntries(dict, kNumbers);
        dict->SetEntry("BaseFont",
                       std::make_unique<TPdfName>(name == "Arial" ? "Helvetica" : name));
        SetData(dict);
    }
};

// 31 January 2024, 09:05:07, local time.
inline TDateTime PinnedMoment(int secondsLater = 0) {
    return EncodeDateTime({2024, 1, 31, 9, 5, 7 + secondsLater, 0});
}

// Documents with a pinned clock and stand-in fonts under "Arial" and "Times-Roman".
class PdfDocFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock([this] { return FMoment; });
        RegisterFontClass<TStandInFont>("Arial");
        RegisterFontClass<TStandInFont>("Times-Roman");
    }
    void TearDown() override {
        SetClock({});
        UnregisterFontClass("Arial");
        UnregisterFontClass("Times-Roman");
    }
    std::string Saved(TPdfDoc& doc) {
        TMemoryStream out;
        doc.SaveToStream(out);
        return out.Text();
    }

    TDateTime FMoment = PinnedMoment();
};
