// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/JpegImage.h"

#include <algorithm>
#include <utility>

#include <QPainter>

#include "core/FileBytes.h"
#include "graphics/ImageConversion.h"
#include "graphics/JpegCodec.h"
#include "graphics/Orientation.h"

// Holds a JPEG picture as encoded bytes, as pixels or as both, and makes the missing form when it
// is asked for. The loading methods read the headers alone and hand the bytes to TakeBytes;
// DIBNeeded decodes them later, and Data encodes when there are pixels but no bytes to save. Both
// are const and fill mutable members. FSource is what pixels are decoded from and FData what is
// saved: they may share one buffer, or differ once the picture has been encoded here, which
// FOwnData records.
std::string JpegDecodeWarningText(const std::string& libraryWarning) {
    // "fichier tronqué (...)" for a file that ends early, "données incomplètes (...)" for
    // data cut short inside it.
    if (libraryWarning.empty()) return {};
    if (libraryWarning.starts_with("Premature end of JPEG file"))
        return "fichier tronqué (" + libraryWarning + ")";
    return "données incomplètes (" + libraryWarning + ")";
}

void TJPEGImage::SetCompressionQuality(int quality) {
    quality = std::clamp(quality, 1, 100);
    // Compared after the clamp: 150 on a picture already at 100 changes nothing and keeps its
    // encoded bytes.
    if (quality == FQuality) return;
    FQuality = quality;
    // Bytes encoded here follow the setting; a file's own bytes stay what they are.
    if (FOwnData) FData.reset();
}

void TJPEGImage::SetGrayscale(bool value) {
    if (value == FGrayscale) return;
    FGrayscale = value;
    // Without FSource the pixels were given and are the only copy, so they stay; Shown and the
    // encoder then make the grey.
    if (FSource) FPixels = QImage(); // decoded again in the new mode
    FGreyView = QImage();
    if (FOwnData) FData.reset();
    Changed();
}

void TJPEGImage::Assign(const TGraphic& source) {
    if (&source == this) return;
    if (auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
        *this = *jpeg;
    } else {
        // Made before any member is reset, so a failure here leaves the old picture whole. Quality
        // and greyscale mode stay this picture's own, whereas copying a JPEG picture takes the
        // source's.
        TBitmap bitmap;
        bitmap.Assign(source);
        FFile.reset();
        FHead.reset();
        FSource.reset();
        FOrientation = 1;
        FKeptAsIs = false;
        FData.reset();
        FOwnData = false;
        FPixels = bitmap.Image();
        FGreyView = QImage();
        FWidth = FPixels.width();
        FHeight = FPixels.height();
    }
    Changed();
}

void TJPEGImage::LoadFromData(const std::uint8_t* data, std::size_t size,
                              const TDecodeLimits& limits) {
    // The headers first: data beyond the limits are refused before they are copied.
    const TJpegInfo info = ReadJpegInfo(data, size, limits);
    TakeBytes(info, std::make_shared<const std::vector<std::uint8_t>>(data, data + size));
}

void TJPEGImage::LoadFromBytes(std::vector<std::uint8_t> data, const TDecodeLimits& limits) {
    const TJpegInfo info = ReadJpegInfo(data.data(), data.size(), limits);
    TakeBytes(info, std::make_shared<const std::vector<std::uint8_t>>(std::move(data)));
}

void TJPEGImage::LoadKeptFile(std::shared_ptr<const TFileBytes> file,
                              std::vector<std::uint8_t> head, int quarterTurns) {
    const TJpegInfo info = ReadJpegInfo(head.data(), head.size(), {});
    // Must come first, since it clears FFile and FHead; KeepDataAsIs must come last, since it does
    // nothing while there is neither FSource nor FFile.
    TakeBytes(info, nullptr);
    FFile = std::move(file);
    FHead = std::make_shared<const std::vector<std::uint8_t>>(std::move(head));
    KeepDataAsIs(quarterTurns);
}

const std::vector<std::uint8_t>& TJPEGImage::DataHead() const {
    static const std::vector<std::uint8_t> none;
    return FFile && FHead ? *FHead : none;
}

void TJPEGImage::ReadFile() const {
    if (!FFile) return;
    try {
        FSource = std::make_shared<const std::vector<std::uint8_t>>(FFile->ReadAll());
    } catch (const EStreamError& e) {
        throw EInvalidGraphic(e.Message());
    }
    // Let go only after a successful read: when ReadAll throws, the file is still there for
    // another try.
    FFile.reset();
    FHead.reset();
    if (FKeptAsIs) FData = FSource;
}

