// SPDX-License-Identifier: GPL-2.0-or-later
// EndDocument writes the whole file or nothing: a failed write leaves the earlier file of
// that name as it was and no temporary file behind, and the report keeps its document.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "../support/FileSizeLimit.h"
#include "ReportFixture.h"
#include "core/ReplacingFile.h"

namespace {

// Drives a report's EndDocument into failures and successes and looks at the folder afterwards.
// The fixture puts an earlier photo.pdf in a fresh folder and begins a document aimed at it, so a
// test here starts in mid-print and has only to print a page and finish. EarlierFileIntact
// compares both the bytes and the folder's listing, so a leftover temporary file counts as a
// failure too. The last two tests use TReplacingFileStream without a report, first in this process
// and then in a separate program that is killed.
class AtomicWriteTest : public ReportFixture {
protected:
    // The base class comes first: it pins the clock, from which BeginDocument takes the creation
    // date.
    void SetUp() override {
        ReportFixture::SetUp();
        FTarget = FDir / "photo.pdf";
        WriteWholeFile(FTarget, kEarlier);
        FReport.SetFileName(FTarget.string());
        FReport.BeginDocument();
    }
    // The earlier file is intact and nothing else is in the folder.
    ::testing::AssertionResult EarlierFileIntact() {
        if (ReadWholeFile(FTarget) != kEarlier)
            return ::testing::AssertionFailure() << "the earlier file changed";
        std::vector<std::string> entries = FolderEntries(FDir.Path());
        if (entries != std::vector<std::string>{"photo.pdf"})
            return ::testing::AssertionFailure() << entries.size() << " entries in the folder";
        return ::testing::AssertionSuccess();
    }

