// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

// Implements byte streams over a memory buffer and over a C FILE, together with the French texts
// their errors carry. Read may return fewer bytes than asked for, and ReadBuffer turns such a
// short read into an EStreamError. In memory, FData and FPosition hold the whole state; on disk,
// position and buffering belong to the FILE, and the errno of a failed call becomes a message
// through FileErrorReason. Bytes written to a file may get no further than its buffer, so a late
// failure can first show in Flush or Close.
void TStream::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) throw EStreamError("Erreur de lecture : fin des données");
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // Seek can leave the position past the end, so this test also keeps the subtraction below from
    // wrapping around.
    if (FPosition >= FData.size()) return 0;
    std::size_t n = std::min(count, FData.size() - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, n);
    FPosition += n;
    return n;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return;
    std::size_t end = FPosition + count;
    if (end > FData.size()) {
        // Grow geometrically so long runs of small writes stay linear.
        if (end > FData.capacity()) FData.reserve(std::max(end, FData.capacity() * 2));
        // Growing fills with zeros, which matters when the position was moved past the end: with 4
        // bytes held, position 10 and count 2, the size becomes 12 and bytes 4 to 9 are zero.
        FData.resize(end);
    }
    std::memcpy(FData.data() + FPosition, buffer, count);
    FPosition = end;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning:
        base = 0;
        break;
    case TSeekOrigin::soCurrent:
        base = static_cast<std::int64_t>(FPosition);
        break;
    case TSeekOrigin::soEnd:
        base = static_cast<std::int64_t>(FData.size());
        break;
    }
    std::int64_t pos = base + offset;
    // A target before the start is clamped to 0 and not refused, while one past the end is kept;
    // the buffer only grows at the next non-empty Write.
    if (pos < 0) pos = 0;
    FPosition = static_cast<std::size_t>(pos);
    return pos;
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}

std::string FileErrorReason(int error) {
    switch (error) {
    case ENOENT:
        return "fichier introuvable";
    case EACCES:
    case EPERM:
        return "permission refusée";
    case EISDIR:
        return "c'est un dossier";
    case ELOOP:
        return "trop de liens symboliques";
    case ENOTDIR:
        return "un élément du chemin n'est pas un dossier";
    case ENAMETOOLONG:
        return "nom trop long";
    case ENODEV:
        return "ce n'est pas un fichier ordinaire";
    case ENXIO:
        return "c'est un tube qu'aucun programme ne lit";
    case EMFILE:
    case ENFILE:
        return "trop de fichiers ouverts";
    case ENOSPC:
        return "disque plein";
    case EDQUOT:
        return "quota dépassé";
    case EROFS:
        return "disque en lecture seule";
    case ENOMEM:
        return "mémoire insuffisante";
    case EIO:
        return "erreur d'entrée-sortie du disque";
    case EFBIG:
        return "fichier trop gros";
    case EXDEV:
        return "le fichier est sur un autre disque";
    default:
        return "erreur du système n° " + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

namespace {

std::string Quoted(const std::string& fileName) {
    return "« " + fileName + " »";
}

} // namespace

std::string CannotCreateFileText(const std::string& fileName, int error) {
    return "Impossible de créer le fichier " + Quoted(fileName) + " : " + FileErrorReason(error);
}

std::string CannotOpenFileText(const std::string& fileName, int error) {
    return "Impossible d'ouvrir le fichier " + Quoted(fileName) + " : " + FileErrorReason(error);
}

std::string StreamWriteErrorText(const std::string& fileName, const std::string& reason) {
    return "Erreur d'écriture dans le fichier " + Quoted(fileName) + " : " + reason;
}

std::string StreamWriteErrorText(const std::string& fileName, int error) {
    return StreamWriteErrorText(fileName, FileErrorReason(error));
}

std::string StreamSeekErrorText(const std::string& fileName) {
    return "Erreur de positionnement dans le fichier " + Quoted(fileName);
}

TFileStream::TFileStream(const std::string& fileName, TMode mode) : FFileName(fileName) {
    // "wb" creates a missing file or empties an existing one; "rb" and "r+b" fail when the file is
    // missing, and "r+b" keeps its content.
    const char* how = mode == TMode::fmCreate ? "wb" : mode == TMode::fmOpenRead ? "rb" : "r+b";
    FFile = std::fopen(fileName.c_str(), how);
    if (!FFile) {
        // errno is copied into the int parameter before the message is built, so the string work
        // cannot change it first.
        if (mode == TMode::fmCreate) throw EStreamError(CannotCreateFileText(fileName, errno));
        throw EStreamError(CannotOpenFileText(fileName, errno));
    }
}

TFileStream::~TFileStream() {
    if (FFile) std::fclose(FFile);
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    return std::fread(buffer, 1, count, FFile);
}

void TFileStream::Write(const void* buffer, std::size_t count) {
    if (count && std::fwrite(buffer, 1, count, FFile) != count)
        throw EStreamError(StreamWriteErrorText(FFileName, errno));
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                 : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                    : SEEK_END;
    // Position() arrives here as soCurrent with offset 0 and skips fseeko, leaving the buffer
    // alone. It therefore does not count as the repositioning that C requires between a write and
    // a following read on an "r+b" file; SetPosition does.
    if (!(origin == TSeekOrigin::soCurrent && offset == 0) && fseeko(FFile, offset, whence) != 0)
        throw EStreamError(StreamSeekErrorText(FFileName));
    return ftello(FFile);
}

std::int64_t TFileStream::Size() const {
    // The size is found by moving to the end and back, so the FILE moves even though the method is
    // const.
    off_t here = ftello(FFile);
    fseeko(FFile, 0, SEEK_END);
    off_t size = ftello(FFile);
    fseeko(FFile, here, SEEK_SET);
    return size;
}

void TFileStream::Flush(bool sync) {
    if (std::fflush(FFile) != 0) throw EStreamError(StreamWriteErrorText(FFileName, errno));
    // fsync only covers what the system has already received, so it has to follow fflush.
    if (sync && fsync(fileno(FFile)) != 0)
        throw EStreamError(StreamWriteErrorText(FFileName, errno));
}

void TFileStream::Close() {
    if (!FFile) return;
    std::FILE* f = FFile;
    // Cleared before anything can throw, so neither the destructor nor a second Close closes the
    // same FILE again.
    FFile = nullptr;
    bool flushed = std::fflush(f) == 0;
    // Kept because fclose may overwrite errno; when the flush failed, its error is the one
    // reported.
    int err = errno;
    bool closed = std::fclose(f) == 0;
    if (!flushed || !closed) {
        errno = flushed ? errno : err;
        throw EStreamError(StreamWriteErrorText(FFileName, errno));
    }
}
