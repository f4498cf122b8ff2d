// SPDX-License-Identifier: GPL-2.0-or-later
// Every failure of the lower layers that can reach a window or lumivel-pdf reads as French:
// valid UTF-8, and no English word outside the parentheses in which a library's own text
// may follow as a detail.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <sys/stat.h>

#include <QUtf8StringView>

#include "../../report/ReportTestSupport.h"
#include "TestApplication.h"
#include "app/export/PictureExport.h"
#include "core/ReplacingFile.h"
#include "core/Stream.h"
#include "graphics/JpegImage.h"
#include "graphics/PictureFormats.h"

namespace {

// The message with every parenthesised part taken out.
std::string OutsideParentheses(const std::string& message) {
    std::string outside;
    int depth = 0;
    for (char c : message) {
        if (c == '(') ++depth;
        if (depth == 0) outside += c;
        if (c == ')' && depth > 0) --depth;
    }
    return outside;
}

// Words of English messages that no French message of ours holds as a word of its own.
const char* const kEnglishWords[] = {
    "error",   "cannot",    "can't",   "file",  "not",      "invalid",     "valid",     "is",
    "are",     "the",       "bad",     "too",   "unknown",  "unsupported", "truncated", "missing",
    "no",      "of",        "read",    "write", "seek",     "stream",      "empty",     "failed",
    "could",   "open",      "create",  "data",  "image",    "picture",     "short",     "supported",
    "allowed", "cancelled", "printer", "job",   "metafile",
};

// The first English word outside the parentheses, or empty. "image" counts only in English
// word order ("image is"), French having the word too.
std::string EnglishWordIn(const std::string& message) {
    std::string word;
    std::vector<std::string> words;
    for (char c : OutsideParentheses(message) + " ") {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80 || std::isalpha(u) || c == '\'') {
            word += static_cast<char>(std::tolower(u));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    for (std::size_t i = 0; i < words.size(); ++i)
        for (const char* english : kEnglishWords) {
            if (words[i] != english) continue;
            if (words[i] == "image" &&
                (i + 1 == words.size() || (words[i + 1] != "is" && words[i + 1] != "error")))
                continue;
            return words[i];
        }
    return {};
}

// The message of what fails, or a note that it did not fail.
std::string MessageOf(const std::function<void()>& failing) {
    try {
        failing();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

std::string Header(const std::string& start, std::size_t size) {
    std::string bytes = start;
    bytes.resize(size, '\x01');
    return bytes;
}

TEST(FrenchMessages, NoMessageOfTheLowerLayersHoldsAnEnglishWord) {
    TestApplication(); // metafiles are drawn
    RegisterStandardPictureFormats();
    TTempDir dir("french-messages");
    const fs::path pipe = dir / "pipe.pdf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(dir / "loop.pdf", dir / "loop.pdf");
    fs::create_directories(dir / "folder.png");
    WriteWholeFile(dir / "empty.png", "");

    struct TCase {
        std::string Name;
        std::string Message;
    };
    std::vector<TCase> cases = {
        {"create in a missing folder", MessageOf([&] {
             TFileStream((dir / "none" / "x.pdf").string(), TFileStream::TMode::fmCreate);
         })},
        {"open a missing file", MessageOf([&] {
             TFileStream((dir / "none.pdf").string(), TFileStream::TMode::fmOpenRead);
         })},
        {"read past the end", MessageOf([] {
             TMemoryStream stream;
             char byte = 0;
             stream.ReadBuffer(&byte, 1);
         })},
        {"write after commit", MessageOf([&] {
             TReplacingFileStream stream((dir / "done.pdf").string());
             stream.Commit();
             stream.Write(std::string("late"));
         })},
        {"seek error", StreamSeekErrorText((dir / "x.pdf").string())},
        {"an error number of no text of ours", FileErrorReason(ETXTBSY)},
        {"output is a folder",
         MessageOf([&] { static_cast<void>(CheckFileCanBeWritten(dir.Path().string())); })},
        {"output is a pipe without reader",
         MessageOf([&] { static_cast<void>(CheckFileCanBeWritten(pipe.string())); })},
        {"output is a looping link",
         MessageOf([&] { static_cast<void>(CheckFileCanBeWritten((dir / "loop.pdf").string())); })},
        {"output name too long", MessageOf([&] {
             static_cast<void>(CheckFileCanBeWritten((dir / (std::string(256, 'n'))).string()));
         })},
        {"unknown extension", MessageOf([&] { ReadPictureFile((dir / "notes.txt").string()); })},
        {"no extension", MessageOf([&] { ReadPictureFile((dir / "README").string()); })},
        {"missing picture", MessageOf([&] { ReadPictureFile((dir / "none.png").string()); })},
        {"folder as picture", MessageOf([&] { ReadPictureFile((dir / "folder.png").string()); })},
        {"empty picture", MessageOf([&] { ReadPictureFile((dir / "empty.png").string()); })},
        {"truncated JPEG warning", JpegDecodeWarningText("Premature end of JPEG file")},
        {"corrupt JPEG warning", JpegDecodeWarningText("Corrupt JPEG data: bad Huffman code")},
        {"picture overwritten by its PDF",
         EExportOverwritesInput("/x/photo.png", "/x/photo.png").Message()},
        {"export cancelled", EExportCancelled().Message()},
    };
    // Each reader on garbage, and on its own signature followed by garbage or cut short.
    const struct {
        const char* Extension;
        std::string Start;
    } readers[] = {
        {"bmp", "BM"},
        {"gif", "GIF89a"},
        {"jpg", "\xFF\xD8\xFF\xE0"},
        {"pcd", ""},
        {"pcx", "\x0A\x05\x01\x08"},
        {"png", "\x89PNG\r\n\x1A\n"},
        {"psd", "8BPS\x00\x01"},
        {"psp", "Paint Shop Pro Image File\n\x1A"},
        {"tga", std::string("\0\0\x02", 3)},
        {"tif", std::string("II*\0", 4)},
        {"wmf", "\xD7\xCD\xC6\x9A"},
        {"emf", std::string("\x01\0\0\0", 4)},
    };
    for (const auto& r : readers)
        for (std::size_t size : {std::size_t{3}, std::size_t{40}, std::size_t{700}}) {
            const fs::path file = dir / ("garbage-" + std::to_string(size) + "." + r.Extension);
            WriteWholeFile(file, Header(r.Start, size));
            const std::string message = MessageOf([&] { ReadPictureFile(file.string()); });
            // Some garbage makes a picture: only the failures count.
            if (message != "(no failure)") cases.push_back({file.filename().string(), message});
        }

    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name + ": " + c.Message);
        EXPECT_NE(c.Message, "(no failure)");
        EXPECT_FALSE(c.Message.empty());
        EXPECT_TRUE(QUtf8StringView(c.Message.data(), static_cast<qsizetype>(c.Message.size()))
                        .isValidUtf8());
        EXPECT_EQ(EnglishWordIn(c.Message), "");
    }
    // The check itself finds the English of the messages this program once gave.
    for (const char* english :
         {"Cannot create file \"x.pdf\". permission refus\xC3\xA9"
          "e",
          "Stream seek error: x.pdf", "JPEG error: Not a JPEG file", "TIFF error: Bad tile",
          "Bitmap image is not valid (truncated)", "Metafile is not valid"})
        EXPECT_NE(EnglishWordIn(english), "") << english;
}

} // namespace
