// SPDX-License-Identifier: GPL-2.0-or-later
// The windows' exports without the windows: the folder's export list, the batch path on
// a folder of real photographs, and the single-picture file.
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "GreyTiff.h"
#include "OpenSpillFiles.h"
#include "ReportTestSupport.h"
#include "Samples.h"
#include "app/export/FolderExport.h"
#include "app/export/NameList.h"
#include "app/export/NaturalOrder.h"
#include "app/export/PageJpegQueue.h"
#include "app/export/PageSource.h"
#include "core/DateTime.h"
#include "core/Random.h"
#include "graphics/JpegMarkers.h"
#include "graphics/Picture.h"
#include "graphics/PictureFormats.h"
#include "report/PRItems.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The photographs are only read here or copied from here; a test that adds, damages or converts
// files does so in a temporary folder of its own.
const fs::path kPhotos = fs::path(LUMIVEL_TESTDATA_DIR) / "report" / "photos";

TEST(ExportList, MaskMatchesTheListedExtensionsWithoutRegardToCase) {
    struct TCase {
        const char* Name;
        bool Listed;
    };
    // The edges of the mask: the star may stand for nothing, so ".jpg" matches, while "jpg" lacks
    // the dot. A pattern must reach the end of the name, which keeps out "x.pspimage" although it
    // begins like "*.PSP", and "x.jpg.txt" although it contains ".jpg".
    const TCase cases[] = {
        {"plage.jpg", true},  {"PLAGE.JPG", true}, {"a.b.Tif", true},     {"scan.pcd", true},
        {"x.psp", true},      {"x.tga", true},     {"x.png", true},       {"x.gif", true},
        {"x.bmp", true},      {"x.pcx", true},     {"x.psd", true},       {"plage.jpeg", true},
        {"IMG.JPE", true},    {"scan.tiff", true}, {"x.pspimage", false}, {"jpg", false},
        {"x.jpg.txt", false}, {"x.emf", false},    {".jpg", true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MatchesFileMask(c.Name, ExportMask()), c.Listed) << c.Name;
    EXPECT_EQ(ExportMask(),
              "*.BMP;*.GIF;*.JPG;*.JPEG;*.JPE;*.PCD;*.PCX;*.PNG;*.PSD;*.PSP;*.TGA;*.TIF;*.TIFF;");
    // A question mark stands for exactly one character: in "a1.x" it takes the "a" and the "1"
    // follows, but in "ab1.x" the second character is "b", so the match fails.
    EXPECT_TRUE(MatchesFileMask("a1.x", "?1.*"));
    EXPECT_FALSE(MatchesFileMask("ab1.x", "?1.*"));
}

TEST(ExportList, ListsNormalMatchingFilesInNaturalOrderIgnoringCase) {
    TTempDir dir("list");
    for (const char* name : {"photo10.jpg", "b.jpg", "photo2.JPEG", "A.PNG", "c.Tif", "IMG.jpe",
                             ".hidden.jpg", "notes.txt", "scan.tiff"})
        WriteWholeFile(dir / name, "x");
    // A folder whose name passes the mask must still be left out, just as the hidden file is; only
    // ordinary files become pages.
    fs::create_directory(dir / "folder.jpg");
    // Letters are compared without case, so "IMG.jpe" falls between "c.Tif" and "photo2.JPEG", and
    // numbers by value, so 2 comes before 10 although the character "1" sorts before "2".
    const std::vector<std::string> order = {"A.PNG",       "b.jpg",       "c.Tif",    "IMG.jpe",
                                            "photo2.JPEG", "photo10.jpg", "scan.tiff"};
    EXPECT_EQ(ExportList(dir.Path().string()), order);
    // The paths must follow the same order as the names: index 5 is "photo10.jpg" in both lists.
    std::vector<std::string> paths = ExportPaths(dir.Path().string());
    ASSERT_EQ(paths.size(), order.size());
    EXPECT_EQ(paths[5], (dir / "photo10.jpg").string());
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ExportList((dir / "missing").string()).empty());
}

TEST(ExportList, NaturalOrderComparesNumbersByValueAndLettersWithoutCase) {
    struct TCase {
        const char* Before;
        const char* After;
    };
    // A number decides before the letters behind it, so "x9y" precedes "x10a". Pairs that are
    // equal by value or but for case, "01" and "1" or "A" and "a", still have a fixed order, so
    // two different names here never compare as equal. The accented pair shows that case is also
    // ignored outside ASCII.
    const TCase cases[] = {
        {"photo2", "photo10"},
        {"A", "b"},
        {"a", "B"},
        {"IMG_0009", "img_0010"},
        {"x9y", "x10a"},
        {"photo", "photo1"},
        {"01", "1"},
        {"A", "a"},
        {"\xC3\xa9t\xC3\xa9 2", "\xC3\x89T\xC3\x89 10"}, // été 2, ÉTÉ 10
    };
    // Both directions are checked because a sort needs a comparison that changes sign when its
    // arguments are swapped.
    for (const TCase& c : cases) {
        EXPECT_LT(NaturalCompare(c.Before, c.After), 0) << c.Before << " " << c.After;
        EXPECT_GT(NaturalCompare(c.After, c.Before), 0) << c.Before << " " << c.After;
    }
    EXPECT_EQ(NaturalCompare("photo7", "photo7"), 0);
}

TEST(ExportList, FileIsNamedAfterTheFolderInsideIt) {
    EXPECT_EQ(FolderOwnName("/photos/Plage"), "Plage");
    EXPECT_EQ(FolderOwnName("/photos/Plage/"), "Plage");
    EXPECT_EQ(FolderPdfPath("/photos/Plage/"), "/photos/Plage/Plage.pdf");
    EXPECT_EQ(FolderPdfPath("/photos/Plage"), "/photos/Plage/Plage.pdf");
    EXPECT_EQ(FolderPdfName("/photos/Plage"), "Plage.pdf");
    // The root folder has no name of its own: a visible one instead of ".pdf".
    EXPECT_EQ(FolderOwnName("/"), "");
    // The path for the root must also come out with a single slash, since the folder itself
    // already ends with one.
    EXPECT_EQ(FolderPdfName("/"), "racine.pdf");
    EXPECT_EQ(FolderPdfPath("/"), "/racine.pdf");
}

