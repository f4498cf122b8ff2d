// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/Exception.h"

// A failed read, write or open of a stream.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// The messages of the file streams, one wording for all of them (callers and tests compare
// these texts), in French and UTF-8 like every message of the program: "Impossible de
// créer le fichier « NAME » : REASON", "Impossible d'ouvrir le fichier « NAME » : REASON",
// "Erreur d'écriture dans le fichier « NAME » : REASON", "Erreur de positionnement dans le
// fichier « NAME »". REASON is FileErrorReason(error); NAME is the file name as the file
// system gives it.
// Why a file operation failed, in French, from the system's error number: "fichier
// introuvable", "permission refusée", "c'est un dossier", "trop de liens symboliques", ...;
// a number without a text of ours gives "erreur du système n° N (the system's own text)".
std::string FileErrorReason(int error);
std::string CannotCreateFileText(const std::string& fileName, int error);
std::string CannotOpenFileText(const std::string& fileName, int error);
std::string StreamWriteErrorText(const std::string& fileName, const std::string& reason);
std::string StreamWriteErrorText(const std::string& fileName, int error);
std::string StreamSeekErrorText(const std::string& fileName);

// A byte stream with a position, as the PDF writer and the picture readers use it.
class TStream {
public:
    enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

    virtual ~TStream() = default;

    // Reads up to count bytes; returns how many were read.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Writes all count bytes or throws EStreamError.
    virtual void Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t Size() const = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }

    void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
    // Writes size bytes of the open file fd, from offset, as Write would, read straight from
    // the file; false, with nothing written, where the stream cannot take them that way (the caller
    // then writes them itself). Throws EStreamError as Write does, and when fd ends before them.
    virtual bool CopyFromFile(int /*fd*/, std::int64_t /*offset*/, std::size_t /*size*/) {
        return false;
    }
    // Reads exactly count bytes or throws EStreamError.
    void ReadBuffer(void* buffer, std::size_t count);
};

// A stream held in memory; it grows as it is written.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FData(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    using TStream::Write;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(FData.size()); }

    const std::vector<std::uint8_t>& Bytes() const { return FData; }
    // Hands the bytes over, leaving the stream empty.
    std::vector<std::uint8_t> TakeBytes() {
        FPosition = 0;
        return std::exchange(FData, {});
    }
    std::string Text() const { return std::string(FData.begin(), FData.end()); }
    void Clear();
    void Reserve(std::size_t count) { FData.reserve(count); }

private:
    std::vector<std::uint8_t> FData;
    std::size_t FPosition = 0;
};

// A file on disk. fmCreate truncates or creates; fmOpenRead opens for reading only.
class TFileStream : public TStream {
public:
    enum class TMode { fmCreate, fmOpenRead, fmOpenReadWrite };

    TFileStream(const std::string& fileName, TMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    using TStream::Write;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() const override;

    // Pushes buffered bytes to the file and, when sync is set, to the disk; throws on failure.
    void Flush(bool sync = false);
    // Flushes and closes; throws when the last bytes cannot be written. The destructor
    // closes silently, so a writer that must know calls Close itself.
    void Close();

    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    std::FILE* FFile = nullptr;
};
