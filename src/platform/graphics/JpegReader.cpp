// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/JpegReader.h"

#include "graphics/JpegImage.h"

std::unique_ptr<TGraphic> ReadJpegPicture(const std::uint8_t* data, std::size_t size,
                                          const TDecodeLimits& limits) {
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->LoadFromData(data, size, limits);
    jpeg->DIBNeeded();
    jpeg->SetReadWarning(jpeg->DecodeWarning());
    return jpeg;
}
