// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfCanvas.h"

#include <cmath>

#include "pdf/PdfDoc.h"

namespace {

// Both bounds are inclusive. A NaN fails both comparisons, so the setters that use this reject it.
bool InRange(float value, float low, float high) {
    return value >= low && value <= high;
}

// Linear scan by exact key. Callers test with it before SetReference, so a resource the page
// already lists is not registered again.
bool HasKey(const TPdfDictionary* dictionary, const std::string& key) {
    for (int i = 0; i < dictionary->EntryCount(); ++i)
        if (dictionary->EntryAt(i)->Key() == key) return true;
    return false;
}

} // namespace

// The error messages of the canvas are kept exactly as callers and files compare them, odd
// wording included: SetFontSize fails with "SetCharSpace --invalid font size", the scaling
// and leading setters speak of a font size too, and GetDoc says "documant". Do not correct
// them.

// ---- TPdfCanvasAttribute ----

void TPdfCanvasAttribute::SetWordSpace(float value) {
    // The negated test also catches NaN, which value < 0 would let through. There is no upper
    // limit.
    if (!(value >= 0)) throw EPdfInvalidValue("SetWordSpace --invalid word space");
    FWordSpace = value;
}

void TPdfCanvasAttribute::SetCharSpace(float value) {
    if (!InRange(value, -30, 300)) throw EPdfInvalidValue("SetCharSpace --invalid char space");
    FCharSpace = value;
}

void TPdfCanvasAttribute::SetFontSize(float value) {
    if (!InRange(value, 0, 300)) throw EPdfInvalidValue("SetCharSpace --invalid font size");
    FFontSize = value;
}

void TPdfCanvasAttribute::SetHorizontalScaling(int value) {
    // Tested as an int, before the narrowing below: 65636 would otherwise wrap to 100 in 16 bits
    // and pass.
    if (value < 10 || value > 300)
        throw EPdfInvalidValue("SetHorizontalScaling --invalid font size");
    FHorizontalScaling = static_cast<std::uint16_t>(value);
}

void TPdfCanvasAttribute::SetLeading(float value) {
    if (!InRange(value, 0, 300)) throw EPdfInvalidValue("SetLeading --invalid font size");
    FLeading = value;
}

// ---- TPdfCanvas ----

TPdfCanvas::TPdfCanvas(TPdfDoc* doc) : FDoc(doc), FAttr(std::make_unique<TPdfCanvasAttribute>()) {}

TPdfDictionary* TPdfCanvas::GetPage() const {
    if (!FPage) throw EPdfInvalidOperation("GetPage --the Page is nil");
    return FPage;
}

TPdfDoc* TPdfCanvas::GetDoc() const {
    if (!FDoc) throw EPdfInvalidOperation("ERROR: GetDoc documant is nil.");
    return FDoc;
}

// Drops the page, its stream and the font but keeps the document and the other text attributes.
// With no font set, the next SetPage has nothing to save; with no stream, EmitOperator writes
// nothing.
void TPdfCanvas::Detach() {
    FPage = nullptr;
    FContents = nullptr;
    FAttr->SetFont(nullptr);
}

void TPdfCanvas::SetPage(TPdfDictionary* page) {
    // The page left behind keeps its text state, so it can be taken up again.
    if (FPage && FAttr->Font()) {
        // These keys must stay the same as those read back below. _Font doubles as the marker that
        // a saved state exists, so it has to be written along with the rest.
        FPage->SetHiddenEntry("_Font", std::make_unique<TPdfName>(FAttr->Font()->Name()));
        FPage->SetHiddenEntry("_Font_Size", std::make_unique<TPdfReal>(FAttr->FontSize()));
        FPage->SetHiddenEntry("_Word_Space", std::make_unique<TPdfReal>(FAttr->WordSpace()));
        FPage->SetHiddenEntry("_Char_Space", std::make_unique<TPdfReal>(FAttr->CharSpace()));
        FPage->SetHiddenEntry("_HScalling",
                              std::make_unique<TPdfNumber>(FAttr->HorizontalScaling()));
        FPage->SetHiddenEntry("_Leading", std::make_unique<TPdfReal>(FAttr->Leading()));
    }
    // Comes after the save, so leaving for no page at all still stores the state of the old one.
    if (!page) {
        Detach();
        return;
    }
    FPage = page;
    // Null when the entry is missing or not a stream. Operators are then dropped, while resources
    // and attributes are still updated.
    FContents = dynamic_cast<TPdfStream*>(page->Lookup("Contents"));

    // A page with saved state only gets its attributes back. They are set directly, not through
    // SetFont, so no Tf operator is written to its contents.
    if (TPdfName* font = page->LookupName("_Font")) {
        // A missing entry reads as 0, which each of the setters below accepts.
        auto real = [&](const char* key) {
            TPdfReal* r = page->LookupReal(key);
            return r ? static_cast<float>(r->Value()) : 0.0f;
        };
        FAttr->SetFont(GetDoc()->GetFont(font->Value()));
        FAttr->SetFontSize(real("_Font_Size"));
        FAttr->SetWordSpace(real("_Word_Space"));
        FAttr->SetCharSpace(real("_Char_Space"));
        TPdfNumber* scaling = page->LookupNumber("_HScalling");
        FAttr->SetHorizontalScaling(scaling ? scaling->Value() : 100);
        FAttr->SetLeading(real("_Leading"));
        return;
    }
    // Clearing the font defeats the early return in SetFont. Without it, moving from a page in
    // Arial 10 to a new one would leave the new page with neither the font resource nor a Tf
    // operator.
    FAttr->SetFont(nullptr);
    SetFont("Arial", 10);
    FAttr->SetCharSpace(0);
    FAttr->SetWordSpace(0);
    FAttr->SetHorizontalScaling(100);
    FAttr->SetLeading(0);
}

