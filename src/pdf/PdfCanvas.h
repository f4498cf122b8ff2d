// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The writer of page content. Operators go to the current page's content
// stream, one per line ending with LF, every number through FormatOperand:
//
//     DrawXObject("Img", 10, 20, 300, 400)    q\n
//                                             300 0 0 400 10 20 cm\n
//                                             /Img Do\n
//                                             Q\n
//
// and the fonts and XObjects they name are added to the page's Resources.

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/PdfTypes.h"

class TPdfDoc;
class TPdfFont;

// The text state of the current page. Only the font and its size are ever
// written as operators.
class TPdfCanvasAttribute {
public:
    // Each setter checks its range (inclusive, NaN refused) and keeps the old
    // value when it fails with EPdfInvalidValue.
    void SetWordSpace(float value);       // >= 0
    void SetCharSpace(float value);       // -30 .. 300
    void SetFontSize(float value);        // 0 .. 300
    void SetHorizontalScaling(int value); // 10 .. 300, a percentage
    void SetLeading(float value);         // 0 .. 300
    void SetFont(TPdfFont* font) { FFont = font; }

    float WordSpace() const { return FWordSpace; }
    float CharSpace() const { return FCharSpace; }
    float FontSize() const { return FFontSize; }
    TPdfFont* Font() const { return FFont; }
    float Leading() const { return FLeading; }
    std::uint16_t HorizontalScaling() const { return FHorizontalScaling; }

private:
    float FWordSpace = 0;
    float FCharSpace = 0;
    float FFontSize = 0;
    TPdfFont* FFont = nullptr;
    float FLeading = 0;
    std::uint16_t FHorizontalScaling = 0;
};

class TPdfCanvas {
public:
    explicit TPdfCanvas(TPdfDoc* doc);
    TPdfCanvas(const TPdfCanvas&) = delete;
    TPdfCanvas& operator=(const TPdfCanvas&) = delete;

    // Keeps the text state of the page left as hidden entries of it, then makes
    // the page current: its recorded text state comes back, or a new page gets
    // the default font (Arial 10) and text state.
    void SetPage(TPdfDictionary* page);
    TPdfDictionary* GetPage() const;
    TPdfDoc* GetDoc() const;
    TPdfCanvasAttribute* Attribute() const { return FAttr.get(); }
    TPdfStream* Contents() const { return FContents; }

    // A silent canvas writes no content (resources are still added).
    bool Silent() const { return FSilent; }
    void SetSilent(bool value) { FSilent = value; }

    void SetFont(const std::string& name, float size);
    // Change the width (third item) or height (fourth) of the page's MediaBox.
    void SetPageWidth(std::int32_t width);
    void SetPageHeight(std::int32_t height);

    // The XObject fills the rectangle whose lower-left corner is (x, y).
    void DrawXObject(const std::string& name, float x, float y, float width, float height);
    // The same for an image stored turned or mirrored as the orientation (an EXIF
    // orientation value) says: the matrix turns it upright into the rectangle, so that its
    // data need not change. Orientation 1 writes what DrawXObject writes.
    void DrawXObjectOriented(const std::string& name, float x, float y, float width, float height,
                             int orientation);
    // The same, clipped to the clip rectangle.
    void DrawXObjectEx(const std::string& name, float x, float y, float width, float height,
                       float clipX, float clipY, float clipWidth, float clipHeight,
                       int orientation = 1);

    void SaveState();                                                        // q
    void RestoreState();                                                     // Q
    void ConcatMatrix(float a, float b, float c, float d, float e, float f); // a b c d e f cm
    void AppendRectangle(float x, float y, float width, float height);       // x y w h re
    void ClipNonZero();                                                      // W
    void EndPathNoPaint();                                                   // n
    void SelectFont(const std::string& resource, float size);                // /F0 10 Tf
    void PaintXObject(const std::string& name);                              // /name Do
    // Appends the text to the content stream, unless silent or without a page.
    void EmitOperator(const std::string& text);

private:
    friend class TPdfDoc;
    // Forgets the page without touching it (its document is being freed).
    void Detach();
    TPdfStream* RegisterXObjectOnPage(const char* operation, const std::string& name);
    // The matrix that places an image stored as the orientation says upright into the
    // rectangle whose lower-left corner is (x, y).
    void ConcatOrientedMatrix(float x, float y, float width, float height, int orientation);

    TPdfStream* FContents = nullptr;
    TPdfDictionary* FPage = nullptr;
    TPdfDoc* FDoc;
    std::unique_ptr<TPdfCanvasAttribute> FAttr;
    bool FSilent = false;
};
