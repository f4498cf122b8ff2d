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
#include <vector>

#include "core/Stream.h"

// A run of bytes in a spill file.
struct TPdfSpillPiece {
    std::int64_t Offset;
    std::size_t Size;
};

class TPdfSpillFile {
public:
    // A spill file in the folder (for a document written to folder/name.pdf), or nullptr
    // when the folder cannot take a new file: the data then stay in memory. They stay there
    // too where the folder is itself held in memory (tmpfs, ramfs): such a spill file would
    // save no memory, and copying from it into the document costs as much as writing them.
    static std::unique_ptr<TPdfSpillFile> CreateBeside(const std::string& fileName);
    // Whether CreateBeside makes spill files in folders held in memory all the same (off by
    // default; for tests that check spilling wherever the temporary folder is).
    static void SetSpillInMemoryFolders(bool spill);
    ~TPdfSpillFile();
    TPdfSpillFile(const TPdfSpillFile&) = delete;
    TPdfSpillFile& operator=(const TPdfSpillFile&) = delete;

    // Appends the bytes and returns where they start, or -1 when they could not all be
    // written (its size is then as it was).
    std::int64_t Append(const void* data, std::size_t size);
    // Writes size bytes from the offset into the stream; throws EStreamError when they
    // cannot be read back.
    void CopyTo(std::int64_t offset, std::size_t size, TStream& stream) const;
    // Writes the pieces, in order.
    void CopyTo(const std::vector<TPdfSpillPiece>& pieces, TStream& stream) const;

    std::int64_t Size() const { return FSize; }

private:
    explicit TPdfSpillFile(int fd) : FFd(fd) {}

    int FFd;
    std::int64_t FSize = 0;
};

// A sink that keeps what is written to it as pieces of a spill file: bytes written are
// appended to the file, data already in it are only referred to. An object written out
// early keeps its pieces, and its image data are not copied a second time.
class TPdfSpillPieces : public TStream {
public:
    explicit TPdfSpillPieces(TPdfSpillFile& file) : FFile(file) {}

    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void* buffer, std::size_t count) override;
    using TStream::Write;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override { return FSize; }

    const TPdfSpillFile& File() const { return FFile; }
    // Data the file holds already, as the next piece.
    void AddSpilled(std::int64_t offset, std::size_t size);
    // Appends what is still buffered and hands over the pieces, in order; false when the
    // file could not take all the bytes (the pieces are then not to be used).
    bool Finish(std::vector<TPdfSpillPiece>& pieces);

private:
    void Flush();

    TPdfSpillFile& FFile;
    std::vector<TPdfSpillPiece> FPieces;
    std::vector<std::uint8_t> FBuffer; // bytes not appended yet
    std::int64_t FSize = 0;
    bool FFailed = false;
};
