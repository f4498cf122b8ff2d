// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Picture-to-image converters: they turn a picture of the graphics layer into a
// free-standing image XObject that a document can register (TPdfDoc::AddImage).
// Converters know nothing of documents, pages or names.
//
// A converter kind is registered once, at program start, under a name:
//
//     RegisterImageCreator<TPdfBitmapImage>("Pdf-Bitmap");
//     auto image = ConvertPicture(bitmap, "Pdf-Bitmap");   // a new converter per call
//
// A 2 x 1 bitmap with a palette whose entries are red and white converts to
//
//     /Type /XObject  /Subtype /Image
//     /ColorSpace [/Indexed /DeviceRGB 255 <FF0000 FFFFFF 000000 ... 000000 > ]
//     /Width 2  /Height 1  /BitsPerComponent 8
//
// with the two data bytes 00 01; a true-colour bitmap gives /DeviceRGB and three
// bytes per pixel, red, green, blue, rows from the top without padding.

#include <memory>
#include <string>

#include "pdf/PdfTypes.h"

class TGraphic;
class TBitmap;

// The base of all converters; it holds no state.
class TPdfImageCreator {
public:
    virtual ~TPdfImageCreator() = default;
    // A new image for the picture; the base class makes none (nullptr).
    virtual std::unique_ptr<TPdfImage> CreateImage(const TGraphic& picture);

protected:
    // [/Indexed /DeviceRGB 255 <lookup>] for an 8-bit bitmap with a palette; the
    // lookup text always has 256 entries (1,794 bytes). Fails with
    // EPdfInvalidImageFormat for another pixel format or an empty palette.
    std::unique_ptr<TPdfArray> CreateIndexedColorSpace(const TBitmap& bitmap);
};

// Palette bitmaps become 8-bit indexed images, every other picture 24-bit DeviceRGB.
class TPdfBitmapImage : public TPdfImageCreator {
public:
    std::unique_ptr<TPdfImage> CreateImage(const TGraphic& picture) override;
};

// A converter kind: makes a new converter.
using TPdfImageCreatorClass = std::unique_ptr<TPdfImageCreator> (*)();

template <class TCreator> std::unique_ptr<TPdfImageCreator> ConstructImageCreator() {
    return std::make_unique<TCreator>();
}

// Registers the kind under the name; a second registration of a name replaces the first.
void RegisterImageCreator(const std::string& name, TPdfImageCreatorClass kind);
template <class TCreator> void RegisterImageCreator(const std::string& name) {
    RegisterImageCreator(name, &ConstructImageCreator<TCreator>);
}
// The kind registered under the name (matched exactly), or nullptr.
TPdfImageCreatorClass FindImageCreator(const std::string& name);
// Forgets the name (for tests).
void UnregisterImageCreator(const std::string& name);

// Converts the picture with a new converter of the named kind, which is discarded
// afterwards, also on failure. An unknown name fails with the general Exception
// "AddImage --InvalidImageClassName:<name>" before anything is made.
std::unique_ptr<TPdfImage> ConvertPicture(const TGraphic& picture, const std::string& name);

// "Pdf-Bitmap" and "Pdf-Jpeg". Program start calls it; calling it again changes nothing.
void RegisterStandardImageCreators();
