// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <random>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
// The block through which CopyFromFile passes the bytes of another file.
constexpr std::size_t kCopyBlock = 1024 * 1024;
// The system is asked to start writing the file to the disk after every run of this many
// bytes, so that the flush before the move into place waits only for the last ones.
constexpr std::int64_t kWriteBehind = 4 * 1024 * 1024;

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
        path = next.starts_with('/') ? next : FolderOf(path).append("/").append(next);
    }
    return path;
}

// ".lumivel-<8 random letters and digits>", a name short enough for any folder whatever the
// target's own length; it is used relative to the folder's descriptor.
std::string ShortHiddenName() {
    static std::mt19937 random(std::random_device{}());
    static std::mutex guard;
    const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".lumivel-";
    std::lock_guard<std::mutex> lock(guard);
    for (int i = 0; i < 8; ++i)
        name += digits[random() % 36];
    return name;
}

// Gives the unnamed file fd the name in the folder, in one step; 0 or an error number.
int LinkUnnamed(int fd, int folder, const std::string& name) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    int error = errno;
    if (error == ENOENT && linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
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

// A pipe or a device cannot be replaced: it is written into. A pipe that no program reads
// would block the opening for ever; it is refused instead.
int OpenDeviceForWriting(const std::string& fileName) {
    int fd = open(fileName.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw EStreamError(CannotCreateFileText(fileName, errno));
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Pipes opened by CheckFileCanBeWritten, kept open until they are written or their
// THeldTarget goes: closing one would tell its reader that the data has ended. Each holding
// has a number of its own, so that a later one of the same name is never taken for it.
struct THeldDevice {
    int Fd;
    std::uint64_t Hold;
};
std::mutex gHeldGuard;
std::uint64_t gLastHold = 0;
std::map<std::string, THeldDevice>& HeldDevices() {
    static std::map<std::string, THeldDevice> held;
    return held;
}

int TakeHeldDevice(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(gHeldGuard);
    auto found = HeldDevices().find(fileName);
    if (found == HeldDevices().end()) return -1;
    int fd = found->second.Fd;
    HeldDevices().erase(found);
    return fd;
}

// Writes into a descriptor it owns, as it comes: a pipe or a device.
class TDeviceStream : public TStream {
public:
    TDeviceStream(std::string fileName, int fd) : FFileName(std::move(fileName)), FFd(fd) {}
    ~TDeviceStream() override {
        if (FFd >= 0) close(FFd);
    }
    TDeviceStream(const TDeviceStream&) = delete;
    TDeviceStream& operator=(const TDeviceStream&) = delete;

    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void* buffer, std::size_t count) override {
        const auto* data = static_cast<const std::uint8_t*>(buffer);
        while (count > 0) {
            ssize_t n = ::write(FFd, data, count);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EStreamError(StreamWriteErrorText(FFileName, errno));
            data += n;
            count -= static_cast<std::size_t>(n);
            FSize += n;
        }
    }
    using TStream::Write;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        // The position is always the end of what was written.
        const std::int64_t pos = origin == TSeekOrigin::soBeginning ? offset : FSize + offset;
        if (pos != FSize) throw EStreamError(StreamSeekErrorText(FFileName));
        return pos;
    }
    std::int64_t Size() const override { return FSize; }
    void Close() {
        int fd = FFd;
        FFd = -1;
        if (close(fd) != 0) throw EStreamError(StreamWriteErrorText(FFileName, errno));
    }

private:
    std::string FFileName;
    int FFd;
    std::int64_t FSize = 0;
};

// A pipe, a device or a socket: what is written into rather than replaced.
bool IsDevice(const std::string& fileName) {
    struct stat st {};
    return stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

} // namespace

TReplacingFileStream::TReplacingFileStream(const std::string& fileName)
    : FFileName(fileName), FTarget(ResolvedTarget(fileName)) {
    // Every check that the finished file could take its name comes now, before any work.
    if (FTarget.size() >= PATH_MAX) Fail(ENAMETOOLONG);
    struct stat target {};
    bool exists = stat(FTarget.c_str(), &target) == 0;
    // A link that loops (or leads nowhere through a file) would be replaced by a regular file.
    if (!exists && errno != ENOENT) Fail(errno);
    if (exists && S_ISDIR(target.st_mode)) Fail(EISDIR);
    // Renaming would replace a file that its owner may not write; refuse it as opening would.
    if (exists && access(FTarget.c_str(), W_OK) != 0) Fail(errno);
    FFolder = open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FFolder < 0) Fail(errno);
    FBase = BaseOf(FTarget);
    const long maxName = fpathconf(FFolder, _PC_NAME_MAX);
    if (FBase.empty()) Fail(EISDIR);
    if (maxName > 0 && FBase.size() > static_cast<std::size_t>(maxName)) Fail(ENAMETOOLONG);
    // A new file of that name must be allowed in the folder.
    if (!exists && faccessat(FFolder, ".", W_OK | X_OK, AT_EACCESS) != 0) Fail(errno);

    // An unnamed file in the target's folder, which the system removes with the last
    // descriptor, whatever ends the process; a named hidden one where the file system
    // cannot make unnamed files.
    FFd = openat(FFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
        std::string name = ShortHiddenName();
        FFd = openat(FFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FFd >= 0)
            FTempName = name;
        else if (errno != EEXIST)
            Fail(errno);
    }
    if (FFd < 0) Fail(EEXIST);
    // The replacement keeps the permissions of the file it replaces.
    if (exists && S_ISREG(target.st_mode)) {
        fchmod(FFd, target.st_mode & 07777);
        FReplacesFile = true;
    }
    FBuffer.reserve(kBufferSize);
}

