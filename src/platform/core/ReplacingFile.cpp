// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/ReplacingFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link is followed, so that the file it names is replaced, not the link.
std::string ResolvedTarget(const std::string& fileName) {
    std::string path = fileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = readlink(path.c_str(), link.data(), link.size() - 1);
        if (n < 0) return path;
        std::string next(link.data(), static_cast<std::size_t>(n));
        path = next.starts_with('/') ? next : FolderOf(path) + "/" + next;
    }
    return path;
}

// ".<name>.<8 random letters and digits>.tmp" beside the target.
std::string HiddenName(const std::string& target) {
    static std::mt19937 random(std::random_device{}());
    const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string folder = FolderOf(target);
    std::string name = (folder == "/" ? "" : folder) + "/." + BaseOf(target) + ".";
    for (int i = 0; i < 8; ++i)
        name += digits[random() % 36];
    return name + ".tmp";
}

// Gives the unnamed file fd the name, 0 or an error number.
int LinkUnnamed(int fd, const std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    int error = errno;
    if (error == ENOENT && linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return error;
}

// Holds back the signals that end a program from the keyboard, the session or a kill
// command while the finished file is linked and moved into place, so that no name of it
// outlives the process: a signal that came meanwhile takes effect afterwards.
class TSignalsHeld {
public:
    TSignalsHeld() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &FOld);
    }
    ~TSignalsHeld() { pthread_sigmask(SIG_SETMASK, &FOld, nullptr); }
    TSignalsHeld(const TSignalsHeld&) = delete;
    TSignalsHeld& operator=(const TSignalsHeld&) = delete;

private:
    sigset_t FOld;
};

void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd); // best effort: the rename itself has happened
    close(fd);
}

} // namespace

TReplacingFileStream::TReplacingFileStream(const std::string& fileName)
    : FFileName(fileName), FTarget(ResolvedTarget(fileName)) {
    struct stat target {};
    bool exists = stat(FTarget.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode)) Fail(EISDIR);
    // Renaming would replace a file that its owner may not write; refuse it as opening would.
    if (exists && access(FTarget.c_str(), W_OK) != 0) Fail(errno);

    // An unnamed file in the target's folder, which the system removes with the last
    // descriptor, whatever ends the process; a named hidden one where the file system
    // cannot make unnamed files.
    FFd = open(FolderOf(FTarget).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
        std::string name = HiddenName(FTarget);
        FFd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FFd >= 0)
            FTempName = name;
        else if (errno != EEXIST)
            Fail(errno);
    }
    if (FFd < 0) Fail(EEXIST);
    // The replacement keeps the permissions of the file it replaces.
    if (exists && S_ISREG(target.st_mode)) fchmod(FFd, target.st_mode & 07777);
    FBuffer.reserve(kBufferSize);
}

TReplacingFileStream::~TReplacingFileStream() {
    Discard();
}

void TReplacingFileStream::Discard() {
    if (FFd >= 0) {
        close(FFd);
        FFd = -1;
    }
    if (!FTempName.empty()) {
        unlink(FTempName.c_str());
        FTempName.clear();
    }
}

void TReplacingFileStream::Fail(int error) {
    Discard();
    throw EStreamError(CannotCreateFileText(FFileName, error));
}

void TReplacingFileStream::WriteAll(const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        ssize_t n = ::write(FFd, data, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            Discard();
            throw EStreamError(StreamWriteErrorText(FFileName, error));
        }
        data += n;
        count -= static_cast<std::size_t>(n);
    }
}

void TReplacingFileStream::FlushBuffer() {
    if (FBuffer.empty()) return;
    WriteAll(FBuffer.data(), FBuffer.size());
    FBuffer.clear();
}

void TReplacingFileStream::Write(const void* buffer, std::size_t count) {
    if (FFd < 0) throw EStreamError(StreamWriteErrorText(FFileName, "fichier fermé"));
    if (count == 0) return;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (FBuffer.size() + count <= kBufferSize) {
        FBuffer.insert(FBuffer.end(), bytes, bytes + count);
    } else {
        // Large blocks (image data) go to the file straight from the caller's buffer.
        FlushBuffer();
        if (count >= kBufferSize)
            WriteAll(bytes, count);
        else
            FBuffer.insert(FBuffer.end(), bytes, bytes + count);
    }
    FPosition += static_cast<std::int64_t>(count);
    if (FPosition > FSize) FSize = FPosition;
}

std::int64_t TReplacingFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                        : origin == TSeekOrigin::soCurrent ? FPosition
                                                           : FSize;
    std::int64_t pos = base + offset;
    if (pos < 0) pos = 0;
    if (pos == FPosition) return pos;
    if (FFd < 0) throw EStreamError(StreamSeekErrorText(FFileName));
    FlushBuffer();
    if (lseek(FFd, pos, SEEK_SET) < 0) throw EStreamError(StreamSeekErrorText(FFileName));
    FPosition = pos;
    return pos;
}

void TReplacingFileStream::Commit() {
    if (FFd < 0) throw EStreamError(StreamWriteErrorText(FFileName, "fichier fermé"));
    FlushBuffer();
    if (fsync(FFd) != 0 && errno != EINVAL) {
        int error = errno;
        Discard();
        throw EStreamError(StreamWriteErrorText(FFileName, error));
    }
    {
        TSignalsHeld held;
        if (FTempName.empty()) {
            // The unnamed file gets a hidden name only for the moment of the move.
            int error = EEXIST;
            for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
                std::string name = HiddenName(FTarget);
                error = LinkUnnamed(FFd, name);
                if (error == 0) FTempName = name;
            }
            if (error != 0) Fail(error);
        }
        int fd = FFd;
        FFd = -1;
        if (close(fd) != 0) {
            int error = errno;
            Discard();
            throw EStreamError(StreamWriteErrorText(FFileName, error));
        }
        if (rename(FTempName.c_str(), FTarget.c_str()) != 0) Fail(errno);
        FTempName.clear();
    }
    SyncFolder(FolderOf(FTarget));
}

void WriteFileReplacing(const std::string& fileName, const std::function<void(TStream&)>& writer) {
    struct stat st {};
    if (stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        TFileStream file(fileName, TFileStream::TMode::fmCreate);
        writer(file);
        file.Close();
        return;
    }
    TReplacingFileStream file(fileName);
    writer(file);
    file.Commit();
}