TEST(NameList, NamesTheFirstFiveAndCountsTheOthers) {
    const std::vector<std::string> all = {"a", "b", "c", "d", "e", "f", "g"};
    const char* const expected[] = {
        "",
        "a",
        "a et b",
        "a, b et c",
        "a, b, c et d",
        "a, b, c, d et e",
        "a, b, c, d, e et 1 autre",
        "a, b, c, d, e et 2 autres",
    };
    // The count is also the index into the expected texts, so that table needs one entry more than
    // there are names, for the empty list. At 6 the five names are followed by "1 autre", and at 7
    // the word takes its plural.
    for (std::size_t count = 0; count <= all.size(); ++count)
        EXPECT_EQ(NameList({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)}),
                  expected[count]);
}

TEST(PictureToJpeg, DrawsAnyPictureIntoTwentyFourBits) {
    TBitmap palette(2, 1, TPixelFormat::pf8bit);
    palette.SetPaletteEntries({qRgb(10, 20, 30), qRgb(40, 50, 60)});
    // In a palette picture the value set is an index, not a colour: pixel 1 gets entry 1, which
    // must come out as 40, 50, 60 once drawn into 24 bits.
    palette.Image().setPixel(1, 0, 1);
    TBitmap drawn = DrawInto24BitBitmap(palette);
    EXPECT_EQ(drawn.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(drawn.Image().pixel(1, 0), qRgb(40, 50, 60));

    // Transparent pixels have no counterpart in 24 bits, so they must show a white ground rather
    // than the black that their zero colour values would give.
    QImage clear(2, 1, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_EQ(DrawInto24BitBitmap(TBitmap(clear)).Image().pixel(0, 0), qRgb(255, 255, 255));

    // An opaque 24-bit picture lends its own pixels.
    TJPEGImage jpeg;
    jpeg.Assign(TBitmap(40, 30));
    // Comparing the addresses, not the colours, proves that no copy was made.
    EXPECT_EQ(DrawInto24BitBitmap(jpeg).Image().constBits(), jpeg.Bitmap().Image().constBits());

    // A quality of 0 is raised to 1, the lowest accepted here, and the palette picture is still
    // encoded in colour. The size check shows that the encoded data already exists when the
    // function returns.
    std::unique_ptr<TJPEGImage> made = MakeJpegPicture(palette, 0);
    EXPECT_EQ(made->CompressionQuality(), 1);
    EXPECT_FALSE(made->Grayscale());
    EXPECT_GT(made->Data().size(), 100u);
}

// Gives each test its own folder "Vacances" holding four pictures to export and two files that
// must stay out. Tests add to or damage that folder freely; its name matters, because the export
// writes "Vacances.pdf" inside it.
class BatchExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStandardPictureFormats();
        FFolder = FDir / "Vacances";
        fs::create_directory(FFolder);
        // The comparison of the extension is exact, so only lower-case ".jpg" files are taken; the
        // upper-case extension is added by hand below. The ".bak" and the hidden copy hold a valid
        // picture, so if either were listed it would show up as an extra page.
        for (const auto& entry : fs::directory_iterator(kPhotos))
            if (entry.path().extension() == ".jpg") fs::copy(entry.path(), FFolder);
        fs::copy(kPhotos / "handwritten-notes.jpg", FFolder / "IMG_UPPER.JPG");
        fs::copy(kPhotos / "handwritten-notes.jpg", FFolder / "skipped.jpg.bak");
        fs::copy(kPhotos / "handwritten-notes.jpg", FFolder / ".hidden.jpg");
    }
    // Works out where a photograph must appear on its rendered page: fitted into a box of 640 x
    // 960, then moved by the page's offset of 77 on both axes. A picture of 1200 x 600, for
    // example, is fitted to 640 x 320 before the shift.
    static TRect ExpectedRect(const fs::path& photo) {
        TPicture picture;
        picture.LoadFromFile(photo.string());
        TRect fit = FitPictureRect(picture.Width(), picture.Height(), 640, 960);
        return {77 + fit.Left, 77 + fit.Top, 77 + fit.Right, 77 + fit.Bottom};
    }

    TTempDir FDir{"batch"};
    fs::path FFolder;
};

TEST_F(BatchExportTest, FolderOfPhotographsGivesOnePagePerPictureInNameOrder) {
    TBatchLayout layout;
    std::vector<std::string> progress;
    // The callback receives a page number that starts at 1, the total, and the full path. The
    // total must already be right at the first call, hence "1/4".
    int pages = ExportFolder(
        layout, FFolder.string(), 80, [&](int page, int count, const std::string& path) {
            progress.push_back(std::to_string(page) + "/" + std::to_string(count) + " " +
                               fs::path(path).filename().string());
        });
    const std::vector<std::string> order = {"alfred-schrock-unsplash.jpg",
                                            "book-beside-flowers.jpg", "handwritten-notes.jpg",
                                            "IMG_UPPER.JPG"};
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(progress, (std::vector<std::string>{"1/4 " + order[0], "2/4 " + order[1],
                                                  "3/4 " + order[2], "4/4 " + order[3]}));
    fs::path pdf = FFolder / "Vacances.pdf";
    ASSERT_TRUE(PassesReaders(pdf, 4));

    std::string file = ReadWholeFile(pdf);
    std::set<std::string> names;
    const std::string key = "/Name /PRJpegImage1";
    // Collects the distinct image names. A name counts only if at least one more digit follows the
    // key and a line end follows the digits. The offset 7 skips "/Name " and the slash, so the set
    // holds names such as "PRJpegImage11"; a name shared by two pages would leave fewer than four.
    for (std::size_t at = file.find(key); at != std::string::npos; at = file.find(key, at + 1)) {
        std::size_t end = at + key.size();
        while (end < file.size() && std::isdigit(static_cast<unsigned char>(file[end])))
            ++end;
        if (end > at + key.size() && file.compare(end, 2, "\r\n") == 0)
            names.insert(file.substr(at + 7, end - at - 7));
    }
    EXPECT_EQ(names.size(), 4u);
    EXPECT_NE(file.find("<<\r\n/Type /Outlines\r\n/Count 0\r\n>>"), std::string::npos);
    EXPECT_EQ(file.find("/Author"), file.find("/Author ()"));

    // Pages are numbered from 1 and the names from 0, hence p - 1.
    for (int p = 1; p <= 4; ++p)
        EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, p), ExpectedRect(FFolder / order[p - 1])))
            << order[p - 1];
}