TReplacingFileStream::~TReplacingFileStream() {
    Discard();
}

void TReplacingFileStream::Discard() {
    FWriteBehind.reset();
    if (FFd >= 0) {
        close(FFd);
        FFd = -1;
    }
    if (!FTempName.empty()) {
        unlinkat(FFolder, FTempName.c_str(), 0);
        FTempName.clear();
    }
    if (FFolder >= 0) {
        close(FFolder);
        FFolder = -1;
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
        FNotWrittenBack += n;
    }
    StartWriteBack();
}

// Starts the disk writes of the file on a thread of its own, so that the writer goes on
// meanwhile: the system prepares and sends them in the caller's time. Each start is for the
// whole file, of what is not on its way yet; only Commit's fsync waits for every byte.
class TReplacingFileStream::TWriteBehind {
public:
    // oldFile, when not empty, names the file that gets replaced: its pages held in memory
    // are let go first, so that the move into place, which frees the file, has less to do.
    TWriteBehind(int fd, std::string oldFile) : FFd(fd), FOldFile(std::move(oldFile)) {}
    // Waits for a start under way; one asked for and not begun is dropped.
    ~TWriteBehind() {
        {
            std::lock_guard lock(FMutex);
            FStopping = true;
        }
        FWake.notify_one();
        if (FThread.joinable()) FThread.join();
    }
    TWriteBehind(const TWriteBehind&) = delete;
    TWriteBehind& operator=(const TWriteBehind&) = delete;

    void Start() {
        if (!FThread.joinable()) {
            try {
                FThread = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                StartNow(); // no thread to be had: the caller waits for it
                return;
            }
        }
        {
            std::lock_guard lock(FMutex);
            FAsked = true;
        }
        FWake.notify_one();
    }

private:
    void StartNow() const { sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE); }

    void Run() {
        if (!FOldFile.empty()) {
            const int old = open(FOldFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (old >= 0) {
                posix_fadvise(old, 0, 0, POSIX_FADV_DONTNEED);
                close(old);
            }
        }
        std::unique_lock lock(FMutex);
        for (;;) {
            FWake.wait(lock, [this] { return FAsked || FStopping; });
            if (FStopping) return;
            FAsked = false;
            lock.unlock();
            StartNow();
            lock.lock();
        }
    }

    const int FFd;
    const std::string FOldFile;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FAsked = false;
    bool FStopping = false;
    std::thread FThread;
};

void TReplacingFileStream::StartWriteBack() {
    if (FNotWrittenBack < kWriteBehind) return;
    if (!FWriteBehind)
        FWriteBehind = std::make_unique<TWriteBehind>(FFd, FReplacesFile ? FTarget : std::string());
    FWriteBehind->Start();
    FNotWrittenBack = 0;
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

bool TReplacingFileStream::CopyFromFile(int fd, std::int64_t offset, std::size_t size) {
    if (FFd < 0) throw EStreamError(StreamWriteErrorText(FFileName, "fichier fermé"));
    FlushBuffer();
    // Read into one block that stays in the processor's cache and written from it: faster
    // than the system's file-to-file copy on ext4 and as fast on tmpfs.
    if (FCopyBlock.empty()) FCopyBlock.resize(kCopyBlock);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t want = std::min(size - done, FCopyBlock.size());
        const ssize_t n = pread(fd, FCopyBlock.data(), want, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && done == 0 && (errno == ESPIPE || errno == EINVAL || errno == EBADF))
            return false; // a pipe or what cannot be read at an offset: nothing written yet
        if (n <= 0) {
            const int error = n < 0 ? errno : 0;
            Discard();
            if (n == 0)
                throw EStreamError(StreamWriteErrorText(FFileName, "données source incomplètes"));
            throw EStreamError(StreamWriteErrorText(FFileName, error));
        }
        if (done == 0) Preallocate(size);
        WriteAll(FCopyBlock.data(), static_cast<std::size_t>(n));
        done += static_cast<std::size_t>(n);
    }
    FPosition += static_cast<std::int64_t>(size);
    if (FPosition > FSize) FSize = FPosition;
    return true;
}

