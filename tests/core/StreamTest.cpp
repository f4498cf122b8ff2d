// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/Stream.h"

// Exercises the stream classes through their public calls: overwriting and seeking in memory, a
// file written and read back, a device that is always full, and the French texts of the errors.
// The tests build their own streams and share no state. Failures are expected as EStreamError,
// whether they arise in a constructor, a read, a write or a close.
TEST(MemoryStream, WritesReadsAndSeeks) {
    TMemoryStream s;
    s.Write(std::string("abcdef"));
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(s.Position(), 6);
    s.SetPosition(2);
    // Writing inside the stream replaces bytes and keeps the tail: from position 2, XY covers cd,
    // and ef stays.
    s.Write(std::string("XY"));
    EXPECT_EQ(s.Text(), "abXYef");
    s.Seek(-1, TStream::TSeekOrigin::soEnd);
    char c = 0;
    EXPECT_EQ(s.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'f');
    // At the end Read reports a count of 0, while ReadBuffer needs the full count and throws.
    EXPECT_EQ(s.Read(&c, 1), 0u);
    EXPECT_THROW(s.ReadBuffer(&c, 1), EStreamError);
}

TEST(FileStream, RoundTripsAndReportsMissingFile) {
    auto path = std::filesystem::temp_directory_path() / "lumivel-stream-test.bin";
    {
        TFileStream out(path.string(), TFileStream::TMode::fmCreate);
        out.Write(std::string("%PDF-1.2\r\n"));
        // Closed before the file is reopened, so the size and bytes below are those of finished
        // output.
        out.Close();
    }
    TFileStream in(path.string(), TFileStream::TMode::fmOpenRead);
    EXPECT_EQ(in.Size(), 10);
    char buf[10];
    in.ReadBuffer(buf, 10);
    EXPECT_EQ(std::string(buf, 10), "%PDF-1.2\r\n");
    std::filesystem::remove(path);
    EXPECT_THROW(TFileStream("/nonexistent-dir/x.pdf", TFileStream::TMode::fmCreate), EStreamError);
}

TEST(FileStream, FullDiskIsAnError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TFileStream out("/dev/full", TFileStream::TMode::fmOpenReadWrite);
    std::string block(1 << 16, 'x');
    // A stream that buffers may meet the full device only when it flushes, so the write and the
    // close share one statement and either may throw.
    EXPECT_THROW(
        {
            out.Write(block);
            out.Close();
        },
        EStreamError);
}

// The messages are French and UTF-8 throughout; a file name from the file system goes in
// as it is.
TEST(FileStream, MessagesAreFrenchAndKeepFileNamesAsTheyAre) {
    const std::string name = "/tmp/été/x.pdf";
    // The error numbers are passed in directly, so these texts need no real failure.
    struct TCase {
        std::string Message;
        std::string Shown;
    } cases[] = {
        {CannotCreateFileText(name, ENOENT),
         "Impossible de créer le fichier « /tmp/été/x.pdf » : fichier introuvable"},
        {CannotOpenFileText(name, EACCES),
         "Impossible d'ouvrir le fichier « /tmp/été/x.pdf » : permission refusée"},
        {StreamWriteErrorText(name, ENOSPC),
         "Erreur d'écriture dans le fichier « /tmp/été/x.pdf » : disque plein"},
        {StreamSeekErrorText(name), "Erreur de positionnement dans le fichier « /tmp/été/x.pdf »"},
        // A number without a text of ours: the system's own text only as a detail.
        {CannotOpenFileText(name, ETXTBSY),
         "Impossible d'ouvrir le fichier « /tmp/été/x.pdf » : erreur du système n° " +
             std::to_string(ETXTBSY) + " (" + std::strerror(ETXTBSY) + ")"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Message, c.Shown);
    // The missing file's own error, through the stream.
    try {
        TFileStream("/nonexistent-é/x.pdf", TFileStream::TMode::fmOpenRead);
        ADD_FAILURE() << "opened a missing file";
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(),
                  "Impossible d'ouvrir le fichier « /nonexistent-é/x.pdf » : fichier introuvable");
    }
}
