// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The JPEG converter: the picture's JPEG stream goes into the image data unchanged,
// under the DCTDecode filter, so the reader decodes it; nothing is re-encoded.

#include "pdf/PdfImages.h"

class TPdfJpegImage : public TPdfImageCreator {
public:
    // Fails with EPdfInvalidValue "only jpeg image is allowed." for any other picture.
    std::unique_ptr<TPdfImage> CreateImage(const TGraphic& picture) override;
};

// Colour space that the JPEG data's component count needs: "DeviceRGB" for three
// components (and for data whose frame header cannot be found), "DeviceGray" for one,
// "DeviceCMYK" for four. adobeInverted is set for four-component data carrying
// Adobe's marker, whose samples are stored inverted.
const char* JpegColorSpace(const std::uint8_t* data, std::size_t size, bool& adobeInverted);
