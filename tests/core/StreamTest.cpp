// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/AnsiText.h"
#include "core/Stream.h"

// Checks the memory and file streams through the same operations: writing, reading, seeking and
// reporting errors. Read returns the number of bytes it got, while ReadBuffer throws when it
// cannot get them all. The file tests add failures of the system, a missing path or a full disk,
// which must surface as EStreamError with a readable text.
TEST(MemoryStream, WritesReadsAndSeeks) {
    TMemoryStream s;
    s.Write(std::string("abcdef"));
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(s.Position(), 6);
    s.SetPosition(2);
    // Overwrites in the middle without cutting off the rest: "abcdef" becomes "abXYef".
    s.Write(std::string("XY"));
    EXPECT_EQ(s.Text(), "abXYef");
    s.Seek(-1, TStream::TSeekOrigin::soEnd);
    char c = 0;
    EXPECT_EQ(s.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'f');
    EXPECT_EQ(s.Read(&c, 1), 0u);
    EXPECT_THROW(s.ReadBuffer(&c, 1), EStreamError);
}

TEST(FileStream, RoundTripsAndReportsMissingFile) {
    auto path = std::filesystem::temp_directory_path() / "lumivel-stream-test.bin";
    {
        TFileStream out(path.string(), TFileStream::TMode::fmCreate);
        out.Write(std::string("%PDF-1.2\r\n"));
        out.Close();
    }
    TFileStream in(path.string(), TFileStream::TMode::fmOpenRead);
    // Eight characters plus CR and LF; the line end must not be translated.
    EXPECT_EQ(in.Size(), 10);
    char buf[10];
    in.ReadBuffer(buf, 10);
    EXPECT_EQ(std::string(buf, 10), "%PDF-1.2\r\n");
    std::filesystem::remove(path);
    EXPECT_THROW(TFileStream("/nonexistent-dir/x.pdf", TFileStream::TMode::fmCreate), EStreamError);
}

TEST(FileStream, FullDiskIsAnError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // On Linux this device refuses all writes for lack of space. The error may come from Write or,
    // if data is buffered, only from Close, so both stand inside the check.
    TFileStream out("/dev/full", TFileStream::TMode::fmOpenReadWrite);
    std::string block(1 << 16, 'x');
    EXPECT_THROW(
        {
            out.Write(block);
            out.Close();
        },
        EStreamError);
}

// A file name from the file system (UTF-8) enters the messages in the program's 8-bit
// text, so that the message reads right once shown: "é" once, not as two characters.
TEST(FileStream, MessagesGiveNonAsciiFileNamesInTheProgramsText) {
    const std::string name = "/tmp/\xC3\xA9t\xC3\xA9/x.pdf"; // "/tmp/été/x.pdf" in UTF-8
    struct TCase {
        std::string Message;
        std::string Shown;
    } cases[] = {
        {CannotCreateFileText(name, ENOENT),
         "Cannot create file \"/tmp/\xC3\xA9t\xC3\xA9/x.pdf\". fichier introuvable"},
        {CannotOpenFileText(name, ENOENT),
         "Cannot open file \"/tmp/\xC3\xA9t\xC3\xA9/x.pdf\". fichier introuvable"},
        {StreamWriteErrorText(name, "disque plein"),
         "Stream write error: /tmp/\xC3\xA9t\xC3\xA9/x.pdf: disque plein"},
        {StreamSeekErrorText(name), "Stream seek error: /tmp/\xC3\xA9t\xC3\xA9/x.pdf"},
    };
    // A name left in UTF-8 inside the message would be converted a second time here and show two
    // characters for each "é".
    for (const TCase& c : cases)
        EXPECT_EQ(AnsiToUtf8(c.Message), c.Shown);
    // The missing file's own error, through the stream.
    try {
        TFileStream("/nonexistent-\xC3\xA9/x.pdf", TFileStream::TMode::fmOpenRead);
        // Reached only if the constructor did not throw.
        ADD_FAILURE() << "opened a missing file";
    } catch (const EStreamError& e) {
        EXPECT_EQ(AnsiToUtf8(e.Message()),
                  "Cannot open file \"/nonexistent-\xC3\xA9/x.pdf\". fichier introuvable");
    }
}