    const std::string kEarlier = "%PDF-1.2 earlier export\r\n";
    fs::path FTarget;
    TPReport FReport;
    TPRPage FPage;
};

TEST_F(AtomicWriteTest, DocumentWithoutPageFailsAndLeavesTheEarlierFile) {
    EXPECT_TRUE(FailsWith<EPdfInvalidOperation>([&] { FReport.EndDocument(); },
                                                "GetPage --the Page is nil"));
    EXPECT_TRUE(EarlierFileIntact());
    EXPECT_TRUE(FReport.Printing());
    // The same document can still be finished.
    FReport.PrintPage(&FPage);
    FReport.EndDocument();
    // The earlier file shares the first nine characters, "%PDF-1.2 "; the CR LF after them is what
    // shows that the new file is in place.
    EXPECT_EQ(ReadWholeFile(FTarget).substr(0, 11), "%PDF-1.2 \r\n");
    EXPECT_FALSE(FReport.Printing());
}

TEST_F(AtomicWriteTest, DiskThatFillsUpLeavesTheEarlierFile) {
    FReport.PrintPage(&FPage);
    // Files may not grow past 512 bytes, as on a full disk: the write fails midway.
    bool failed = false;
    std::string message;
    WithFileSizeLimit(512, [&] {
        try {
            FReport.EndDocument();
        } catch (const EStreamError& e) {
            failed = true;
            message = e.Message();
        }
    });

    EXPECT_TRUE(failed);
    EXPECT_EQ(message.rfind("Erreur d'écriture dans le fichier « " + FTarget.string() + " » : ", 0),
              0u)
        << message;
    EXPECT_TRUE(EarlierFileIntact());
    EXPECT_TRUE(FReport.Printing());
    FReport.EndDocument();
    EXPECT_GT(fs::file_size(FTarget), 512u);
}

TEST_F(AtomicWriteTest, TargetThatIsAFolderFailsAndStaysAFolder) {
    FReport.PrintPage(&FPage);
    fs::path folder = FDir / "folder.pdf";
    fs::create_directory(folder);
    FReport.SetFileName(folder.string());
    EXPECT_TRUE(FailsWith<EStreamError>([&] { FReport.EndDocument(); },
                                        "Impossible de créer le fichier « " + folder.string() +
                                            " » : c'est un dossier"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(FolderEntries(FDir.Path()), (std::vector<std::string>{"folder.pdf", "photo.pdf"}));
    EXPECT_TRUE(FReport.Printing());
}

TEST_F(AtomicWriteTest, MissingFolderFailsWithTheFileError) {
    FReport.PrintPage(&FPage);
    fs::path missing = FDir / "missing" / "photo.pdf";
    FReport.SetFileName(missing.string());
    EXPECT_TRUE(FailsWith<EStreamError>([&] { FReport.EndDocument(); },
                                        "Impossible de créer le fichier « " + missing.string() +
                                            " » : fichier introuvable"));
    EXPECT_TRUE(EarlierFileIntact());
    EXPECT_TRUE(FReport.Printing());
}

TEST_F(AtomicWriteTest, ReplacementKeepsThePermissionsAndFollowsLinks) {
    FReport.PrintPage(&FPage);
    // Mode 0640, which a new file would not get under the common umask of 022 (that gives 0644),
    // so a replacement that kept its own mode would show.
    fs::permissions(FTarget,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::path link = FDir / "link.pdf";
    fs::create_symlink(FTarget, link);
    // The report is given the link's name. Renaming a finished file onto that name would replace
    // the link itself and leave photo.pdf with its old contents.
    FReport.SetFileName(link.string());
    FReport.EndDocument();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(FTarget).substr(0, 11), "%PDF-1.2 \r\n");
    EXPECT_EQ(fs::status(FTarget).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderEntries(FDir.Path()), (std::vector<std::string>{"link.pdf", "photo.pdf"}));
}

TEST_F(AtomicWriteTest, DeviceIsWrittenIntoDirectly) {
    FReport.PrintPage(&FPage);
    FReport.SetFileName("/dev/null");
    FReport.EndDocument();
    EXPECT_FALSE(FReport.Printing());
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    // A rename over the name would have left a regular file in place of the character device.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(ReplacingFileStream, WritesBesideTheTargetUntilCommitted) {
    TTempDir dir("replacing");
    fs::path target = dir / "out.pdf";
    {
        TReplacingFileStream stream(target.string());
        stream.Write(std::string("half a file"));
        // An unnamed file where the file system makes them (the test folder's does), else
        // a hidden one beside the target.
        const std::string temp = stream.TemporaryName();
        if (temp.empty()) {
            EXPECT_TRUE(FolderEntries(dir.Path()).empty());
        } else {
            EXPECT_EQ(temp.rfind(".lumivel-", 0), 0u);
            EXPECT_EQ(temp.size(), 17u);
            EXPECT_TRUE(fs::exists(dir / temp));
        }
        EXPECT_FALSE(fs::exists(target));
    }
    // Dropped without Commit: nothing is left.
    EXPECT_TRUE(FolderEntries(dir.Path()).empty());

    TReplacingFileStream stream(target.string());
    std::string big(600 * 1024, 'x'); // larger than the buffer: written straight through
    stream.Write(std::string("head "));
    stream.Write(big);
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(big.size() + 5));
    stream.Commit();
    EXPECT_EQ(ReadWholeFile(target), "head " + big);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"out.pdf"});
}

