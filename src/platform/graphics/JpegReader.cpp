// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/JpegReader.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileBytes.h"
#include "graphics/JpegCodec.h"
#include "graphics/JpegImage.h"
#include "graphics/JpegMarkers.h"
#include "graphics/PictureFormats.h"

// Turns JPEG data into a picture by one of two routes. ReadJpegPicture keeps the data and decodes
// all its pixels at once. TranscodedJpegFile first checks that the extension leads to that same
// reader, then encodes the file again in bands and loads only the result; its nullptr leaves the
// file to the first route.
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
            // Read as it is decoded: the file's bytes are not all held beside the picture's.
            const TPictureFile file(fileName);
            if (!TranscodeJpegFile(file.Descriptor(), file.Size(), quality, encoded, &warning))
                return nullptr;
        }
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromBytes(std::move(encoded));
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

namespace {

// The start of a file read first for its headers: camera files carry their EXIF block,
// preview and colour profile there, mostly within it.
constexpr std::size_t kHeadBytes = 64 * 1024;
// The end of a file is searched backwards in blocks of this size.
constexpr std::size_t kTailBlock = 4 * 1024;

// Reads size bytes from offset, all of them or false.
bool ReadAt(int fd, std::uint8_t* data, std::size_t size, std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, data + done, size - done,
                                static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether an end of picture (FF D9) starts somewhere in [from, size - 1) of the file: the
// same answer as searching forward from there, found at once where a file ends normally.
bool EndOfPictureFrom(int fd, std::int64_t size, std::int64_t from) {
    std::vector<std::uint8_t> block(kTailBlock);
    std::int64_t end = size;
    while (end - from >= 2) {
        const std::int64_t start = std::max(from, end - static_cast<std::int64_t>(kTailBlock));
        const auto count = static_cast<std::size_t>(end - start);
        if (!ReadAt(fd, block.data(), count, start)) return false;
        for (std::size_t i = count - 1; i-- > 0;)
            if (block[i] == 0xFF && block[i + 1] == 0xD9) return true;
        // The next block overlaps this one by a byte, for a pair split between them.
        end = start + 1;
    }
    return false;
}

} // namespace

std::unique_ptr<TJPEGImage> KeptJpegFile(const std::string& fileName, int quarterTurns) {
    if (!IsJpegFileName(fileName)) return nullptr;
    try {
        // Only the headers and the end are read: the bytes go into the document from the
        // file itself. Whatever cannot be opened or read here, reading it whole reports.
        const TPictureFile file(fileName);
        const int fd = file.Descriptor();
        const struct stat& status = file.Status();
        const std::size_t size = file.Size();
        std::vector<std::uint8_t> head(std::min(size, kHeadBytes));
        if (!ReadAt(fd, head.data(), head.size(), 0)) return nullptr;
        std::size_t scanStart = JpegKeepableScanStart(head.data(), head.size());
        // Headers longer than the start read: four times as much, up to the whole file.
        while (scanStart == kMoreHeaders && head.size() < size) {
            const std::size_t read = head.size();
            head.resize(std::min(size, read * 4));
            if (!ReadAt(fd, head.data() + read, head.size() - read,
                        static_cast<std::int64_t>(read)))
                return nullptr;
            scanStart = JpegKeepableScanStart(head.data(), head.size());
        }
        if (scanStart == kMoreHeaders || scanStart == 0 ||
            !EndOfPictureFrom(fd, status.st_size, static_cast<std::int64_t>(scanStart)))
            return nullptr;
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadKeptFile(std::make_shared<const TFileBytes>(fileName, status), std::move(head),
                           quarterTurns);
        return jpeg;
    } catch (const EPictureTooLarge&) {
        throw;
    } catch (const EInvalidGraphic&) {
        return nullptr; // the caller's reading reports the fault
    }
}
