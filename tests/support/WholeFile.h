// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A whole file read or written in one call. A file that cannot be read or written throws
// std::runtime_error naming it and the reason, which fails the test that asked:
//
//     C++ exception with description "cannot read /tmp/x.pdf: No such file or directory"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wholefile {

// Throws the error of the last call, after closing fd when one is open.
[[noreturn]] inline void Fail(const char* what, const std::filesystem::path& path, int fd = -1) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) close(fd);
    throw std::runtime_error(std::string(what) + " " + path.string() + ": " + reason);
}

} // namespace wholefile

// The file's bytes.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) wholefile::Fail("cannot read", path);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) wholefile::Fail("cannot read", path, fd);
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return bytes;
}

inline std::vector<std::uint8_t> ReadWholeFileBytes(const std::filesystem::path& path) {
    const std::string bytes = ReadWholeFile(path);
    return {bytes.begin(), bytes.end()};
}

// Makes the file hold exactly these bytes.
inline void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) wholefile::Fail("cannot write", path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) wholefile::Fail("cannot write", path, fd);
        done += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0) wholefile::Fail("cannot write", path);
}

inline void WriteWholeFile(const std::filesystem::path& path,
                           const std::vector<std::uint8_t>& bytes) {
    WriteWholeFile(path,
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
