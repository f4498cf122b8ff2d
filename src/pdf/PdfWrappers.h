// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Typed views on registered dictionaries: the information dictionary and the
// catalog, and the tables and viewer settings used to fill them.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "pdf/PdfTypes.h"

class TPdfDest;

// Rows of constant tables that fill dictionaries (the font dictionaries use them).
struct TPDF_STR_TBL {
    std::string_view Key;
    std::string_view Value;
};
struct TPDF_INT_TBL {
    std::string_view Key;
    std::int32_t Value;
};

enum TPdfPageLayout { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPdfPageMode { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TPdfViewerPreference {
    vpHideToolbar,
    vpHideMenubar,
    vpHideWindowUI,
    vpFitWindow,
    vpCenterWindow
};
enum TPdfCompressionMethod { cmNone };

// The PDF names written for the values above.
const char* PageLayoutName(TPdfPageLayout layout);
const char* PageModeName(TPdfPageMode mode);
const char* ViewerPreferenceKey(TPdfViewerPreference preference);

// A set of viewer preferences, bit 0 for vpHideToolbar.
class TPdfViewerPreferences {
public:
    TPdfViewerPreferences() = default;
    TPdfViewerPreferences(std::initializer_list<TPdfViewerPreference> members) {
        for (auto m : members)
            FBits |= Bit(m);
    }
    bool Contains(TPdfViewerPreference member) const { return (FBits & Bit(member)) != 0; }
    bool Empty() const { return FBits == 0; }
    std::uint8_t Bits() const { return FBits; }

private:
    static std::uint8_t Bit(TPdfViewerPreference m) { return static_cast<std::uint8_t>(1u << m); }
    std::uint8_t FBits = 0;
};

// A typed view on a dictionary that the registry owns.
class TPdfDictionaryWrapper {
public:
    TPdfDictionaryWrapper() = default;
    virtual ~TPdfDictionaryWrapper() = default;
    TPdfDictionaryWrapper(const TPdfDictionaryWrapper&) = delete;
    TPdfDictionaryWrapper& operator=(const TPdfDictionaryWrapper&) = delete;

    virtual void SetData(TPdfDictionary* data) { FData = data; }
    TPdfDictionary* Data() const { return FData; }

    // SetEntry(Key, name Value) for each row, in order.
    static void AddNameEntries(TPdfDictionary* dictionary, std::span<const TPDF_STR_TBL> table);
    // SetEntry(Key, number Value) for each row, in order.
    static void AddNumberEntries(TPdfDictionary* dictionary, std::span<const TPDF_INT_TBL> table);

protected:
    TPdfDictionary* FData = nullptr;
};

// The information dictionary. Each setter replaces its entry and moves it to the end.
class TPdfInfo : public TPdfDictionaryWrapper {
public:
    void SetAuthor(const std::string& value);
    void SetCreator(const std::string& value);
    void SetTitle(const std::string& value);
    void SetSubject(const std::string& value);
    void SetKeywords(const std::string& value);
    // Both dates show the moment of the call (see DateText), whatever is passed.
    void SetCreationDate(TDateTime value);
    void SetModDate(TDateTime value);
};

// The document catalog.
class TPdfCatalog : public TPdfDictionaryWrapper {
public:
    // Replaces the name in place when the entry exists, so it keeps its position.
    void SetPageLayout(TPdfPageLayout layout);
    void SetPageMode(TPdfPageMode mode);
    // In the ViewerPreferences dictionary (made when missing): UseOutlines and
    // UseThumbs set NonFullScreenPageMode anew (it moves to the end), UseNone
    // and FullScreen remove it.
    void SetNonFullScreenPageMode(TPdfPageMode mode);
    // Each member present is set to true, each one absent removed.
    void SetViewerPreference(TPdfViewerPreferences preferences);
    // "Pages" := node, only when node is a Pages dictionary.
    void SetPages(TPdfDictionary* node);
    // Writes the open action's destination into "OpenAction", or removes the entry.
    void PrepareOpenAction();

    TPdfDest* OpenAction() const { return FOpenAction; }
    void SetOpenAction(TPdfDest* dest) { FOpenAction = dest; }

private:
    TPdfDictionary* ViewerPreferences(bool create);

    TPdfDest* FOpenAction = nullptr;
};
