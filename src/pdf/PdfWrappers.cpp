// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfWrappers.h"

// Fills PDF dictionaries from typed values: enumeration values become PDF names through the switch
// functions, while text, dates and flags become new objects stored under fixed keys. The
// information and catalog classes hold only a pointer to a dictionary, so SetData must supply one
// before a setter runs, and every change lands directly in that dictionary. Viewer settings go one
// level deeper, into a nested dictionary that is made on demand.
const char* PageLayoutName(TPdfPageLayout layout) {
    switch (layout) {
    case plSinglePage:
        return "SinglePage";
    case plOneColumn:
        return "OneColumn";
    case plTwoColumnLeft:
        return "TwoColumnLeft";
    case plTwoColumnRight:
        return "TwoColumnRight";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "SinglePage";
}

const char* PageModeName(TPdfPageMode mode) {
    switch (mode) {
    case pmUseNone:
        return "UseNone";
    case pmUseOutlines:
        return "UseOutlines";
    case pmUseThumbs:
        return "UseThumbs";
    case pmFullScreen:
        return "FullScreen";
    }
    return "UseNone";
}

const char* ViewerPreferenceKey(TPdfViewerPreference preference) {
    switch (preference) {
    case vpHideToolbar:
        return "HideToolbar";
    case vpHideMenubar:
        return "HideMenubar";
    case vpHideWindowUI:
        return "HideWindowUI";
    case vpFitWindow:
        return "FitWindow";
    case vpCenterWindow:
        return "CenterWindow";
    }
    return "HideToolbar";
}

void TPdfDictionaryWrapper::AddNameEntries(TPdfDictionary* dictionary,
                                           std::span<const TPDF_STR_TBL> table) {
    // Rows go in one by one, so when two rows share a key the later one replaces the earlier.
    for (const auto& row : table)
        dictionary->SetEntry(std::string(row.Key),
                             std::make_unique<TPdfName>(std::string(row.Value)));
}

void TPdfDictionaryWrapper::AddNumberEntries(TPdfDictionary* dictionary,
                                             std::span<const TPDF_INT_TBL> table) {
    for (const auto& row : table)
        dictionary->SetEntry(std::string(row.Key), std::make_unique<TPdfNumber>(row.Value));
}

// ---- TPdfInfo ----

void TPdfInfo::SetAuthor(const std::string& value) {
    FData->SetEntry("Author", std::make_unique<TPdfText>(value));
}
void TPdfInfo::SetCreator(const std::string& value) {
    FData->SetEntry("Creator", std::make_unique<TPdfText>(value));
}
void TPdfInfo::SetTitle(const std::string& value) {
    FData->SetEntry("Title", std::make_unique<TPdfText>(value));
}
void TPdfInfo::SetSubject(const std::string& value) {
    FData->SetEntry("Subject", std::make_unique<TPdfText>(value));
}
void TPdfInfo::SetKeywords(const std::string& value) {
    FData->SetEntry("Keywords", std::make_unique<TPdfText>(value));
}
void TPdfInfo::SetCreationDate(TDateTime value) {
    FData->SetEntry("CreationDate", std::make_unique<TPdfText>(DateText(value)));
}
void TPdfInfo::SetModDate(TDateTime value) {
    FData->SetEntry("ModDate", std::make_unique<TPdfText>(DateText(value)));
}

// ---- TPdfCatalog ----

namespace {

// Changing the existing name object leaves the order of the dictionary's entries alone; SetEntry
// serves only when LookupName finds nothing.
void SetNameInPlace(TPdfDictionary* dictionary, const std::string& key, const char* value) {
    if (TPdfName* name = dictionary->LookupName(key))
        name->SetValue(value);
    else
        dictionary->SetEntry(key, std::make_unique<TPdfName>(value));
}

} // namespace

void TPdfCatalog::SetPageLayout(TPdfPageLayout layout) {
    SetNameInPlace(FData, "PageLayout", PageLayoutName(layout));
}

void TPdfCatalog::SetPageMode(TPdfPageMode mode) {
    SetNameInPlace(FData, "PageMode", PageModeName(mode));
}

// Returns null only when the dictionary is missing and create is false, so a caller passing false
// must test the result. A new dictionary gets the catalog's registry and belongs to the catalog's
// entry; the pointer returned is just a view of it.
TPdfDictionary* TPdfCatalog::ViewerPreferences(bool create) {
    TPdfDictionary* prefs = FData->LookupDictionary("ViewerPreferences");
    if (!prefs && create)
        prefs = FData->SetEntry("ViewerPreferences",
                                std::make_unique<TPdfDictionary>(FData->Registry()));
    return prefs;
}

void TPdfCatalog::SetNonFullScreenPageMode(TPdfPageMode mode) {
    TPdfDictionary* prefs = ViewerPreferences(true);
    // Set afresh, unlike PageLayout and PageMode: the entry moves to the end.
    if (mode == pmUseOutlines || mode == pmUseThumbs)
        prefs->SetEntry("NonFullScreenPageMode", std::make_unique<TPdfName>(PageModeName(mode)));
    else
        prefs->RemoveEntry("NonFullScreenPageMode");
}

void TPdfCatalog::SetViewerPreference(TPdfViewerPreferences preferences) {
    // An empty set does not create a dictionary just to remove keys from it, but one that exists
    // is still cleared below.
    TPdfDictionary* prefs = ViewerPreferences(!preferences.Empty());
    if (!prefs) return;
    for (auto member :
         {vpHideToolbar, vpHideMenubar, vpHideWindowUI, vpFitWindow, vpCenterWindow}) {
        // For {vpHideToolbar, vpFitWindow} the bits are 1 + 8 = 9: HideToolbar and FitWindow are
        // set to true and the other three keys removed. NonFullScreenPageMode, in the same
        // dictionary, is left alone.
        if (preferences.Contains(member))
            prefs->SetEntry(ViewerPreferenceKey(member), std::make_unique<TPdfBoolean>(true));
        else
            prefs->RemoveEntry(ViewerPreferenceKey(member));
    }
}

void TPdfCatalog::SetPages(TPdfDictionary* node) {
    // A node of another type is ignored without an error, and an earlier Pages entry stays.
    if (DictionaryType(node) == "Pages") FData->SetReference("Pages", node);
}
