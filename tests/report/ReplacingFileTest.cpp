// SPDX-License-Identifier: GPL-2.0-or-later
// EndDocument writes the whole file or nothing: a failed write leaves the earlier file of
// that name as it was and no temporary file behind, and the report keeps its document.
#include <sys/stat.h>

#include <csignal>
#include <cstring>

#include "../support/FileSizeLimit.h"
#include "ReportFixture.h"
#include "core/ReplacingFile.h"

namespace {

class AtomicWriteTest : public ReportFixture {
protected:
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
    fs::permissions(FTarget,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::path link = FDir / "link.pdf";
    fs::create_symlink(FTarget, link);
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
        fs::path temp = stream.TemporaryName();
        if (temp.empty()) {
            EXPECT_TRUE(FolderEntries(dir.Path()).empty());
        } else {
            EXPECT_EQ(temp.parent_path(), dir.Path());
            EXPECT_EQ(temp.filename().string().rfind(".out.pdf.", 0), 0u);
            EXPECT_TRUE(fs::exists(temp));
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

// A writer killed before its Commit, by any signal, leaves nothing in the folder.
TEST(ReplacingFileStream, KilledWriterLeavesNothing) {
    for (int signal : {SIGTERM, SIGINT, SIGKILL}) {
        TTempDir dir("killed-writer");
        TBackgroundProcess writer({LUMIVEL_REPLACING_FILE_WRITER, (dir / "out.pdf").string()});
        ASSERT_TRUE(writer.AwaitOut("ready\n", 30)) << writer.Stop().Err;
        writer.Signal(signal);
        EXPECT_NE(writer.Wait().Signal, 0) << strsignal(signal);
        EXPECT_TRUE(FolderEntries(dir.Path()).empty()) << strsignal(signal);
    }
}

} // namespace