TEST_F(BatchExportTest, UnreadablePictureStopsTheExportAndWritesNothing) {
    // The name sorts after "book-beside-flowers.jpg" and before "handwritten-notes.jpg", so
    // exactly two pages are printed before the failure. The file starts with the JPEG start marker
    // but holds nothing that can be decoded.
    WriteWholeFile(FFolder / "broken.jpg", "\xFF\xD8 not a picture");
    WriteWholeFile(FFolder / "Vacances.pdf", "earlier");
    TBatchLayout layout;
    try {
        ExportFolder(layout, FFolder.string(), 80);
        ADD_FAILURE() << "no error";
    } catch (const EExportPictureError& e) {
        EXPECT_EQ(e.FileName(), (FFolder / "broken.jpg").string());
    }
    EXPECT_EQ(ReadWholeFile(FFolder / "Vacances.pdf"), "earlier");
    // The layout must not keep the picture of the last good page after the failure.
    EXPECT_TRUE(layout.PRJpegImage1.Picture()->Empty());
    EXPECT_EQ(layout.PReport1.PageNumber(), 2); // alfred and book were printed
}

// An export into a pipe holds it open from its first check; one that stops before writing
// (a picture that cannot be read, a cancel) lets it go, so that its reader sees the end.
TEST_F(BatchExportTest, AnExportThatStopsLetsGoOfThePipeItWasToWriteInto) {
    WriteWholeFile(FFolder / "broken.jpg", "\xFF\xD8 not a picture");
    const fs::path pipe = FDir / "pipe.pdf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The reader is opened first and without blocking: opening a pipe for reading then succeeds
    // with no writer yet, and a later writer finds a reader and does not wait.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "unreadable");
        TBatchLayout layout;
        bool held = false;
        TExportOptions options;
        options.Cancelled = [&] {
            char byte = 0;
            // An empty pipe answers in two ways: with a writer connected the read fails with
            // EAGAIN, without one it returns 0 as at the end of a file. So this tells, from inside
            // the export, whether the export has the pipe open. The value of the last question is
            // the one checked afterwards.
            held = read(reader, &byte, 1) < 0 && errno == EAGAIN; // a writer, no data yet
            // In the first round the answer is always no, so the export runs on until it meets the
            // broken picture; in the second the first question already stops it.
            return cancel;
        };
        if (cancel)
            EXPECT_THROW(
                ExportPictureFiles(layout, ExportPaths(FFolder.string()), pipe.string(), options),
                EExportCancelled);
        else
            EXPECT_THROW(
                ExportPictureFiles(layout, ExportPaths(FFolder.string()), pipe.string(), options),
                EExportPictureError);
        EXPECT_TRUE(held);
        char byte = 0;
        // A result of 0 means end of file: every writer has closed. The same reader serves both
        // rounds, because the pipe comes alive again when the next export opens it.
        EXPECT_EQ(read(reader, &byte, 1), 0) << "no writer left";
    }
    close(reader);
}

// Pinned clock and generator: the file depends on nothing but the pictures.
std::string ExportWithThreads(const fs::path& folder, int threads) {
    TBatchLayout layout;
    // The pinned time must be set before the export starts; it appears in the file as the creation
    // date D:20240517093000.
    SetClock([] { return EncodeDateTime({2024, 5, 17, 9, 30, 0, 0}); });
    // Seeded anew for every run, since a generator left where the previous export stopped would
    // give the next one different numbers and so different bytes.
    RandSeed(42);
    TExportOptions options;
    options.Threads = threads;
    ExportFolder(layout, folder.string(), options);
    // Takes the pinned clock away again, so that it does not reach the tests that follow.
    SetClock({});
    return ReadWholeFile(folder / (folder.filename().string() + ".pdf"));
}

TEST_F(BatchExportTest, ParallelExportWritesTheSameBytesAsOneThread) {
    // Three more copies bring the folder to seven pages, so that several threads have work at the
    // same time and 8 threads are more than there are pages.
    for (int i = 0; i < 3; ++i)
        fs::copy(kPhotos / "book-beside-flowers.jpg",
                 FFolder / ("copy" + std::to_string(i) + ".jpg"));
    const std::string single = ExportWithThreads(FFolder, 1);
    EXPECT_NE(single.find("/CreationDate (D:20240517093000)"), std::string::npos);
    // Each run overwrites the file of the one before, which is why the first result is kept in
    // memory. The comparison sits inside EXPECT_TRUE so that a failure does not print two whole
    // PDF files.
    for (int threads : {2, 3, 8})
        EXPECT_TRUE(ExportWithThreads(FFolder, threads) == single) << threads << " threads";
    EXPECT_TRUE(PassesReaders(FFolder / "Vacances.pdf", 7));
}