void TJPEGImage::TakeBytes(const TJpegInfo& info, TBytes bytes) {
    FFile.reset();
    FHead.reset();
    FSource = bytes;
    FOrientation = info.Orientation;
    FKeptAsIs = false;
    // With any other orientation FData stays empty, so Data encodes the upright pixels instead.
    FData = info.Orientation == 1 ? bytes : TBytes();
    FOwnData = false;
    FPixels = QImage();
    FGreyView = QImage();
    // A frame stored as 4000 x 3000 with orientation 6 is shown as 3000 x 4000.
    bool swap = OrientationSwapsSides(info.Orientation);
    FWidth = swap ? info.Height : info.Width;
    FHeight = swap ? info.Width : info.Height;
    Changed();
}

void TJPEGImage::KeepDataAsIs(int quarterTurns) {
    if (!FSource && !FFile) return;
    // Starts from the current orientation, so the turns of repeated calls add up.
    const int turned = TurnedOrientation(FOrientation, quarterTurns);
    // From orientation 1, one quarter clockwise gives 6 and swaps the sides; two quarters give 3
    // and leave them.
    if (OrientationSwapsSides(turned) != OrientationSwapsSides(FOrientation))
        std::swap(FWidth, FHeight);
    if (turned != FOrientation) FPixels = QImage(); // decoded again, turned the new way
    FOrientation = turned;
    // Null while the bytes are only in FFile; ReadFile fills it then. After Compress this brings
    // the loaded bytes back.
    FData = FSource;
    FOwnData = false;
    FKeptAsIs = true;
    FGreyView = QImage();
    Changed();
}

void TJPEGImage::LoadFromStream(TStream& stream) {
    std::int64_t left = stream.Size() - stream.Position();
    // A position past the end counts as no data.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(left, 0)));
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), bytes.size());
    LoadFromData(bytes.data(), bytes.size());
}

const std::vector<std::uint8_t>& TJPEGImage::Data() const {
    static const std::vector<std::uint8_t> none;
    // Before the test of FData, which this sets for a kept file; otherwise the picture would be
    // encoded again.
    ReadFile();
    if (!FData) {
        if (Empty()) return none;
        DIBNeeded();
        FData = std::make_shared<const std::vector<std::uint8_t>>(
            EncodeJpeg(FPixels, FQuality, FGrayscale));
        // Lets a later change of quality or greyscale mode drop these bytes. The reference
        // returned should not be used past such a change.
        FOwnData = true;
    }
    return *FData;
}

void TJPEGImage::SaveToStream(TStream& stream) const {
    const std::vector<std::uint8_t>& bytes = Data();
    if (!bytes.empty()) stream.Write(bytes.data(), bytes.size());
}

void TJPEGImage::Compress() {
    if (Empty()) return;
    DIBNeeded();
    // FOrientation stays, since FSource is still decoded with it; the new bytes are upright, and
    // DataOrientation() now answers 1.
    FKeptAsIs = false;
    FData = std::make_shared<const std::vector<std::uint8_t>>(
        EncodeJpeg(FPixels, FQuality, FGrayscale));
    FOwnData = true;
}

void TJPEGImage::DIBNeeded() const {
    if (FPixels.isNull()) ReadFile();
    // When decoding below throws, FPixels stays null and the next call tries again.
    if (!FPixels.isNull() || !FSource) return;
    std::string warning;
    QImage stored = DecodeJpeg(FSource->data(), FSource->size(), FGrayscale, 8, &warning);
    FPixels = Allocated(ApplyOrientation(stored, FOrientation));
    FDecodeWarning = JpegDecodeWarningText(warning);
}

const QImage& TJPEGImage::Shown() const {
    DIBNeeded();
    // Pixels decoded in greyscale mode already are grey; given ones are shown through a copy.
    if (FGrayscale && !FSource && !FPixels.isNull()) {
        // Kept between calls, so whatever replaces given pixels must also clear FGreyView, or the
        // old picture would still be shown.
        if (FGreyView.isNull())
            FGreyView = TBitmap(ConvertedImage(FPixels, QImage::Format_Grayscale8)).Image();
        return FGreyView;
    }
    return FPixels;
}

TBitmap TJPEGImage::Bitmap() const {
    return TBitmap(Shown());
}

void TJPEGImage::StretchDraw(QPainter& painter, const QRect& rect) const {
    if (Empty()) return;
    const QImage& image = Shown();
    if (!image.isNull()) painter.drawImage(rect, image);
}

// Quality and greyscale mode are kept for the next picture.
void TJPEGImage::Clear() {
    FFile.reset();
    FHead.reset();
    FSource.reset();
    FOrientation = 1;
    FKeptAsIs = false;
    FData.reset();
    FOwnData = false;
    FPixels = QImage();
    FGreyView = QImage();
    FWidth = FHeight = 0;
    Changed();
}
