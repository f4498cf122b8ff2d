// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfJpegImage.h"

#include "core/FileBytes.h"
#include "graphics/JpegImage.h"
#include "graphics/Orientation.h"

namespace {

bool IsFrameMarker(std::uint8_t marker) {
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

const char* JpegColorSpace(const std::uint8_t* data, std::size_t size, bool& adobeInverted) {
    adobeInverted = false;
    bool adobe = false;
    // Walks the marker segments up to the frame header; bounded by the data.
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return "DeviceRGB";
    std::size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) return "DeviceRGB";
        std::uint8_t marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        std::size_t length = (static_cast<std::size_t>(data[pos + 2]) << 8) | data[pos + 3];
        if (length < 2 || pos + 2 + length > size) return "DeviceRGB";
        const std::uint8_t* segment = data + pos + 4;
        std::size_t segmentSize = length - 2;
        if (marker == 0xEE && segmentSize >= 5 && segment[0] == 'A' && segment[1] == 'd' &&
            segment[2] == 'o' && segment[3] == 'b' && segment[4] == 'e')
            adobe = true;
        if (IsFrameMarker(marker)) {
            if (segmentSize < 6) return "DeviceRGB";
            switch (segment[5]) {
            case 1:
                return "DeviceGray";
            case 4:
                adobeInverted = adobe;
                return "DeviceCMYK";
            default:
                return "DeviceRGB";
            }
        }
        if (marker == 0xDA || marker == 0xD9) return "DeviceRGB";
        pos += 2 + length;
    }
    return "DeviceRGB";
}

std::unique_ptr<TPdfImage> TPdfJpegImage::CreateImage(const TGraphic& picture) {
    auto* jpeg = dynamic_cast<const TJPEGImage*>(&picture);
    if (!jpeg) throw EPdfInvalidValue("only jpeg image is allowed.");

    auto image = std::make_unique<TPdfImage>();
    // Bytes still in their file go from there into the document, which holds nothing of them;
    // the headers suffice here.
    const std::shared_ptr<const TFileBytes>& file = jpeg->DataFile();
    // Else the picture's stored JPEG stream, encoded first by the picture when it holds only
    // pixels, copied straight into the stream's buffer in one pass, never zero-filled.
    if (file)
        image->SetFileData(file);
    else
        *image->StreamData() =
            TMemoryStream(std::vector<std::uint8_t>(jpeg->Data().begin(), jpeg->Data().end()));
    const std::vector<std::uint8_t>& bytes = file ? jpeg->DataHead() : jpeg->Data();

    bool inverted = false;
    const char* space = JpegColorSpace(bytes.data(), bytes.size(), inverted);
    TPdfDictionary* dict = image->StreamDict();
    dict->SetEntry("Type", std::make_unique<TPdfName>("XObject"));
    dict->SetEntry("Subtype", std::make_unique<TPdfName>("Image"));
    dict->SetEntry("ColorSpace", std::make_unique<TPdfName>(space));
    // Bytes kept as they are may be stored turned: the image has their own size.
    const bool swapped = OrientationSwapsSides(jpeg->DataOrientation());
    dict->SetEntry("Width", std::make_unique<TPdfNumber>(swapped ? jpeg->Height() : jpeg->Width()));
    dict->SetEntry("Height",
                   std::make_unique<TPdfNumber>(swapped ? jpeg->Width() : jpeg->Height()));
    dict->SetEntry("BitsPerComponent", std::make_unique<TPdfNumber>(8));
    // Adobe's four-component JPEGs store inverted samples.
    if (inverted)
        dict->SetEntry("Decode", TPdfArray::CreateNumbers(nullptr, {1, 0, 1, 0, 1, 0, 1, 0}));
    dict->LookupArray("Filter")->Append(std::make_unique<TPdfName>("DCTDecode"));
    return image;
}