TEST_F(BatchExportTest, ProgressiveFilesBeyondTheDecodingBudgetStillComeInOrder) {
    // Progressive copies between baseline ones; with a budget of one byte no two progressive
    // files are decoded at once, and baseline ones are made meanwhile.
    TPageSources pages;
    for (int i = 0; i < 8; ++i) {
        const fs::path path = FDir / ("page" + std::to_string(i) + ".jpg");
        // Two cycles of different length mix the cases: i % 2 chooses the photograph and i % 3 the
        // coding. Pages 0, 3 and 6 stay as they are, while 1, 2, 4, 5 and 7 are rewritten as
        // progressive.
        const fs::path photo =
            kPhotos / (i % 2 ? "handwritten-notes.jpg" : "book-beside-flowers.jpg");
        if (i % 3 == 0) {
            fs::copy(photo, path);
        } else {
            const TRun run =
                RunProgram("jpegtran", {"-progressive", "-outfile", path.string(), photo.string()});
            ASSERT_EQ(run.ExitCode, 0) << run.Err;
        }
        pages.push_back({path.string(), 0, 0});
    }
    // Page 1 is progressive, and its coefficients must cost more than 153600 bytes. This confirms
    // that the estimate is far above the budget of one byte; otherwise the queue below would never
    // be held back.
    ASSERT_GT(JpegProgressiveCoefficientBytes(ReadWholeFileBytes(pages[1].FileName).data(),
                                              fs::file_size(pages[1].FileName)),
              240u * 320u * 2u);
    // No progressive file fits a budget of one byte, so the queue must still let a single one
    // through when nothing else is being decoded, or Take would wait for ever.
    TPageJpegQueue queue(pages, 80, 4, false, 1);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Pages are taken strictly in order, whatever order they were finished in, and each must
        // equal the same page made alone at the same quality.
        std::unique_ptr<TJPEGImage> jpeg = queue.Take(i, {});
        ASSERT_NE(jpeg, nullptr);
        EXPECT_TRUE(jpeg->Data() == MakeExportPicture(pages[i], 80)->Data()) << i;
    }
}

// With the JPEG files kept as they are, a progressive one that cannot be kept (arithmetic
// coding) is decoded within the budget like any other.
TEST_F(BatchExportTest, ProgressiveFilesThatCannotBeKeptAreDecodedWithinTheBudget) {
    TPageSources pages;
    // Six copies of one photograph, so that every page costs the same and the budget can be set as
    // a multiple of that cost.
    for (int i = 0; i < 6; ++i) {
        const fs::path path = FDir / ("arithmetic" + std::to_string(i) + ".jpg");
        const TRun run =
            RunProgram("jpegtran", {"-progressive", "-arithmetic", "-outfile", path.string(),
                                    (kPhotos / "book-beside-flowers.jpg").string()});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        pages.push_back({path.string(), 0, 0});
    }
    const std::size_t cost = JpegProgressiveCoefficientBytes(
        ReadWholeFileBytes(pages[0].FileName).data(), fs::file_size(pages[0].FileName));
    ASSERT_GT(cost, 0u);
    // Room for one decode and a half: a second one starts only once the first has given
    // back half of what it held.
    const std::size_t budget = cost + cost / 2;
    TPageJpegQueue queue(pages, 80, 4, true, budget);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::unique_ptr<TJPEGImage> jpeg = queue.Take(i, {});
        ASSERT_NE(jpeg, nullptr);
        // The queue was asked to keep files as they are, so this shows that each page really went
        // through decoding and was not passed on unchanged.
        EXPECT_FALSE(jpeg->KeepsDataAsIs()) << i;
    }
    // The lower bound proves that the costs were counted at all: a peak of zero would satisfy the
    // upper one without testing anything.
    EXPECT_GT(queue.PeakDecoding(), cost * 9 / 10);
    EXPECT_LE(queue.PeakDecoding(), budget);
}

// Kept files before, between and after ones that must be decoded: every page comes in its
// place, kept or encoded as if made alone.
TEST_F(BatchExportTest, KeptPagesAroundDecodedOnesComeInOrder) {
    const fs::path arithmetic = FDir / "arithmetic.jpg";
    const TRun run = RunProgram("jpegtran", {"-arithmetic", "-outfile", arithmetic.string(),
                                             (kPhotos / "handwritten-notes.jpg").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string kept = (kPhotos / "book-beside-flowers.jpg").string();
    // The last number of each page is its turn in quarters. The second page is turned and still
    // kept, so a turn alone does not force a new encoding; the arithmetic-coded pages are encoded
    // anew, turned or not.
    const TPageSources pages = {{kept, 0, 0},
                                {kept, 0, 1},
                                {arithmetic.string(), 0, 0},
                                {kept, 0, 0},
                                {arithmetic.string(), 0, 3}};
    // One entry for each page above, in the same order; the two lists must be changed together.
    const bool keeps[] = {true, true, false, true, false};
    TPageJpegQueue queue(pages, 80, 4, true);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::unique_ptr<TJPEGImage> jpeg = queue.Take(i, {});
        ASSERT_NE(jpeg, nullptr) << i;
        EXPECT_EQ(jpeg->KeepsDataAsIs(), keeps[i]) << i;
        // Only the encoded pages are compared with pages made alone; for the kept ones the flag is
        // the whole check.
        if (!keeps[i]) {
            EXPECT_TRUE(jpeg->Data() == MakeExportPicture(pages[i], 80)->Data()) << i;
        }
    }
}

// The second scan header of a progressive file made invalid: the headers up to the first
// scan are whole, and only decoding finds the fault.
Bytes WithBadSecondScan(Bytes jpeg) {
    std::size_t scans = 0;
    // Starts behind the two bytes of the start marker and looks for the pair FF DA that opens a
    // scan. In coded data an FF byte is followed by 00 or a restart marker, so the pair does not
    // turn up there by chance.
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        // The order of the conditions matters: the counter goes up only when both marker bytes
        // have matched, so the first scan makes it 1 and is passed over, and the second makes it 2
        // and is changed.
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDA || ++scans < 2) continue;
        // Behind the marker come two length bytes, the number of components and two bytes for each
        // of them, then the first and last coefficient. With one component these are at i + 7 and
        // i + 8, and they become 63 and 1, a range that runs backwards.
        const std::size_t components = jpeg[i + 4];
        jpeg[i + 5 + 2 * components] = 63; // a first coefficient after the last one
        jpeg[i + 6 + 2 * components] = 1;
        return jpeg;
    }
    ADD_FAILURE() << "no second scan";
    return jpeg;
}

