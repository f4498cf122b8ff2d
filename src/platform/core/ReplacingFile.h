// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Writing a file so that it either appears complete or not at all: the bytes go to a
// new temporary file in the target's folder, which is flushed to the disk and then moved
// into place (the system is asked to start its disk writes every few MiB as the bytes come,
// so that the flush waits for little more than the last ones; meanwhile the copy of the
// replaced file that the system holds in memory is let go, so that the move, which frees that
// file, has less to do). Until Commit succeeds, the target is untouched. The temporary file
// has no name: a new target is linked to it in one step, an existing one is replaced by a
// rename from a short hidden name that exists only for that moment, so that nothing is left
// behind even when the process is killed. Where the file system cannot make unnamed files it
// is a short hidden file beside the target (".lumivel-" and 8 letters or digits), which a
// writer that fails or is dropped removes. Names are used relative to the folder, so a target
// of any legal length works.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Stream.h"

class TReplacingFileStream : public TStream {
public:
    // Checks that the target can take the finished file and creates the temporary file;
    // throws EStreamError "Impossible de créer le fichier ..." when the target is a folder,
    // a link that loops, a name or path too long, or its folder cannot take a new file.
    explicit TReplacingFileStream(const std::string& fileName);
    ~TReplacingFileStream() override;
    TReplacingFileStream(const TReplacingFileStream&) = delete;
    TReplacingFileStream& operator=(const TReplacingFileStream&) = delete;

    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void* buffer, std::size_t count) override;
    using TStream::Write;
    // Read from fd a block at a time and written, as Write would; false for a pipe.
    bool CopyFromFile(int fd, std::int64_t offset, std::size_t size) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override { return FSize; }

    // Flushes, syncs and closes the temporary file, then moves it over the target.
    // Throws EStreamError; the temporary file is gone then and the target unchanged.
    void Commit();

    const std::string& FileName() const { return FFileName; }
    // The hidden temporary file's name in the target's folder; empty while the temporary
    // file has no name.
    const std::string& TemporaryName() const { return FTempName; }

private:
    class TWriteBehind;

    void FlushBuffer();
    void WriteAll(const std::uint8_t* data, std::size_t count);
    // Starts the disk writes of the file once a long run was written since the last start.
    void StartWriteBack();
    void Discard();
    // Removes the temporary file and throws "Impossible de créer le fichier ...".
    [[noreturn]] void Fail(int error);
    // Closes the file now linked under name; a failure removes it again and throws.
    void CloseLinked(const std::string& name);
    // Reserves the disk space of the next size bytes at the position where the file system
    // is on a disk and can.
    void Preallocate(std::size_t size);
    // Makes the move lasting (best effort) and closes the folder.
    void CloseFolder();

    std::string FFileName; // as the caller named it, for messages
    std::string FTarget;   // the file that gets replaced (a symbolic link's target)
    std::string FBase;     // the target's name in its folder
    std::string FTempName; // in the folder
    int FFolder = -1;
    int FFd = -1;
    bool FReplacesFile = false; // the target is a regular file that exists
    std::vector<std::uint8_t> FBuffer;
    std::vector<std::uint8_t> FCopyBlock;
    enum class TPreallocation { pUnknown, pYes, pNo };
    TPreallocation FPreallocation = TPreallocation::pUnknown;
    std::int64_t FPosition = 0;
    std::int64_t FSize = 0;
    std::int64_t FNotWrittenBack = 0; // bytes written since the disk writes last started
    std::unique_ptr<TWriteBehind> FWriteBehind;
};

// Writes a file through the writer: atomically, as above, for a regular file or a new
// one; straight into the file for a device or a pipe, which cannot be replaced. A pipe
// that no program reads is refused (EStreamError) rather than waited for.
void WriteFileReplacing(const std::string& fileName, const std::function<void(TStream&)>& writer);

// What CheckFileCanBeWritten keeps for the write that follows: the pipe it opened, until the
// WriteFileReplacing of that name takes it or this goes, whichever comes first, so that work
// that stops before its write leaves no descriptor behind (and the pipe's reader sees the
// data end). Empty for any other target.
class THeldTarget {
public:
    THeldTarget() = default;
    ~THeldTarget() { Release(); }
    THeldTarget(THeldTarget&& other) noexcept;
    THeldTarget& operator=(THeldTarget&& other) noexcept;
    THeldTarget(const THeldTarget&) = delete;
    THeldTarget& operator=(const THeldTarget&) = delete;

private:
    friend THeldTarget CheckFileCanBeWritten(const std::string& fileName);
    THeldTarget(std::string fileName, std::uint64_t hold)
        : FFileName(std::move(fileName)), FHold(hold) {}
    // Closes the pipe when it is still held for this one.
    void Release();

    std::string FFileName;
    std::uint64_t FHold = 0; // which holding of the name is this one's; 0 for none
};

// Throws the EStreamError that WriteFileReplacing would give for fileName's target, and
// leaves nothing behind: for the checks before long work. A pipe it opens stays open, while
// the result is kept, for the WriteFileReplacing of that name, so that its reader is not
// told the data has ended.
[[nodiscard]] THeldTarget CheckFileCanBeWritten(const std::string& fileName);
