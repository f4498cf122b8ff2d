// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/JpegReader.h"

#include "graphics/JpegCodec.h"
#include "graphics/JpegImage.h"
#include "graphics/JpegMarkers.h"
#include "graphics/PictureFormats.h"

std::unique_ptr<TGraphic> ReadJpegPicture(const std::uint8_t* data, std::size_t size,
                                          const TDecodeLimits& limits) {
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->LoadFromData(data, size, limits);
    jpeg->DIBNeeded();
    jpeg->SetReadWarning(jpeg->DecodeWarning());
    return jpeg;
}

std::unique_ptr<TJPEGImage> TranscodedJpegFile(const std::string& fileName, int quality) {
    if (!IsJpegFileName(fileName)) return nullptr;
    try {
        std::vector<std::uint8_t> encoded;
        std::string warning;
        {
            const std::vector<std::uint8_t> bytes = ReadPictureBytes(fileName);
            if (!TranscodeJpeg(bytes.data(), bytes.size(), quality, encoded, &warning))
                return nullptr;
        }
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromData(encoded.data(), encoded.size());
        jpeg->SetCompressionQuality(quality);
        jpeg->SetReadWarning(JpegDecodeWarningText(warning));
        return jpeg;
    } catch (const EPictureTooLarge&) {
        throw; // the whole-picture way would refuse it the same, after reading it again
    } catch (const EOutOfMemory&) {
        throw;
    } catch (const EInvalidGraphic&) {
        return nullptr; // damaged data: the whole-picture way reports the fault
    }
}

std::unique_ptr<TJPEGImage> KeptJpegFile(const std::string& fileName, int quarterTurns) {
    if (!IsJpegFileName(fileName)) return nullptr;
    try {
        std::vector<std::uint8_t> bytes = ReadPictureBytes(fileName);
        if (!JpegKeepableAsIs(bytes.data(), bytes.size())) return nullptr;
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromBytes(std::move(bytes));
        jpeg->KeepDataAsIs(quarterTurns);
        return jpeg;
    } catch (const EPictureTooLarge&) {
        throw;
    } catch (const EInvalidGraphic&) {
        return nullptr; // the caller's reading reports the fault
    }
}