// After a picture that cannot be read, the later ones are checked, not converted, to name
// every file that stops the export: damaged headers are found, faults that only decoding
// finds are not. With one thread no later page was made ahead, whose outcome would count.
TEST_F(BatchExportTest, LaterPicturesAreCheckedNotConvertedToNameTheUnreadableOnes) {
    const fs::path folder = FDir / "Lot";
    fs::create_directory(folder);
    const TRun run =
        RunProgram("jpegtran", {"-progressive", "-outfile", (folder / "a.jpg").string(),
                                (kPhotos / "book-beside-flowers.jpg").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const Bytes photo = ReadWholeFileBytes(folder / "a.jpg");
    WriteWholeFile(folder / "b.png", "not a picture");
    // A whole picture between the damaged ones: it must not be named, and neither must the first
    // page, which was converted normally.
    WriteWholeFile(folder / "c.jpg", photo);
    WriteWholeFile(folder / "d.jpg", "\xFF\xD8 not a picture either");
    WriteWholeFile(folder / "e.jpg", WithBadSecondScan(photo));
    WriteWholeFile(folder / "f.gif", "nor this");
    // Converted by itself this file does fail. Its absence from the list below therefore proves
    // that the later pictures were only checked by their headers.
    EXPECT_THROW(MakeExportPicture((folder / "e.jpg").string(), 80), EExportPictureError);
    TBatchLayout layout;
    TExportOptions options;
    options.Threads = 1;
    try {
        ExportFolder(layout, folder.string(), options);
        ADD_FAILURE() << "no error";
    } catch (const EExportPictureError& e) {
        // The list starts with the picture that stopped the export and goes on in page order.
        EXPECT_EQ(e.FileNames(), (std::vector<std::string>{(folder / "b.png").string(),
                                                           (folder / "d.jpg").string(),
                                                           (folder / "f.gif").string()}));
    }
    EXPECT_FALSE(fs::exists(folder / "Lot.pdf"));
}

// The pages of a multi-page file come from one reading of it: the file removed once its
// first page is in still gives every page.
TEST_F(BatchExportTest, PagesOfAMultiPageFileComeFromOneReadingOfIt) {
    const fs::path scan = FDir / "scan.tif";
    WriteWholeFile(scan, GreyTiff({{40, 20, 0}, {20, 40, 128}, {30, 30, 200}}));
    const fs::path pdf = FDir / "scan.pdf";
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        // The first round has removed the scan, so it must be written again before the second.
        if (threads > 1)
            WriteWholeFile(scan, GreyTiff({{40, 20, 0}, {20, 40, 128}, {30, 30, 200}}));
        TBatchLayout layout;
        TExportOptions options;
        options.Threads = threads;
        options.OnPage = [&](int page, int, const std::string&) {
            // Pages 2 and 3 are still to come when the file disappears, so an export that opened
            // it again for each page would fail here.
            if (page == 1) fs::remove(scan);
        };
        EXPECT_EQ(ExportPictureFiles(layout, {scan.string()}, pdf.string(), options), 3);
        EXPECT_EQ(ImageSizes(ReadWholeFile(pdf)),
                  (std::vector<std::string>{"40x20", "20x40", "30x30"}));
    }
}

TEST_F(BatchExportTest, CancelWritesNothingAndKeepsTheEarlierFile) {
    WriteWholeFile(FFolder / "Vacances.pdf", "earlier");
    const std::vector<std::string> before = FolderEntries(FFolder);
    // With 0 the first question is already answered yes; with 4 every page has been reported, so
    // the yes comes when only the writing is left.
    for (int stopAfter : {0, 2, 4}) { // before the first page, in the middle, before writing
        TBatchLayout layout;
        int pages = 0;
        TExportOptions options;
        options.Threads = 3;
        options.OnPage = [&](int page, int, const std::string&) { pages = page; };
        options.Cancelled = [&] { return pages >= stopAfter; };
        EXPECT_THROW(ExportFolder(layout, FFolder.string(), options), EExportCancelled);
        // No page may be reported once the cancel has been given, even if other threads have
        // already made some ahead.
        EXPECT_EQ(pages, stopAfter);
        EXPECT_FALSE(layout.PReport1.Printing());
        EXPECT_EQ(ReadWholeFile(FFolder / "Vacances.pdf"), "earlier");
        // Comparing the names in the folder also catches a temporary file left beside the earlier
        // PDF.
        EXPECT_EQ(FolderEntries(FFolder), before) << "stopped after " << stopAfter;
    }
}

// A JPEG file of noise: large enough once re-encoded for its data to be spilled.
void WriteNoiseJpeg(const fs::path& path, int seed, int width = 500, int height = 400) {
    QImage pixels(width, height, QImage::Format_RGB888);
    // The generator works by shifts and exclusive or, so a state of zero would stay zero for ever;
    // the large start value keeps the small seeds used here away from it. The same seed gives the
    // same pixels on every run.
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(seed);
    for (int y = 0; y < pixels.height(); ++y) {
        std::uint8_t* row = pixels.scanLine(y);
        // Three bytes for each pixel, so 1500 for a width of 500; padding that the image may hold
        // at the end of a row is left alone.
        for (int x = 0; x < 3 * pixels.width(); ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            row[x] = static_cast<std::uint8_t>(state);
        }
    }
    TJPEGImage jpeg;
    jpeg.Assign(TBitmap(pixels));
    TFileStream file(path.string(), TFileStream::TMode::fmCreate);
    jpeg.SaveToStream(file);
    // Closed here so that the data is in the file before an export reads it.
    file.Close();
}

TEST_F(BatchExportTest, FailedOrCancelledExportLeavesNeitherSpillNorTemporary) {
    TTempDir dir("spill");
    const fs::path folder = dir / "Bruit";
    fs::create_directory(folder);
    for (int i = 1; i <= 3; ++i)
        WriteNoiseJpeg(folder / ("noise" + std::to_string(i) + ".jpg"), i);
    // Sorts behind the three good files, so all of them are printed, and have data waiting, when
    // the failure comes.
    WriteWholeFile(folder / "noise4.jpg", "\xFF\xD8 not a picture");
    WriteWholeFile(folder / "Bruit.pdf", "earlier");
    const std::vector<std::string> before = FolderEntries(folder);
    // A named object, so that it lasts to the end of the test and covers both the failing exports
    // and the one that succeeds.
    const TSpillInMemoryFolders spillAnywhere;
    // Files that are open already are counted first, and everything later is measured against this
    // number.
    const int openBefore = OpenSpillFiles();

    for (bool cancel : {false, true}) {
        TBatchLayout layout;
        int pages = 0, spillsAtPage3 = 0;
        TExportOptions options;
        options.Threads = 2;
        options.OnPage = [&](int page, int, const std::string&) {
            pages = page;
            if (page == 3) spillsAtPage3 = OpenSpillFiles() - openBefore;
        };
        // Only the second round can cancel, and it does so after page 3, before the broken fourth
        // picture is due. Both rounds thus stop with the same three pages printed but raise
        // different errors.
        if (cancel) options.Cancelled = [&] { return pages == 3; };
        if (cancel)
            EXPECT_THROW(ExportFolder(layout, folder.string(), options), EExportCancelled);
        else
            EXPECT_THROW(ExportFolder(layout, folder.string(), options), EExportPictureError);
        EXPECT_EQ(pages, 3);
        EXPECT_EQ(spillsAtPage3, 1) << "three pages of noise wait in one spill file";
        // The layout is still alive at this point, so the spill must be released by the end of the
        // export and not merely by the destruction of the report.
        EXPECT_EQ(OpenSpillFiles(), openBefore);
        EXPECT_EQ(ReadWholeFile(folder / "Bruit.pdf"), "earlier");
        EXPECT_EQ(FolderEntries(folder), before);
    }

    // Without the broken file the spilled pages make the file, and the spill goes.
    fs::remove(folder / "noise4.jpg");
    TBatchLayout layout;
    EXPECT_EQ(ExportFolder(layout, folder.string(), 80), 3);
    EXPECT_EQ(OpenSpillFiles(), openBefore);
    EXPECT_TRUE(PassesReaders(folder / "Bruit.pdf", 3));
    // More than 64 KiB for each of the three pages, 196608 bytes in all, which shows that the
    // noise really arrived in the file.
    EXPECT_GT(fs::file_size(folder / "Bruit.pdf"), 3u * 64 * 1024);
}

TEST_F(BatchExportTest, CancelWhileTheFileIsWrittenKeepsTheEarlierFile) {
    TTempDir dir("writing");
    const fs::path folder = dir / "Gros";
    fs::create_directory(folder);
    for (int i = 1; i <= 8; ++i) // over 1 MiB each once encoded: the writing reports progress
        WriteNoiseJpeg(folder / ("noise" + std::to_string(i) + ".jpg"), i, 1600, 1200);
    WriteWholeFile(folder / "Gros.pdf", "earlier");
    const std::vector<std::string> before = FolderEntries(folder);

    TBatchLayout layout;
    int pages = 0, asksAfterLastPage = 0;
    TExportOptions options;
    options.OnPage = [&](int page, int, const std::string&) { pages = page; };
    // The first question after the last page comes before the writing: go on; then stop.
    options.Cancelled = [&] { return pages == 8 && ++asksAfterLastPage > 1; };
    EXPECT_THROW(ExportFolder(layout, folder.string(), options), EExportCancelled);
    // Exactly two: after the yes, the export must not ask again.
    EXPECT_EQ(asksAfterLastPage, 2);
    EXPECT_FALSE(layout.PReport1.Printing());
    // The layout outlives the export, so a handler left in it would be called again by the next
    // file written with the same report.
    EXPECT_FALSE(layout.PReport1.OnWriteProgress);
    EXPECT_TRUE(ReadWholeFile(folder / "Gros.pdf") == "earlier");
    EXPECT_EQ(FolderEntries(folder), before);
}

// A folder without pictures writes nothing and leaves the report idle: the next export
// with the same layout sets its title and writes its file.
TEST_F(BatchExportTest, FolderWithoutPicturesWritesNothingAndTheNextExportWorks) {
    TTempDir empty("empty");
    WriteWholeFile(empty / "notes.txt", "x");
    TBatchLayout layout;
    // An empty list is not an error: the result is 0 pages and nothing is thrown.
    EXPECT_EQ(ExportFolder(layout, empty.Path().string(), 80), 0);
    EXPECT_EQ(FolderEntries(empty.Path()), std::vector<std::string>{"notes.txt"});
    EXPECT_FALSE(layout.PReport1.Printing());
    layout.PReport1.SetTitle("Vacances");
    EXPECT_EQ(ExportFolder(layout, FFolder.string(), 80), 4);
    EXPECT_TRUE(PassesReaders(FFolder / "Vacances.pdf", 4));
}

TEST_F(BatchExportTest, SinglePictureBecomesTheMainWindowsOnePageFile) {
    TSinglePictureLayout layout;
    fs::path pdf = FDir / "notes.pdf";
    ExportPictureFile(layout, (kPhotos / "handwritten-notes.jpg").string(), pdf.string());
    ASSERT_TRUE(PassesReaders(pdf, 1));
    std::string file = ReadWholeFile(pdf);
    EXPECT_NE(file.find("/Author ()\r\n"), std::string::npos);
    EXPECT_NE(file.find("/Creator (Lumivel)\r\n"), std::string::npos);
    // 360 x 240 is smaller than the item: its own size, centred.
    EXPECT_NE(file.find("q\n360 0 0 240 217 446 cm\n/PRJpegImage1 Do\nQ\n"), std::string::npos);
    // Centring 360 x 240 in a box of 640 x 960 at 77 gives 77 + 140 = 217 from the left and 77 +
    // 360 = 437 from the top, so the lower edge is at 677. The PDF measures upwards from the foot
    // of the page, where that edge is 446; together they make the page height, 1123.
    EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, 1), {217, 437, 577, 677}));
    // A path that does not exist raises the same error as a picture that cannot be read.
    EXPECT_THROW(ExportPictureFile(layout, (FDir / "none.png").string(), pdf.string()),
                 EExportPictureError);
}

