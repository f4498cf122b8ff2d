// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdf/PdfSpill.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <random>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include "core/FileBytes.h"
#include "core/Stream.h"

namespace {

std::atomic<bool> spillInMemoryFolders{false};

// Whether the folder's files are held in memory, not on a disk.
bool HeldInMemory(const std::string& folder) {
    struct statfs info {};
    if (statfs(folder.c_str(), &info) != 0) return false;
    return info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC;
}

} // namespace

void TPdfSpillFile::SetSpillInMemoryFolders(bool spill) {
    spillInMemoryFolders = spill;
}

std::unique_ptr<TPdfSpillFile> TPdfSpillFile::CreateBeside(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    if (!spillInMemoryFolders && HeldInMemory(folder)) return nullptr;
    // Nameless from the start where the file system can make such files, so that nothing
    // is left on disk whatever ends the process, a signal included.
    if (int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0)
        return std::unique_ptr<TPdfSpillFile>(new TPdfSpillFile(fd));
    const std::string prefix = (slash == std::string::npos ? "./" : folder) + "." + base + ".";
    std::random_device seed;
    std::mt19937 random(seed());
    const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 8; ++i)
            name += digits[random() % 36];
        name += ".spill";
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        // Open and nameless from here on: the system frees it when it is closed. (Only a
        // process killed in between leaves it: a hidden ".NAME.xxxxxxxx.spill".)
        unlink(name.c_str());
        return std::unique_ptr<TPdfSpillFile>(new TPdfSpillFile(fd));
    }
    return nullptr;
}

TPdfSpillFile::~TPdfSpillFile() {
    close(FFd);
}

std::int64_t TPdfSpillFile::Append(const void* data, std::size_t size) {
    const std::int64_t start = FSize;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        // A write may take only part of the bytes; the loop goes on from where it stopped.
        ssize_t n = pwrite(FFd, bytes + done, size - done, static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR) continue;
        // A full disk: the bytes stay with the caller; the next append writes over these.
        if (n <= 0) return -1;
        done += static_cast<std::size_t>(n);
    }
    // Moved on only once everything is written, so a failed append leaves the size and the next
    // start offset unchanged.
    FSize += static_cast<std::int64_t>(size);
    return start;
}

void TPdfSpillFile::CopyTo(std::int64_t offset, std::size_t size, TStream& stream) const {
    // Image data are copied by the system, file to file, without passing through memory.
    CopyFileBytes(FFd, offset, size, stream, "Erreur de lecture du fichier d'attente des pages : ");
}

void TPdfSpillPieces::Write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    FBuffer.insert(FBuffer.end(), bytes, bytes + count);
    // Counts the bytes at once, while they are still only buffered.
    FSize += static_cast<std::int64_t>(count);
}

std::int64_t TPdfSpillPieces::Seek(std::int64_t, TSeekOrigin) {
    // Nothing moves: the position is always the end, so asking for it gives the total size.
    return FSize;
}

void TPdfSpillPieces::Flush() {
    if (FBuffer.empty()) return;
    const std::int64_t offset = FFile.Append(FBuffer.data(), FBuffer.size());
    // The failure is remembered until Finish, since Write reports nothing. The buffer is emptied
    // either way.
    if (offset < 0)
        FFailed = true;
    else
        FPieces.push_back({offset, FBuffer.size()});
    FBuffer.clear();
}

void TPdfSpillPieces::AddSpilled(std::int64_t offset, std::size_t size) {
    // Buffered bytes must become a piece first, or they would land after this one. Writing 10
    // bytes, adding 200 spilled ones and writing 5 more gives three pieces and a size of 215.
    Flush();
    FPieces.push_back({offset, size});
    FSize += static_cast<std::int64_t>(size);
}

bool TPdfSpillPieces::Finish(std::vector<TPdfSpillPiece>& pieces) {
    Flush();
    FPieces.shrink_to_fit();
    pieces = std::move(FPieces);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    FPieces.clear();
    return !FFailed;
}

void TPdfSpillFile::CopyTo(const std::vector<TPdfSpillPiece>& pieces, TStream& stream) const {
    for (const TPdfSpillPiece& piece : pieces)
        CopyTo(piece.Offset, piece.Size, stream);
}
