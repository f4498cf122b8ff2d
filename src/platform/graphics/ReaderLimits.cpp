// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/ReaderLimits.h"

#include <algorithm>
#include <string>

namespace {

// 268435456 as "268 435 456".
std::string Grouped(std::int64_t value) {
    std::string digits = std::to_string(value);
    std::string result;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever the digits still to write are a multiple of three: 65500 has
        // five, so the space comes at i = 2, with three left, giving "65 500". The test on i keeps
        // a six-digit number from starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0) result += ' ';
        result += digits[i];
    }
    return result;
}

} // namespace

void FailPicture(const char* format, const char* fault) {
    throw EInvalidGraphic(std::string("Image ") + format + " illisible : " + fault);
}

void FailPictureLibrary(const char* format, const char* libraryText, const char* fault) {
    // A null pointer and an empty text are treated alike, so the message never ends in empty
    // parentheses.
    if (libraryText && libraryText[0])
        throw EInvalidGraphic(std::string("Image ") + format + " illisible (" + libraryText + ")");
    FailPicture(format, fault);
}

void CheckPictureSize(std::int64_t width, std::int64_t height, const TDecodeLimits& limits,
                      const char* format) {
    if (width <= 0 || height <= 0) FailPicture(format, "taille invalide");
    // The caller's limits can only tighten the two constants, since the smaller value wins.
    const std::int64_t maxSide = std::min<std::int64_t>(limits.MaxSide, kMaxPictureSide);
    const std::int64_t maxPixels = std::min(limits.MaxPixels, kPictureBudget);
    // The sides are tested first, so the product is at most 65500 x 65500 = 4290250000, beyond 32
    // bits but well within 64. A 20000 x 20000 picture passes the side test and fails here on its
    // 400000000 pixels.
    if (width > maxSide || height > maxSide || width * height > maxPixels)
        throw EPictureTooLarge(width, height, maxSide, maxPixels);
}

void CheckDataFills(std::uint64_t needed, std::uint64_t available, const char* format) {
    if (needed > available) FailPicture(format, "fichier trop court pour sa taille");
}

QImage NewImage(std::int64_t width, std::int64_t height, QImage::Format format,
                const TDecodeLimits& limits, const char* formatName) {
    CheckPictureSize(width, height, limits, formatName);
    // The casts to int lose nothing because CheckPictureSize has already bounded both sides.
    QImage image = Allocated(QImage(static_cast<int>(width), static_cast<int>(height), format));
    // QImage leaves new pixels uninitialised, so without this fill any pixel a decoder does not
    // write would show stray memory.
    image.fill(0);
    return image;
}

QImage Allocated(QImage image) {
    if (image.isNull()) throw EOutOfMemory();
    return image;
}

EPictureTooLarge::EPictureTooLarge(std::int64_t width, std::int64_t height, std::int64_t maxSide,
                                   std::int64_t maxPixels)
    // "Image trop grande : W × H pixels (au plus N pixels de côté)" when a side is longer
    // than the longest, otherwise "(au plus N pixels)".
    : EInvalidGraphic("Image trop grande : " + std::to_string(width) + " × " +
                      std::to_string(height) + " pixels (au plus " +
                      (std::max(width, height) > maxSide ? Grouped(maxSide) + " pixels de côté)"
                                                         : Grouped(maxPixels) + " pixels)")) {}