// Each page's image placement ("w 0 0 h x y"), in page order.
std::vector<std::string> Placements(const std::string& file) {
    std::vector<std::string> placements;
    // The group leaves out the operators and keeps, for example, "360 0 0 240 217 446". Only whole
    // numbers match, so a placement with decimals would be passed over; callers check how many
    // were found before using them.
    const std::regex placed("q\n(\\d+ 0 0 \\d+ \\d+ \\d+) cm\n/PRJpegImage\\d+ Do\n");
    for (std::sregex_iterator it(file.begin(), file.end(), placed), end; it != end; ++it)
        placements.push_back((*it)[1].str());
    return placements;
}

TEST(PageSources, MultiPageTiffGivesEveryPageButReducedCopiesInTheFilesOrder) {
    RegisterStandardPictureFormats();
    TTempDir dir("pages");
    const std::string scan = (dir / "scan.TIF").string();
    // The second entry is marked as a reduced copy. It gives no page but still counts in the
    // file's own numbering, so the sources are 0, 2 and 3, not 0, 1 and 2.
    WriteWholeFile(scan, GreyTiff({{40, 20, 0}, {8, 4, 0, true}, {20, 40, 128}, {30, 30, 200}}));
    WriteWholeFile(dir / "broken.tif", "II*\0 not a directory");
    const std::string photo = (kPhotos / "handwritten-notes.jpg").string();
    const std::string broken = (dir / "broken.tif").string();
    // The damaged TIFF still yields one source instead of being dropped, so that an export comes
    // across it and can name it.
    EXPECT_EQ(
        PageSourcesOf({scan, photo, broken}),
        (TPageSources{{scan, 0, 0}, {scan, 2, 0}, {scan, 3, 0}, {photo, 0, 0}, {broken, 0, 0}}));
    // The page number is the one from the file, reduced copies included: 2 is the picture 20 wide.
    // Past the end, or for any page but 0 of a single picture, the reading fails instead of
    // falling back to another page.
    EXPECT_EQ(ReadPicturePage(scan, 2)->Width(), 20);
    EXPECT_EQ(ReadPicturePage(scan, 3)->Height(), 30);
    EXPECT_THROW(ReadPicturePage(scan, 4), EInvalidGraphic);
    EXPECT_THROW(ReadPicturePage(photo, 1), EInvalidGraphic);

    // Turns are counted modulo 4 and stay between 0 and 3, also when going backwards: 0 - 1 gives
    // 3, 3 + 1 gives 0, and 1 + 6 = 7 gives 3.
    EXPECT_EQ(TurnedQuarters(0, -1), 3);
    EXPECT_EQ(TurnedQuarters(3, 1), 0);
    EXPECT_EQ(TurnedQuarters(1, 6), 3);
}

