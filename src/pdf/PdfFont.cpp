// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfFont.h"

#include "pdf/PdfKindRegistry.h"

namespace {

// The table is a function-local static, built on first use, so a registration made while another
// file's statics are still being initialized already finds it ready.
TPdfKindRegistry<TPdfFontClass>& FontClasses() {
    static TPdfKindRegistry<TPdfFontClass> classes;
    return classes;
}

} // namespace

TPdfFont::TPdfFont(TPdfObjectMgr*, const std::string& name) : FName(name) {}

int TPdfFont::CharWidth(const std::string&, int) {
    return 0;
}

// A null kind is not stored; it only removes the name.
void RegisterFontClass(const std::string& name, TPdfFontClass kind) {
    FontClasses().Register(name, kind);
}

TPdfFontClass FindFontClass(const std::string& name) {
    return FontClasses().Find(name);
}

void UnregisterFontClass(const std::string& name) {
    FontClasses().Unregister(name);
}
