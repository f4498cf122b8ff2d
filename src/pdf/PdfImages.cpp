// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfImages.h"

#include <vector>

#include "graphics/Bitmap.h"
#include "pdf/PdfJpegImage.h"
#include "pdf/PdfKindRegistry.h"

namespace {

// Built on first use and separate from the font table, so a converter and a font may have the same
// name without replacing each other.
TPdfKindRegistry<TPdfImageCreatorClass>& CreatorClasses() {
    static TPdfKindRegistry<TPdfImageCreatorClass> classes;
    return classes;
}

void AddImageHeader(TPdfDictionary* dict) {
    dict->SetEntry("Type", std::make_unique<TPdfName>("XObject"));
    dict->SetEntry("Subtype", std::make_unique<TPdfName>("Image"));
}

// Eight bits per component holds for both kinds of image: an indexed pixel is one 8-bit palette
// index, an RGB pixel three 8-bit samples.
void AddImageSize(TPdfDictionary* dict, int width, int height) {
    dict->SetEntry("Width", std::make_unique<TPdfNumber>(width));
    dict->SetEntry("Height", std::make_unique<TPdfNumber>(height));
    dict->SetEntry("BitsPerComponent", std::make_unique<TPdfNumber>(8));
}

// Rows without their padding: the first Width bytes of each row, top row first.
void AppendIndexRows(const TBitmap& bitmap, TMemoryStream& data) {
    // Counts one byte per pixel, so the bitmap must already be pf8bit; CreateImage converts it
    // before calling.
    const int width = bitmap.Width();
    data.Reserve(static_cast<std::size_t>(width) * bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        data.Write(bitmap.ScanLine(y), static_cast<std::size_t>(width));
}

// Blue, green, red pixels written red, green, blue; one row buffer reused for all rows.
void AppendRgbRows(const TBitmap& bitmap, TMemoryStream& data) {
    // Three bytes per pixel, which is right only for a pf24bit bitmap; CreateImage converts to
    // that first.
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width()) * 3;
    data.Reserve(rowBytes * bitmap.Height());
    std::vector<std::uint8_t> row(rowBytes);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* src = bitmap.ScanLine(y);
        std::uint8_t* dst = row.data();
        // Swaps the outer two bytes of each pixel: source bytes 10 20 30 are written as 30 20 10.
        // The separate row buffer leaves the bitmap itself unchanged.
        for (std::size_t i = 0; i < rowBytes; i += 3) {
            dst[i] = src[i + 2];
            dst[i + 1] = src[i + 1];
            dst[i + 2] = src[i];
        }
        data.Write(dst, rowBytes);
    }
}

const char kHexDigits[] = "0123456789ABCDEF";

// Writes the high half first and always two digits, so 0x0A gives "0A" and every palette entry has
// the same length.
void AppendHexByte(std::string& text, unsigned value) {
    text += kHexDigits[(value >> 4) & 0xF];
    text += kHexDigits[value & 0xF];
}

} // namespace

std::unique_ptr<TPdfImage> TPdfImageCreator::CreateImage(const TGraphic&) {
    return nullptr;
}

std::unique_ptr<TPdfArray> TPdfImageCreator::CreateIndexedColorSpace(const TBitmap& bitmap) {
    if (bitmap.BitsPerPixel() != 8)
        throw EPdfInvalidImageFormat("only 8 bit color image is allowed.");
    std::vector<QRgb> entries = bitmap.PaletteEntries();
    if (entries.empty()) throw EPdfInvalidImageFormat("failed to get Palette..");
    // An 8-bit sample cannot refer to an entry past 255, so a longer palette is cut.
    if (entries.size() > 256) entries.resize(256);

    // Entries past the palette's own count are black; no sample refers to them.
    std::string lookup;
    // The exact length of the finished text: 256 entries of six hex digits and a space make 1,792,
    // plus the two angle brackets.
    lookup.reserve(1794);
    lookup += '<';
    for (std::size_t i = 0; i < 256; ++i) {
        QRgb c = i < entries.size() ? entries[i] : qRgb(0, 0, 0);
        AppendHexByte(lookup, static_cast<unsigned>(qRed(c)));
        AppendHexByte(lookup, static_cast<unsigned>(qGreen(c)));
        AppendHexByte(lookup, static_cast<unsigned>(qBlue(c)));
        lookup += ' ';
    }
    lookup += '>';

    auto space = std::make_unique<TPdfArray>();
    space->Append(std::make_unique<TPdfName>("Indexed"));
    space->Append(std::make_unique<TPdfName>("DeviceRGB"));
    // This is the highest index, not the number of entries, so the table needs 256 entries, which
    // the loop above always writes.
    space->Append(std::make_unique<TPdfNumber>(255));
    // The array takes over the new object, and the pointer returned by Append is used to fill it
    // in place.
    TPdfBinary* table = space->Append(std::make_unique<TPdfBinary>());
    // The text already has its brackets and hex digits, so it is stored as it stands.
    WriteBytes(lookup, *table->Bytes());
    return space;
}

std::unique_ptr<TPdfImage> TPdfBitmapImage::CreateImage(const TGraphic& picture) {
    auto image = std::make_unique<TPdfImage>();
    TPdfDictionary* dict = image->StreamDict();
    AddImageHeader(dict);

    // A copy of the picture's pixels (shared with a bitmap picture until converted).
    TBitmap bitmap;
    bitmap.Assign(picture);
    // One- and four-bit pixels are widened so that each takes a whole byte, as AppendIndexRows
    // expects.
    switch (bitmap.PixelFormat()) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit:
        bitmap.SetPixelFormat(TPixelFormat::pf8bit);
        AppendIndexRows(bitmap, *image->StreamData());
        // Must follow SetPixelFormat: CreateIndexedColorSpace throws for a bitmap that is not
        // 8-bit, and the palette has to be the one the converted samples refer to.
        dict->SetEntry("ColorSpace", CreateIndexedColorSpace(bitmap));
        break;
    default:
        bitmap.SetPixelFormat(TPixelFormat::pf24bit);
        AppendRgbRows(bitmap, *image->StreamData());
        dict->SetEntry("ColorSpace", std::make_unique<TPdfName>("DeviceRGB"));
        break;
    }
    AddImageSize(dict, bitmap.Width(), bitmap.Height());
    return image;
}

// A null kind only removes the name, after which ConvertPicture fails for it.
void RegisterImageCreator(const std::string& name, TPdfImageCreatorClass kind) {
    CreatorClasses().Register(name, kind);
}

TPdfImageCreatorClass FindImageCreator(const std::string& name) {
    return CreatorClasses().Find(name);
}

void UnregisterImageCreator(const std::string& name) {
    CreatorClasses().Unregister(name);
}

std::unique_ptr<TPdfImage> ConvertPicture(const TGraphic& picture, const std::string& name) {
    TPdfImageCreatorClass kind = FindImageCreator(name);
    if (!kind) throw Exception("AddImage --InvalidImageClassName:" + name);
    std::unique_ptr<TPdfImageCreator> creator = kind();
    // A converter class that does not override CreateImage returns nullptr here without an
    // exception, so the caller can receive null.
    return creator->CreateImage(picture);
}

// Lookup is exact, so callers must spell these names with the same capitals and hyphen.
void RegisterStandardImageCreators() {
    RegisterImageCreator<TPdfBitmapImage>("Pdf-Bitmap");
    RegisterImageCreator<TPdfJpegImage>("Pdf-Jpeg");
}