TEST_F(BatchExportTest, EveryPageOfAMultiPageTiffBecomesAPageInTheFilesOrder) {
    // The name sorts between "book-beside-flowers.jpg" and "handwritten-notes.jpg", so its three
    // pages become pages 3 to 5 and the total rises from four to seven.
    WriteWholeFile(FFolder / "bscan.tif", GreyTiff({{40, 20, 0}, {20, 40, 128}, {30, 30, 200}}));
    TBatchLayout layout;
    std::vector<std::string> progress;
    EXPECT_EQ(ExportFolder(layout, FFolder.string(), 80,
                           [&](int page, int count, const std::string& path) {
                               progress.push_back(std::to_string(page) + "/" +
                                                  std::to_string(count) + " " +
                                                  fs::path(path).filename().string());
                           }),
              7);
    EXPECT_EQ(progress[1], "2/7 book-beside-flowers.jpg");
    EXPECT_EQ(progress[2], "3/7 bscan.tif");
    EXPECT_EQ(progress[4], "5/7 bscan.tif");
    const fs::path pdf = FFolder / "Vacances.pdf";
    ASSERT_TRUE(PassesEveryReader(pdf, 7));
    const std::vector<std::string> sizes = ImageSizes(ReadWholeFile(pdf));
    ASSERT_EQ(sizes.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(sizes.begin() + 2, sizes.begin() + 5),
              (std::vector<std::string>{"40x20", "20x40", "30x30"}));
    // Each page has its own grey as well as its own size, so pages in the wrong order, or one page
    // repeated, cannot pass.
    const int greys[] = {0, 128, 200};
    for (int p = 0; p < 3; ++p) {
        const TRect fit = FitPictureRect(p == 0   ? 40
                                         : p == 1 ? 20
                                                  : 30,
                                         p == 0   ? 20
                                         : p == 1 ? 40
                                                  : 30,
                                         640, 960);
        // Two photographs come before the scan, hence p + 3.
        EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, p + 3),
                                     {77 + fit.Left, 77 + fit.Top, 77 + fit.Right, 77 + fit.Bottom},
                                     QColor(greys[p], greys[p], greys[p])))
            << "page " << p + 3;
    }
}

