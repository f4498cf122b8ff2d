// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Streams a file's bytes on demand: the constructor records only the file's identity, size and
// modification time, and each copy reopens the path, compares it with that record and then reads.
// ReadAll is the same copy aimed at a memory stream, so it passes the same checks.
constexpr std::size_t kCopyBlock = 1024 * 1024;
// Runs from this size on are handed to the stream's CopyFromFile; shorter ones (object
// texts) go through the stream's buffer.
constexpr std::size_t kKernelCopy = 64 * 1024;

} // namespace

TDescriptorCloser::~TDescriptorCloser() {
    close(Fd);
}

void CopyFileBytes(int fd, std::int64_t offset, std::size_t size, TStream& stream,
                   const std::string& readError) {
    // A false return has to mean that nothing was written, because the loop below starts from the
    // first byte.
    if (size >= kKernelCopy && stream.CopyFromFile(fd, offset, size)) return;
    std::vector<std::uint8_t> block(std::min(size, kCopyBlock));
    while (size > 0) {
        // With 2.5 MiB to copy, the reads ask for 1, 1 and 0.5 MiB; a short read only advances by
        // what came.
        const std::size_t want = std::min(size, block.size());
        const ssize_t n = pread(fd, block.data(), want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw EStreamError(readError + (n < 0 ? FileErrorReason(errno) : "fin du fichier"));
        stream.Write(block.data(), static_cast<std::size_t>(n));
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
}

TFileBytes::TFileBytes(std::string fileName, const struct stat& status)
    : FFileName(std::move(fileName)), FSize(status.st_size), FDevice(status.st_dev),
      FInode(status.st_ino), FModified(status.st_mtim) {}

int TFileBytes::OpenSame() const {
    // O_NONBLOCK keeps the open from waiting if a pipe now stands under this name.
    const int fd = open(FFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EStreamError(CannotOpenFileText(FFileName, errno));
    struct stat now {};
    // Compared through the descriptor, so a rename after the open cannot change which file is
    // read.
    if (fstat(fd, &now) != 0 || now.st_dev != FDevice || now.st_ino != FInode ||
        now.st_size != FSize || now.st_mtim.tv_sec != FModified.tv_sec ||
        now.st_mtim.tv_nsec != FModified.tv_nsec) {
        close(fd);
        throw EStreamError("Le fichier « " + FFileName + " » a changé depuis sa lecture");
    }
    return fd;
}

void TFileBytes::CopyTo(TStream& stream) const {
    // Closes the descriptor even when the copy throws.
    const TDescriptorCloser file{OpenSame()};
    CopyFileBytes(file.Fd, 0, static_cast<std::size_t>(FSize), stream,
                  "Erreur de lecture du fichier « " + FFileName + " » : ");
}

std::vector<std::uint8_t> TFileBytes::ReadAll() const {
    TMemoryStream bytes;
    bytes.Reserve(static_cast<std::size_t>(FSize));
    CopyTo(bytes);
    return bytes.TakeBytes();
}