// Looks the font up in the document, lists it in the page's Font resources under its Name entry,
// selects it in the contents, then records it in the attributes. Repeating the current font and
// size does nothing.
void TPdfCanvas::SetFont(const std::string& name, float size) {
    TPdfFont* font = GetDoc()->GetFont(name);
    if (font == FAttr->Font() && size == FAttr->FontSize()) return;

    TPdfName* resourceName = font->Data()->LookupName("Name");
    std::string key = resourceName ? resourceName->Value() : std::string();
    TPdfDictionary* fonts = PageResource(GetPage(), "Font");
    if (!HasKey(fonts, key)) fonts->SetReference(key, font->Data());
    if (FContents) {
        std::string resource = "/";
        resource += EscapeName(key);
        SelectFont(resource, size);
    }

    FAttr->SetFont(font);
    FAttr->SetFontSize(size);
}

// Item 2 of MediaBox is the right edge, which equals the width when the box starts at 0. A missing
// box, or an item that is not a TPdfNumber, throws and changes nothing.
void TPdfCanvas::SetPageWidth(std::int32_t width) {
    TPdfArray* mediaBox = GetPage()->LookupArray("MediaBox");
    auto* item = mediaBox ? dynamic_cast<TPdfNumber*>(mediaBox->ItemAt(2)) : nullptr;
    if (!item) throw EPdfInvalidOperation("Can not chenge width of this page..");
    item->SetValue(width);
}

void TPdfCanvas::SetPageHeight(std::int32_t height) {
    TPdfArray* mediaBox = GetPage()->LookupArray("MediaBox");
    auto* item = mediaBox ? dynamic_cast<TPdfNumber*>(mediaBox->ItemAt(3)) : nullptr;
    if (!item) throw EPdfInvalidOperation("Can not chenge width of this page..");
    item->SetValue(height);
}

// The lookup comes first, so an unknown name throws before the page's resources are touched. The
// operation only labels that error.
TPdfStream* TPdfCanvas::RegisterXObjectOnPage(const char* operation, const std::string& name) {
    TPdfStream* xobject = GetDoc()->FindXObject(name);
    if (!xobject) throw EPdfInvalidValue(std::string(operation) + " --XObject not found: " + name);
    TPdfDictionary* xobjects = PageResource(GetPage(), "XObject");
    // The key is the name asked for, while painting uses the object's own Name entry, so the two
    // must agree for the Do operator to find the resource.
    if (!HasKey(xobjects, name)) xobjects->SetReference(name, xobject);
    return xobject;
}

namespace {
std::string XObjectName(TPdfStream* xobject) {
    TPdfName* name = xobject->StreamDict()->LookupName("Name");
    return name ? name->Value() : std::string();
}
} // namespace

void TPdfCanvas::DrawXObject(const std::string& name, float x, float y, float width, float height) {
    TPdfStream* xobject = RegisterXObjectOnPage("DrawXObject", name);
    SaveState();
    // Maps the unit square, in which an XObject image is drawn, onto the rectangle: with x 50, y
    // 60, width 200 and height 100, corner (1, 1) lands on (250, 160).
    ConcatMatrix(width, 0, 0, height, x, y);
    PaintXObject(XObjectName(xobject));
    RestoreState();
}