TEST(ReplacingFileStream, CopiesFromAFileInPlaceOrLeavesItToTheCaller) {
    TTempDir dir("copy-from-file");
    std::string source;
    for (int i = 0; i < 10000; ++i)
        source += "0123456789";
    WriteWholeFile(dir / "source", source);
    const int fd = open((dir / "source").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const fs::path target = dir / "out.pdf";
    {
        // Between buffered writes, in order.
        TReplacingFileStream stream(target.string());
        stream.Write(std::string("head "));
        ASSERT_TRUE(stream.CopyFromFile(fd, 13, 70000));
        stream.Write(std::string(" tail"));
        EXPECT_EQ(stream.Position(), 70010);
        stream.Commit();
        EXPECT_EQ(ReadWholeFile(target), "head " + source.substr(13, 70000) + " tail");
    }
    {
        // A pipe cannot be copied from by the system: nothing is written, the caller writes.
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        TReplacingFileStream stream(target.string());
        stream.Write(std::string("x"));
        EXPECT_FALSE(stream.CopyFromFile(pipeEnds[0], 0, 3));
        EXPECT_EQ(stream.Position(), 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        // A source that ends before the bytes asked for fails the write.
        EXPECT_THROW(stream.CopyFromFile(fd, 99990, 100), EStreamError);
    }
    close(fd);
    EXPECT_EQ(ReadWholeFile(target).substr(0, 5), "head ");
}

// A new pipe of that name and the descriptor of its reader, who never waits; -1 when it
// cannot be made.
int PipeWithAReader(const fs::path& pipe) {
    if (mkfifo(pipe.c_str(), 0600) != 0) return -1;
    return open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
}

// A pipe is held open only as long as its check is kept: dropped before any write, it is let
// go and its reader sees the end. A second check of a held pipe leaves it to the first.
TEST(ReplacingFileStream, AHeldPipeIsLetGoWithItsCheck) {
    TTempDir dir("held-pipe");
    const fs::path pipe = dir / "pipe.pdf";
    const int reader = PipeWithAReader(pipe);
    ASSERT_GE(reader, 0);
    // -1 with EAGAIN while a writer holds it, 0 once none is left.
    const auto readOne = [&] {
        char byte = 0;
        const ssize_t n = read(reader, &byte, 1);
        return n < 0 && errno == EAGAIN ? -1 : static_cast<int>(n);
    };
    {
        THeldTarget first = CheckFileCanBeWritten(pipe.string());
        EXPECT_EQ(readOne(), -1);
        { const THeldTarget second = CheckFileCanBeWritten(pipe.string()); }
        EXPECT_EQ(readOne(), -1) << "still held by the first check";
        const THeldTarget moved = std::move(first);
        EXPECT_EQ(readOne(), -1) << "held by the one it moved to";
    }
    EXPECT_EQ(readOne(), 0);
    close(reader);
}

// A long file, whose disk writes start on their own thread every few MiB while it is
// written and copied into, comes out whole; one dropped midway leaves the earlier file.
TEST(ReplacingFileStream, LongFilesComeOutWholeWhileTheirDiskWritesStartAside) {
    TTempDir dir("write-behind");
    std::string source;
    for (int i = 0; source.size() < 1024 * 1024; ++i)
        source += std::to_string(i) + ' ';
    WriteWholeFile(dir / "source", source);
    const int fd = open((dir / "source").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const fs::path target = dir / "out.pdf";
    std::string expected;
    {
        TReplacingFileStream stream(target.string());
        for (int run = 0; run < 7; ++run) {
            const std::string block(1024 * 1024 + run, static_cast<char>('a' + run));
            stream.Write(block);
            ASSERT_TRUE(stream.CopyFromFile(fd, run, source.size() - run));
            expected += block + source.substr(run);
        }
        stream.Commit();
    }
    EXPECT_TRUE(ReadWholeFile(target) == expected);
    {
        TReplacingFileStream dropped(target.string());
        for (int run = 0; run < 9; ++run)
            ASSERT_TRUE(dropped.CopyFromFile(fd, 0, source.size()));
    }
    close(fd);
    EXPECT_TRUE(ReadWholeFile(target) == expected);
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"out.pdf", "source"}));
}

// A writer killed before its Commit, by any signal, leaves nothing in the folder.
TEST(ReplacingFileStream, KilledWriterLeavesNothing) {
    // SIGTERM and SIGINT can be handled by a program, SIGKILL cannot, so the clean folder may not
    // depend on a handler or destructor running.
    for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
        TTempDir dir("killed-writer");
        TBackgroundProcess writer({LUMIVEL_REPLACING_FILE_WRITER, (dir / "out.pdf").string()});
        // The writer says "ready" after its bytes have reached the file, so the signal arrives
        // when there is something to leave behind.
        ASSERT_TRUE(writer.AwaitOut("ready\n", 30)) << writer.Stop().Err;
        writer.Signal(signal);
        // A nonzero Signal means that the writer was ended by a signal; a normal exit would prove
        // nothing about being killed.
        EXPECT_NE(writer.Wait().Signal, 0) << strsignal(signal);
        EXPECT_TRUE(FolderEntries(dir.Path()).empty()) << strsignal(signal);
    }
}

