// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The font base class and the process-wide font registry.
//
// A font kind is registered once, at program start, under an alias:
//
//     class TPdfArial : public TPdfFont {
//     public:
//         TPdfArial(TPdfObjectMgr* registry, const std::string& name);  // builds,
//     };                                   // registers and SetData()s its dictionary
//     RegisterFontClass<TPdfArial>("Arial");
//
// TPdfDoc::GetFont("Arial") then creates one TPdfArial per document through
// the kind, and gives its dictionary the resource name "Name" /F0, /F1, ... in
// creation order. A name with no kind fails with the general Exception
// "CreateFont --InvalidFontName:<name>". Names are matched exactly (case-sensitive).

#include <memory>
#include <string>

#include "pdf/PdfWrappers.h"

class TPdfFont : public TPdfDictionaryWrapper {
public:
    // The constructor of a concrete font makes its dictionary, registers it
    // with the registry and hands it to SetData; the base class makes none.
    TPdfFont(TPdfObjectMgr* registry, const std::string& name);

    // The width of the character at the 1-based index of the text; the base class gives 0.
    virtual int CharWidth(const std::string& text, int index);

    // The alias the font was created under.
    const std::string& Name() const { return FName; }

protected:
    std::string FName;
};

// A font kind: makes a font of one class for a document's registry and an alias.
using TPdfFontClass = std::unique_ptr<TPdfFont> (*)(TPdfObjectMgr* registry,
                                                    const std::string& name);

template <class TFont>
std::unique_ptr<TPdfFont> ConstructFont(TPdfObjectMgr* registry, const std::string& name) {
    return std::make_unique<TFont>(registry, name);
}

// Registers the kind under the name; a second registration of a name replaces the first.
void RegisterFontClass(const std::string& name, TPdfFontClass kind);
template <class TFont> void RegisterFontClass(const std::string& name) {
    RegisterFontClass(name, &ConstructFont<TFont>);
}
// The kind registered under the name, or nullptr.
TPdfFontClass FindFontClass(const std::string& name);
// Forgets the name (for program end and for tests).
void UnregisterFontClass(const std::string& name);