// A wide picture whose left half is black: where the black half lands shows the turn.
void WriteHalfBlackPng(const fs::path& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

TEST_F(BatchExportTest, TurnedPagesAreTurnedThenFittedAndCentredAsUprightOnes) {
    TTempDir dir("turns");
    const std::string wide = (dir / "wide.png").string();
    const std::string tall = (dir / "tall.png").string();
    WriteHalfBlackPng(wide, 1200, 600);
    WriteHalfBlackPng(tall, 600, 1200);
    TBatchLayout layout;
    const fs::path pdf = dir / "turns.pdf";
    // Three turned pages, then the tall and the wide picture upright as references. The upright
    // tall one has the size that the wide one takes after a quarter turn, so their placements can
    // be compared directly.
    ASSERT_EQ(ExportPages(layout,
                          {{wide, 0, 1}, {wide, 0, 2}, {wide, 0, 3}, {tall, 0, 0}, {wide, 0, 0}},
                          pdf.string(), TExportOptions{}),
              5);
    ASSERT_TRUE(PassesEveryReader(pdf, 5));
    const std::string file = ReadWholeFile(pdf);
    // One or three quarters exchange width and height, while two quarters leave them as they were.
    EXPECT_EQ(ImageSizes(file), (std::vector<std::string>{"600x1200", "1200x600", "600x1200",
                                                          "600x1200", "1200x600"}));
    // A quarter turn is placed as the upright picture of its turned size.
    const std::vector<std::string> placed = Placements(file);
    ASSERT_EQ(placed.size(), 5u);
    EXPECT_EQ(placed[0], placed[3]);
    EXPECT_EQ(placed[2], placed[3]);
    EXPECT_EQ(placed[1], placed[4]);

    // Where the black half went: top (clockwise), right (half), bottom (anticlockwise).
    struct TCase {
        int Page;
        QPoint Black;
        QPoint White;
    };
    const TRect tallFit = FitPictureRect(600, 1200, 640, 960); // 480 x 960
    const TRect wideFit = FitPictureRect(1200, 600, 640, 960); // 640 x 320
    // The middle column and the top of the tall pages, 397 and 77 with the picture centred in its
    // box; the next line gives the left edge and the middle row of the wide page, 77 and 557.
    const int tx = 77 + tallFit.Left + tallFit.Width() / 2, ty = 77 + tallFit.Top;
    const int wx = 77 + wideFit.Left, wy = 77 + wideFit.Top + wideFit.Height() / 2;
    // Each point lies a quarter of the picture away from its outer edge, well clear of the border
    // between the halves. On page 1 black is expected at 77 + 240 = 317 and white at 77 + 720 =
    // 797; on page 3 they change places.
    const TCase cases[] = {
        {1, {tx, ty + tallFit.Height() / 4}, {tx, ty + 3 * tallFit.Height() / 4}},
        {2, {wx + 3 * wideFit.Width() / 4, wy}, {wx + wideFit.Width() / 4, wy}},
        {3, {tx, ty + 3 * tallFit.Height() / 4}, {tx, ty + tallFit.Height() / 4}},
    };
    for (const TCase& c : cases) {
        const QImage page = RenderPage(pdf, c.Page);
        ASSERT_FALSE(page.isNull());
        // The limits leave room for the small changes of grey that JPEG coding and rendering
        // bring.
        EXPECT_LT(qGray(page.pixel(c.Black)), 40) << "page " << c.Page;
        EXPECT_GT(qGray(page.pixel(c.White)), 215) << "page " << c.Page;
    }
}

// Scans as they come: a multi-page TIFF gives its pages, an animated GIF stays one page, and
// the one-page save keeps the first page of the TIFF.
TEST_F(BatchExportTest, ScannedTiffGivesItsPagesWhileAnAnimatedGifAndTheOnePageSaveGiveOne) {
    const fs::path samples = SharedSamplesDir();
    NEED_SAMPLES(samples / "tif");
    TTempDir dir("scans");
    const fs::path folder = dir / "Scans";
    fs::create_directory(folder);
    // The new names fix the order: the GIF is page 1 and the TIFF gives pages 2 to 4, four in all.
    fs::copy(samples / "gif" / "valid" / "animated_loop.gif", folder / "a.gif");
    fs::copy(samples / "tif" / "valid" / "multipage.tiff", folder / "b.tiff");
    TBatchLayout layout;
    EXPECT_EQ(ExportFolder(layout, folder.string(), 80), 4);
    ASSERT_TRUE(PassesEveryReader(folder / "Scans.pdf", 4));
    const std::vector<std::string> sizes = ImageSizes(ReadWholeFile(folder / "Scans.pdf"));
    ASSERT_EQ(sizes.size(), 4u);
    const std::vector<std::string> pages = {"10x10", "10x10", "20x20"}; // as the file holds them
    // The first size belongs to the GIF and is skipped; the rest must match the TIFF's pages in
    // order.
    EXPECT_EQ(std::vector<std::string>(sizes.begin() + 1, sizes.end()), pages);

    TSinglePictureLayout single;
    // The same TIFF that gave three pages in the folder export gives only its first one here.
    ExportPictureFile(single, (folder / "b.tiff").string(), (dir / "one.pdf").string());
    ASSERT_TRUE(PassesReaders(dir / "one.pdf", 1));
    EXPECT_EQ(ImageSizes(ReadWholeFile(dir / "one.pdf")), std::vector<std::string>{pages.front()});
}

} // namespace