void TReplacingFileStream::Preallocate(std::size_t size) {
    if (FPreallocation == TPreallocation::pUnknown) {
        // A file system held in memory would clear every page of the range first, for
        // nothing; one on a disk writes faster into blocks it has already reserved.
        struct statfs where {};
        FPreallocation =
            fstatfs(FFd, &where) == 0 && where.f_type != TMPFS_MAGIC && where.f_type != RAMFS_MAGIC
                ? TPreallocation::pYes
                : TPreallocation::pNo;
    }
    if (FPreallocation != TPreallocation::pYes) return;
    // The file's size does not change: it stays the bytes written. A full disk is left to the
    // writes that follow, which report it.
    if (fallocate(FFd, FALLOC_FL_KEEP_SIZE, FPosition, static_cast<off_t>(size)) != 0 &&
        errno != ENOSPC)
        FPreallocation = TPreallocation::pNo; // not supported here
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
    FWriteBehind.reset();
    if (fsync(FFd) != 0 && errno != EINVAL) {
        int error = errno;
        Discard();
        throw EStreamError(StreamWriteErrorText(FFileName, error));
    }
    {
        TSignalsHeld held;
        if (FTempName.empty()) {
            // A new file: the unnamed one takes the target's name in one step, so that no
            // moment exists in which it has another name.
            int error = LinkUnnamed(FFd, FFolder, FBase);
            if (error == 0) {
                CloseLinked(FBase);
                CloseFolder();
                return;
            }
            if (error != EEXIST) Fail(error);
            // The target exists: a link cannot replace it, a rename does. The unnamed file
            // gets a short hidden name only for the moment of the move.
            error = EEXIST;
            for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
                std::string name = ShortHiddenName();
                error = LinkUnnamed(FFd, FFolder, name);
                if (error == 0) FTempName = name;
            }
            if (error != 0) Fail(error);
        }
        // Closed before the move: a close that fails leaves the earlier file in place.
        CloseLinked(FTempName);
        if (renameat(FFolder, FTempName.c_str(), FFolder, FBase.c_str()) != 0) Fail(errno);
        FTempName.clear();
        CloseFolder();
    }
}

void TReplacingFileStream::CloseLinked(const std::string& name) {
    int fd = FFd;
    FFd = -1;
    if (close(fd) != 0) {
        // The file may lack its last bytes: it does not stay under the target's name.
        int error = errno;
        unlinkat(FFolder, name.c_str(), 0);
        Discard();
        throw EStreamError(StreamWriteErrorText(FFileName, error));
    }
}

void TReplacingFileStream::CloseFolder() {
    fsync(FFolder); // best effort: the file is in place
    close(FFolder);
    FFolder = -1;
}

THeldTarget::THeldTarget(THeldTarget&& other) noexcept
    : FFileName(std::move(other.FFileName)), FHold(std::exchange(other.FHold, 0)) {}

THeldTarget& THeldTarget::operator=(THeldTarget&& other) noexcept {
    if (this != &other) {
        Release();
        FFileName = std::move(other.FFileName);
        FHold = std::exchange(other.FHold, 0);
    }
    return *this;
}

void THeldTarget::Release() {
    if (FHold == 0) return;
    std::lock_guard<std::mutex> lock(gHeldGuard);
    auto found = HeldDevices().find(FFileName);
    if (found != HeldDevices().end() && found->second.Hold == FHold) {
        close(found->second.Fd);
        HeldDevices().erase(found);
    }
    FHold = 0;
}

THeldTarget CheckFileCanBeWritten(const std::string& fileName) {
    if (IsDevice(fileName)) {
        const int fd = OpenDeviceForWriting(fileName);
        std::lock_guard<std::mutex> lock(gHeldGuard);
        const std::uint64_t hold = gLastHold + 1;
        auto [where, added] = HeldDevices().emplace(fileName, THeldDevice{fd, hold});
        if (!added) {
            close(fd); // already held since an earlier check, which keeps it
            return {};
        }
        gLastHold = hold;
        return THeldTarget(fileName, hold);
    }
    TReplacingFileStream probe(fileName); // dropped: nothing is left
    return {};
}

void WriteFileReplacing(const std::string& fileName, const std::function<void(TStream&)>& writer) {
    if (IsDevice(fileName)) {
        int fd = TakeHeldDevice(fileName);
        TDeviceStream file(fileName, fd >= 0 ? fd : OpenDeviceForWriting(fileName));
        writer(file);
        file.Close();
        return;
    }
    TReplacingFileStream file(fileName);
    writer(file);
    file.Commit();
}