void TPdfCanvas::ConcatOrientedMatrix(float x, float y, float width, float height,
                                      int orientation) {
    // Image space (u, v), v upwards, onto the rectangle: the stored picture's column u and
    // row 1 - v land where the upright picture shows them.
    struct TMatrix {
        float A, B, C, D, E, F; // in units of the width, the height, and offsets of them
    };
    // Indexed directly by orientation. Rows 0 and 1 only keep the index aligned, as the test below
    // handles those values.
    static constexpr TMatrix kMatrices[9] = {
        {1, 0, 0, 1, 0, 0},   {1, 0, 0, 1, 0, 0},  {-1, 0, 0, 1, 1, 0},
        {-1, 0, 0, -1, 1, 1}, {1, 0, 0, -1, 0, 1}, {0, -1, -1, 0, 1, 1},
        {0, -1, 1, 0, 0, 1},  {0, 1, 1, 0, 0, 0},  {0, 1, -1, 0, 1, 0}};
    if (orientation < 2 || orientation > 8) return ConcatMatrix(width, 0, 0, height, x, y);
    const TMatrix& m = kMatrices[orientation];
    // A, C and E feed the x result and scale with the width; B, D and F feed y and scale with the
    // height. Orientation 6 gives (0, -height, width, 0, x, y + height), so the stored top-left
    // corner (0, 1) lands on the top right, (x + width, y + height).
    ConcatMatrix(m.A * width, m.B * height, m.C * width, m.D * height, x + m.E * width,
                 y + m.F * height);
}

void TPdfCanvas::DrawXObjectOriented(const std::string& name, float x, float y, float width,
                                     float height, int orientation) {
    if (orientation < 2 || orientation > 8) return DrawXObject(name, x, y, width, height);
    TPdfStream* xobject = RegisterXObjectOnPage("DrawXObjectOriented", name);
    SaveState();
    ConcatOrientedMatrix(x, y, width, height, orientation);
    PaintXObject(XObjectName(xobject));
    RestoreState();
}

void TPdfCanvas::DrawXObjectEx(const std::string& name, float x, float y, float width, float height,
                               float clipX, float clipY, float clipWidth, float clipHeight,
                               int orientation) {
    TPdfStream* xobject = RegisterXObjectOnPage("DrawXObjectEx", name);
    SaveState();
    // The clip is set before the matrix, so its rectangle is in the caller's coordinates, not in
    // image units. W only marks the path for clipping and takes effect with the n that ends it;
    // the closing Q lifts the clip again.
    AppendRectangle(clipX, clipY, clipWidth, clipHeight);
    ClipNonZero();
    EndPathNoPaint();
    ConcatOrientedMatrix(x, y, width, height, orientation);
    PaintXObject(XObjectName(xobject));
    RestoreState();
}

// ---- operators ----

void TPdfCanvas::EmitOperator(const std::string& text) {
    // Every operator passes through here, so the silent flag or a missing stream suppresses them
    // all alike.
    if (!FSilent && FContents) WriteBytes(text, *FContents->StreamData());
}

// Each q needs its Q: the matrix and clip set in between would otherwise carry over to whatever is
// drawn next.
void TPdfCanvas::SaveState() {
    EmitOperator("q\n");
}
void TPdfCanvas::RestoreState() {
    EmitOperator("Q\n");
}
void TPdfCanvas::ClipNonZero() {
    EmitOperator("W\n");
}
void TPdfCanvas::EndPathNoPaint() {
    EmitOperator("n\n");
}

void TPdfCanvas::ConcatMatrix(float a, float b, float c, float d, float e, float f) {
    std::string text;
    for (float v : {a, b, c, d, e, f}) {
        text += FormatOperand(v);
        text += ' ';
    }
    text += "cm\n";
    EmitOperator(text);
}

void TPdfCanvas::AppendRectangle(float x, float y, float width, float height) {
    std::string text;
    for (float v : {x, y, width, height}) {
        text += FormatOperand(v);
        text += ' ';
    }
    text += "re\n";
    EmitOperator(text);
}

// The resource must arrive escaped and with its leading slash, unlike the name given to
// PaintXObject, which adds both itself.
void TPdfCanvas::SelectFont(const std::string& resource, float size) {
    std::string text = resource;
    text += ' ';
    text += FormatOperand(size);
    text += " Tf\n";
    EmitOperator(text);
}

void TPdfCanvas::PaintXObject(const std::string& name) {
    // Escaped as the resource key is, so the two always match.
    std::string text = "/";
    text += EscapeName(name);
    text += " Do\n";
    EmitOperator(text);
}