// The longest legal names work, a new target and a replaced one alike, with nothing left
// beside them: the temporary file never takes a name built from the target's.
TEST(ReplacingFileStream, LongestLegalNamesAreWritten) {
    TTempDir dir("long-names");
    fs::create_directories(dir / "short");
    const fs::path name255 = dir / "short" / (std::string(251, 'n') + ".pdf");
    // A path of 4,095 bytes: folders of 251 bytes down to the last one, then a file name.
    fs::path deep = dir / "deep";
    while (deep.string().size() + 252 + 1 + 20 < 4095)
        deep /= std::string(251, 'd');
    const std::size_t rest = 4095 - deep.string().size() - 1 - 1 - 20;
    deep /= std::string(rest, 'e');
    fs::create_directories(deep);
    const fs::path path4095 = deep / (std::string(16, 'f') + ".pdf");
    ASSERT_EQ(path4095.string().size(), 4095u);
    for (const fs::path& target : {name255, path4095}) {
        SCOPED_TRACE(target.filename().string().size());
        for (const char* content : {"first", "second"}) { // new, then replaced
            WriteFileReplacing(target.string(), [&](TStream& s) { s.Write(std::string(content)); });
            EXPECT_EQ(ReadWholeFile(target), content);
            EXPECT_EQ(FolderEntries(target.parent_path()),
                      std::vector<std::string>{target.filename().string()});
        }
    }
    // One byte more than the system takes is refused before anything is made.
    const fs::path tooLong = dir / (std::string(252, 'n') + ".pdf");
    EXPECT_TRUE(FailsWith<EStreamError>(
        [&] { static_cast<void>(CheckFileCanBeWritten(tooLong.string())); },
        "Impossible de créer le fichier « " + tooLong.string() + " » : nom trop long"));
}

// Outputs that cannot take a file are refused by the check, before any work, with nothing
// left behind: a pipe that no program reads (it would block for ever) and a link that loops
// (it would be replaced by a regular file).
TEST(ReplacingFileStream, PipeWithoutReaderAndLoopingLinkAreRefused) {
    TTempDir dir("refused-outputs");
    const fs::path pipe = dir / "pipe.pdf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path loop = dir / "loop.pdf";
    fs::create_symlink(loop, loop);
    const struct {
        fs::path Target;
        const char* Reason;
    } cases[] = {
        {pipe, "c'est un tube qu'aucun programme ne lit"},
        {loop, "trop de liens symboliques"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target.string());
        const std::string expected =
            "Impossible de créer le fichier « " + c.Target.string() + " » : " + c.Reason;
        EXPECT_TRUE(FailsWith<EStreamError>(
            [&] { static_cast<void>(CheckFileCanBeWritten(c.Target.string())); }, expected));
        EXPECT_TRUE(FailsWith<EStreamError>(
            [&] { WriteFileReplacing(c.Target.string(), [](TStream&) {}); }, expected));
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_symlink(loop));
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"loop.pdf", "pipe.pdf"}));
}

// A pipe that a program reads is written into; the check keeps it open, so that its
// reader sees the data end only once it has all come.
TEST(ReplacingFileStream, PipeWithAReaderIsWrittenInto) {
    TTempDir dir("read-pipe");
    const fs::path pipe = dir / "pipe.pdf";
    const int reader = PipeWithAReader(pipe);
    ASSERT_GE(reader, 0);
    const THeldTarget held = CheckFileCanBeWritten(pipe.string());
    WriteFileReplacing(pipe.string(), [](TStream& s) { s.Write(std::string("all of it")); });
    char buffer[32] = {};
    EXPECT_EQ(read(reader, buffer, sizeof buffer), 9);
    EXPECT_EQ(std::string(buffer, 9), "all of it");
    EXPECT_EQ(read(reader, buffer, sizeof buffer), 0); // no writer is left
    close(reader);
}

} // namespace
