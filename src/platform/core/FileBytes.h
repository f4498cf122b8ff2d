// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The bytes of a file left on disk until they are copied where they go, so that a large
// file is never held in memory only to be written out again: the file as it was when it was
// looked at (the same file, size and modification time). Holds nothing of its content.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/Stream.h"

class TFileBytes {
public:
    // The regular file under fileName, as fstat describes it now.
    TFileBytes(std::string fileName, const struct stat& status);

    const std::string& FileName() const { return FFileName; }
    std::int64_t Size() const { return FSize; }

    // Writes every byte into the stream, copied by the system from file to file where the
    // stream can take them so (CopyFromFile). Throws EStreamError in French when the file
    // cannot be opened again, is no longer the one looked at ("Le fichier « NAME » a changé
    // depuis sa lecture"), or cannot be read, and as the stream's writes do.
    void CopyTo(TStream& stream) const;
    // The whole content, with the same checks.
    std::vector<std::uint8_t> ReadAll() const;

private:
    // The file open again, checked to be the same; the caller closes it.
    int OpenSame() const;

    std::string FFileName;
    std::int64_t FSize;
    dev_t FDevice;
    ino_t FInode;
    struct timespec FModified;
};

// Closes the descriptor when it goes.
struct TDescriptorCloser {
    explicit TDescriptorCloser(int fd) : Fd(fd) {}
    ~TDescriptorCloser();
    TDescriptorCloser(const TDescriptorCloser&) = delete;
    TDescriptorCloser& operator=(const TDescriptorCloser&) = delete;
    const int Fd;
};

// Writes size bytes of the open file fd, from offset, into the stream: by the system where
// the stream can (CopyFromFile), else through a buffer. A read that fails or finds the file
// shorter throws EStreamError, readError followed by the reason.
void CopyFileBytes(int fd, std::int64_t offset, std::size_t size, TStream& stream,
                   const std::string& readError);
