// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where large stream data (the JPEG bytes of image pages) wait until the document is
// written, so that a document of thousands of pages does not hold them all in memory.
// The spill file only grows; each stream remembers where its bytes lie, and the writer
// copies them into place. The file is removed from its folder as soon as it is open:
// nothing of it stays on disk after the document goes, whether the export succeeds,
// fails, is cancelled or the program is killed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Stream.h"

class TPdfSpillFile {
public:
    // A spill file in the folder (for a document written to folder/name.pdf), or nullptr
    // when the folder cannot take a new file: the data then stay in memory.
    static std::unique_ptr<TPdfSpillFile> CreateBeside(const std::string& fileName);
    ~TPdfSpillFile();
    TPdfSpillFile(const TPdfSpillFile&) = delete;
    TPdfSpillFile& operator=(const TPdfSpillFile&) = delete;

    // Appends the bytes and returns where they start, or -1 when they could not all be
    // written (its size is then as it was).
    std::int64_t Append(const void* data, std::size_t size);
    // Writes size bytes from the offset into the stream; throws EStreamError when they
    // cannot be read back.
    void CopyTo(std::int64_t offset, std::size_t size, TStream& stream) const;

    std::int64_t Size() const { return FSize; }

private:
    explicit TPdfSpillFile(int fd) : FFd(fd) {}

    int FFd;
    std::int64_t FSize = 0;
};
