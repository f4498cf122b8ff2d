// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Writing a file so that it either appears complete or not at all: the bytes go to a
// new temporary file in the target's folder, which is flushed to the disk and then
// renamed over the target. Until Commit succeeds, the target is untouched. The temporary
// file has no name until Commit, so that nothing is left behind even when the process is
// killed; where the file system cannot make unnamed files it is a hidden file beside the
// target, which a writer that fails or is dropped removes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Stream.h"

class TReplacingFileStream : public TStream {
public:
    // Creates the temporary file; throws EStreamError "Cannot create file ..." when the
    // target is a folder or its folder cannot take a new file.
    explicit TReplacingFileStream(const std::string& fileName);
    ~TReplacingFileStream() override;
    TReplacingFileStream(const TReplacingFileStream&) = delete;
    TReplacingFileStream& operator=(const TReplacingFileStream&) = delete;

    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void* buffer, std::size_t count) override;
    using TStream::Write;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override { return FSize; }

    // Flushes, syncs and closes the temporary file, then moves it over the target.
    // Throws EStreamError; the temporary file is gone then and the target unchanged.
    void Commit();

    const std::string& FileName() const { return FFileName; }
    // The hidden temporary file's name; empty while the temporary file has no name.
    const std::string& TemporaryName() const { return FTempName; }

private:
    void FlushBuffer();
    void WriteAll(const std::uint8_t* data, std::size_t count);
    void Discard();
    // Removes the temporary file and throws "Cannot create file ...".
    [[noreturn]] void Fail(int error);

    std::string FFileName; // as the caller named it, for messages
    std::string FTarget;   // the file that gets replaced (a symbolic link's target)
    std::string FTempName;
    int FFd = -1;
    std::vector<std::uint8_t> FBuffer;
    std::int64_t FPosition = 0;
    std::int64_t FSize = 0;
};

// Writes a file through the writer: atomically, as above, for a regular file or a new
// one; straight into the file for a device or a pipe, which cannot be replaced.
void WriteFileReplacing(const std::string& fileName, const std::function<void(TStream&)>& writer);
