// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/PictureFormats.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Stream.h"
#include "graphics/JpegCodec.h"
#include "graphics/TiffReader.h"

namespace {

// Maps file extensions to picture readers and reads picture files through them. The registry is
// one list for the whole program, built on first use and keyed by normalised extension; readers
// must be registered before files are read. A read finds the format, loads the whole file through
// TPictureFile, then hands the bytes to the reader, while later pages go straight to the TIFF
// reader. Running out of memory during a read comes out as EOutOfMemory.
std::vector<TPictureFormat>& Registry() {
    static std::vector<TPictureFormat> formats;
    return formats;
}

[[noreturn]] void FailToOpen(const std::string& fileName, int error) {
    throw EInvalidGraphic(CannotOpenFileText(fileName, error));
}

} // namespace

std::string NormalisedExtension(std::string ext) {
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

void RegisterPictureFormat(const std::string& extension, const std::string& description,
                           TPictureReader reader) {
    std::string ext = NormalisedExtension(extension);
    // Replacing in place keeps the format's position, so the registration order stays that of the
    // first registrations.
    for (auto& f : Registry())
        if (f.Extension == ext) {
            f.Description = description;
            f.Reader = std::move(reader);
            return;
        }
    Registry().push_back({ext, description, std::move(reader)});
}

// The pointer leads into the registry's vector: registering a new extension may move the entries,
// so it should not be kept across registrations.
const TPictureFormat* FindPictureFormat(const std::string& extension) {
    std::string ext = NormalisedExtension(extension);
    for (const auto& f : Registry())
        if (f.Extension == ext) return &f;
    return nullptr;
}

std::vector<TPictureFormat> PictureFormats() {
    return Registry();
}

// A pipe without a writer would block the opening, hence the non-blocking open.
TPictureFile::TPictureFile(const std::string& fileName)
    : FFd(open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    // errno is passed on at once, before another call can overwrite it.
    if (FFd < 0) FailToOpen(fileName, errno);
    // A constructor that throws never gets its destructor run, so the descriptor has to be closed
    // here on every refusal.
    try {
        if (fstat(FFd, &FStatus) != 0) FailToOpen(fileName, errno);
        if (S_ISDIR(FStatus.st_mode)) FailToOpen(fileName, EISDIR);
        // Pipes, sockets and devices have no meaningful size to read up to; they are reported as
        // ENODEV.
        if (!S_ISREG(FStatus.st_mode)) FailToOpen(fileName, ENODEV);
        // A file of exactly 1 GiB is still accepted.
        if (static_cast<std::uintmax_t>(FStatus.st_size) > kMaxPictureFileBytes)
            throw EInvalidGraphic("Fichier trop gros pour une image (plus de 1 Go)");
    } catch (...) {
        close(FFd);
        throw;
    }
}

TPictureFile::~TPictureFile() {
    close(FFd);
}

std::vector<std::uint8_t> ReadPictureBytes(const std::string& fileName) {
    const TPictureFile file(fileName);
    const int fd = file.Descriptor();
    std::vector<std::uint8_t> bytes(file.Size());
    std::size_t done = 0;
    // read may return fewer bytes than asked for, so it is repeated from where it stopped. The
    // size was fixed at opening: bytes appended since then are not read.
    while (done < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailToOpen(fileName, errno);
        if (n == 0) break; // the file shrank while it was read
        done += static_cast<std::size_t>(n);
    }
    // Drops the zero bytes left at the end when the file turned out shorter than its opening size.
    bytes.resize(done);
    return bytes;
}

namespace {

// The format of the file's extension, or the French refusal of the extension.
const TPictureFormat& FormatOf(const std::string& fileName) {
    // The extension comes with its dot, or empty: "photo.JPG" gives ".JPG", which the lookup turns
    // into "jpg". The refusal below quotes it as the file name spells it.
    std::string ext = std::filesystem::path(fileName).extension().string();
    const TPictureFormat* format = FindPictureFormat(ext);
    if (!format || !format->Reader)
        throw EInvalidGraphic(ext.empty()
                                  ? std::string("Lumivel ne lit pas les fichiers sans extension")
                                  : "Lumivel ne lit pas les fichiers « " + ext + " »");
    return *format;
}

// The picture of the file's whole content, through the reader of its format.
std::unique_ptr<TGraphic> ReadPictureData(const TPictureFormat& format,
                                          const std::vector<std::uint8_t>& bytes,
                                          const TDecodeLimits& limits) {
    if (bytes.empty()) throw EInvalidGraphic("Le fichier est vide");
    std::unique_ptr<TGraphic> graphic = format.Reader(bytes.data(), bytes.size(), limits);
    // A reader may return null instead of throwing; callers are thus sure of a graphic.
    if (!graphic) throw EInvalidGraphic("Image illisible : aucune image");
    return graphic;
}

} // namespace

std::unique_ptr<TGraphic> ReadPictureFile(const std::string& fileName,
                                          const TDecodeLimits& limits) {
    // The extension is judged first, so a file of an unknown kind is refused without being opened.
    const TPictureFormat& format = FormatOf(fileName);
    try {
        return ReadPictureData(format, ReadPictureBytes(fileName), limits);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

std::unique_ptr<TGraphic> ReadPicturePage(const std::string& fileName,
                                          const std::vector<std::uint8_t>& bytes, int page,
                                          const TDecodeLimits& limits) {
    if (page != 0 && !IsPagedFileName(fileName))
        throw EInvalidGraphic("Ce fichier d'image n'a pas de pages");
    try {
        // Later pages bypass the registry, since only TIFF files have them; page 0 goes through
        // the registered reader like any other picture.
        if (page != 0) return ReadTiffPage(bytes.data(), bytes.size(), page, limits);
        return ReadPictureData(FormatOf(fileName), bytes, limits);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

void CheckPicturePage(const std::string& fileName, int page) {
    // The registry is asked as well, so that a JPEG extension without a registered reader takes
    // the full path and gets the usual refusal.
    const bool jpeg = page == 0 && IsJpegFileName(fileName) &&
                      FindPictureFormat(std::filesystem::path(fileName).extension().string());
    if (!jpeg) {
        ReadPicturePage(fileName, page);
        return;
    }
    try {
        const std::vector<std::uint8_t> bytes = ReadPictureBytes(fileName);
        if (bytes.empty()) throw EInvalidGraphic("Le fichier est vide");
        // The information is discarded: the call is made for what it throws on bad headers.
        ReadJpegInfo(bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

std::vector<int> PicturePages(const std::string& fileName) {
    return IsPagedFileName(fileName) ? TiffPages(fileName) : std::vector<int>{0};
}

std::unique_ptr<TGraphic> ReadPicturePage(const std::string& fileName, int page,
                                          const TDecodeLimits& limits) {
    // Page 0 needs no paged format, so this test must come before the refusal below.
    if (page == 0) return ReadPictureFile(fileName, limits);
    if (!IsPagedFileName(fileName)) throw EInvalidGraphic("Ce fichier d'image n'a pas de pages");
    try {
        std::vector<std::uint8_t> bytes = ReadPictureBytes(fileName);
        return ReadTiffPage(bytes.data(), bytes.size(), page, limits);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
