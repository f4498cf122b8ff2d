// SPDX-License-Identifier: GPL-2.0-or-later
// The lumivel-pdf command: every sample picture gives a PDF that the readers accept or
// one French line naming the file; a folder of photographs gives one page per photo;
// wrong arguments and unwritable files are reported; progress shows on a terminal.
#include <algorithm>
#include <atomic>
#include <regex>
#include <thread>

#include "GreyTiff.h"
#include "ReportTestSupport.h"
#include "Samples.h"
#include "core/Processors.h"
#include "report/PRItems.h"

namespace {

const std::string kCommand = LUMIVEL_PDF_EXECUTABLE;
const std::string kProgram = LUMIVEL_EXECUTABLE;
const fs::path kSamples = LUMIVEL_SAMPLES_DIR;
const fs::path kPhotos = fs::path(LUMIVEL_TESTDATA_DIR) / "report" / "photos";

// Counts newline characters, so a message whose last line is not terminated comes out one short;
// an expected 1 thus also demands the final newline.
int CountLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The size of the page's one image, from its dictionary in the file.
bool ImageSize(const std::string& file, int& width, int& height) {
    // The three entries must follow one another directly with CR LF between them, and the first
    // such place in the file counts. On no match width and height keep their old values.
    std::smatch m;
    if (!std::regex_search(file, m,
                           std::regex("/Width (\\d+)\r\n/Height (\\d+)\r\n/BitsPerComponent 8")))
        return false;
    width = std::stoi(m[1]);
    height = std::stoi(m[2]);
    return true;
}

// What one run of the command on a sample gave, checked away from the test's thread.
struct TSampleOutcome {
    fs::path Picture;
    // Set as soon as the exit code is 0, before the PDF is checked, so an outcome can be written
    // and still carry a problem.
    bool Written = false;
    std::string Problem; // empty when the outcome is sound
};

// Findings are returned as text because this runs on worker threads. No file may exist at pdf
// beforehand: a refusal is sound only if none is there afterwards. With render false the picture's
// place on the page is not checked.
TSampleOutcome RunOnSample(const fs::path& picture, const fs::path& pdf, bool render) {
    TSampleOutcome outcome;
    outcome.Picture = picture;
    TRun run = RunProgram(kCommand, {picture.string(), pdf.string()});
    // Tested first, since a crash would otherwise fall into the refusal branch below and be
    // described as a wrong exit code.
    if (run.ExitCode == -1) {
        outcome.Problem = "crashed: " + run.Err;
        return outcome;
    }
    // Libraries under the readers may print warnings of their own; the command's own
    // lines start with its name.
    std::size_t own = run.Err.find("lumivel-pdf : ");
    if (run.ExitCode != 0) {
        const std::string expected =
            "lumivel-pdf : image illisible \xC2\xAB " + picture.string() + " \xC2\xBB : ";
        // The npos test must precede compare, which throws when its start lies past the end. The
        // newline found from there must be the last character, so library warnings may stand
        // before the command's line but nothing may follow it.
        if (run.ExitCode != 1 || own == std::string::npos ||
            run.Err.compare(own, expected.size(), expected) != 0 ||
            run.Err.find('\n', own) != run.Err.size() - 1 || fs::exists(pdf))
            outcome.Problem = "exit " + std::to_string(run.ExitCode) + ": " + run.Err;
        return outcome;
    }
    outcome.Written = true;
    // A picture read only in part gets one warning line naming it.
    const std::string warning = "lumivel-pdf : avertissement : image incompl\xC3\xA8te \xC2\xAB " +
                                picture.string() + " \xC2\xBB : ";
    // Silence is fine, but a line of the command's own must be this warning and must end the
    // output. The picture then goes through the same checks as a complete one.
    if (own != std::string::npos && (run.Err.compare(own, warning.size(), warning) != 0 ||
                                     run.Err.find('\n', own) != run.Err.size() - 1)) {
        outcome.Problem = "message on success: " + run.Err;
        return outcome;
    }
    ::testing::AssertionResult readers = PassesReaders(pdf, 1);
    if (!readers) {
        outcome.Problem = readers.message();
        return outcome;
    }
    int w = 0, h = 0;
    if (!ImageSize(ReadWholeFile(pdf), w, h)) {
        outcome.Problem = "no image on the page";
        return outcome;
    }
    if (!render) return outcome;
    // Only the picture's own area is drawn on (the picture itself may be white).
    TRect fit = FitPictureRect(w, h, 640, 960);
    // The fitted rectangle is relative to the item's 640 by 960 area; adding 77 to all four edges
    // moves it onto the rendered page without changing its size.
    TRect onPage{77 + fit.Left, 77 + fit.Top, 77 + fit.Right, 77 + fit.Bottom};
    ::testing::AssertionResult placed = PictureFillsRect(RenderPage(pdf, 1), onPage);
    // Only a failure whose message contains "outside" counts, because a white picture may seem not
    // to fill its rectangle. The wording used by PictureFillsRect is therefore part of this check
    // and has to change in both places.
    if (!placed && std::string(placed.message()).find("outside") != std::string::npos)
        outcome.Problem = placed.message();
    return outcome;
}

class SamplePictures : public ::testing::TestWithParam<std::string> {};

// Each picture either becomes a page that the readers accept, with its picture fitted in
// the item's rectangle and nothing outside it, or gets one line naming it. The valid
// pictures are also rendered.
TEST_P(SamplePictures, BecomeAPdfOrANamedRefusal) {
    fs::path folder = kSamples / GetParam();
    NEED_SAMPLES(kSamples);
    std::vector<std::pair<fs::path, bool>> jobs;
    // The last round, over the folder itself, goes ahead only while valid and bad have given no
    // job. Files from bad are run like the others but not rendered; the subfolder's first letter
    // decides that.
    for (const char* kind : {"valid", "bad", ""}) {
        fs::path from = folder / kind;
        if (!fs::is_directory(from) || (*kind == 0 && !jobs.empty())) continue;
        for (const auto& entry : fs::directory_iterator(from))
            if (entry.is_regular_file()) jobs.emplace_back(entry.path(), *kind != 'b');
    }
    std::sort(jobs.begin(), jobs.end());
    ASSERT_FALSE(jobs.empty());

    TTempDir dir("samples");
    // Sized before the threads start: a worker writes only the slots whose index it drew, so the
    // vector neither moves nor needs a lock.
    std::vector<TSampleOutcome> outcomes(jobs.size());
    std::atomic<std::size_t> next{0};
    auto work = [&](int worker) {
        fs::path pdf = dir / ("out" + std::to_string(worker) + ".pdf");
        // The atomic increment hands each index to one worker. With 3 jobs and 2 workers, 0, 1 and
        // 2 are worked on, while 3 and 4 end the two loops.
        for (std::size_t i; (i = next++) < jobs.size();) {
            // The previous job's PDF would make a proper refusal look as if it had left a file
            // behind.
            fs::remove(pdf);
            outcomes[i] = RunOnSample(jobs[i].first, pdf, jobs[i].second);
        }
    };
    std::vector<std::thread> workers;
    const int count = std::min(UsableProcessors(), 8);
    for (int w = 0; w < count; ++w)
        workers.emplace_back(work, w);
    // Joining comes before the outcomes are read and before the locals that the lambda holds by
    // reference go away.
    for (std::thread& t : workers)
        t.join();

    int written = 0;
    for (const TSampleOutcome& o : outcomes) {
        EXPECT_TRUE(o.Problem.empty()) << o.Picture << ": " << o.Problem;
        written += o.Written;
    }
    RecordProperty("written", written);
    RecordProperty("refused", static_cast<int>(outcomes.size()) - written);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, SamplePictures,
                         ::testing::Values("bmp", "gif", "jpg", "pcd", "pcx", "png", "psd", "psp",
                                           "tga", "tif", "emf", "wmf", "photos"));

// The PDF is named after the folder and put inside it. Without a single .jpg the command would
// exit with 1, so an empty sample folder cannot pass here.
TEST(LumivelPdf, FolderOfSamplePhotosGivesOnePagePerPhoto) {
    NEED_SAMPLES(kSamples / "photos");
    TTempDir dir("photos");
    fs::path folder = dir / "Photos";
    fs::create_directory(folder);
    int photos = 0;
    for (const auto& entry : fs::directory_iterator(kSamples / "photos"))
        if (entry.path().extension() == ".jpg") {
            fs::create_symlink(entry.path(), folder / entry.path().filename());
            ++photos;
        }
    TRun run = RunProgram(kCommand, {"--folder", folder.string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(run.Err.empty()) << run.Err; // no terminal, no progress
    EXPECT_TRUE(PassesReaders(folder / "Photos.pdf", photos));
}

TEST(LumivelPdf, QualityChoosesTheEncoding) {
    TTempDir dir("quality");
    fs::path folder = dir / "Q";
    fs::create_directory(folder);
    fs::copy(kPhotos / "book-beside-flowers.jpg", folder);
    // Each call overwrites Q.pdf and returns its size at once, so the order in which the
    // comparison evaluates its two calls does not matter. The second run meets the first one's PDF
    // in the folder and must not count it as a picture.
    auto sizeAt = [&](const std::string& quality) {
        TRun run = RunProgram(kCommand, {"--folder", folder.string(), "--quality", quality});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        return fs::file_size(folder / "Q.pdf");
    };
    EXPECT_LT(sizeAt("10"), sizeAt("95"));
    EXPECT_TRUE(PassesReaders(folder / "Q.pdf", 1));
}

TEST(LumivelPdf, KeepJpegPlacesTheFilesOwnBytesAndCountsTheOthers) {
    TTempDir dir("keep");
    fs::path folder = dir / "K";
    fs::create_directory(folder);
    fs::copy(kPhotos / "book-beside-flowers.jpg", folder / "a.jpg");
    QImage other(30, 20, QImage::Format_RGB32);
    other.fill(Qt::darkGreen);
    ASSERT_TRUE(other.save(QString::fromStdString((folder / "b.png").string())));
    // These bytes are searched for in the PDFs below: finding them as one unbroken run proves that
    // the JPEG was embedded as it is and not encoded again.
    const std::string photo = ReadWholeFile(folder / "a.jpg");

    TRun run = RunProgram(kCommand, {"--folder", folder.string(), "--keep-jpeg"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // Only the PNG has to be encoded, hence 1 of 2; 80 applies when no --quality is given. The
    // literal is split after \xA9 because a hexadecimal escape swallows the hex digits that
    // follow, and e is one.
    EXPECT_EQ(run.Err, "lumivel-pdf : 1 image(s) sur 2 r\xC3\xA9"
                       "encod\xC3\xA9"
                       "e(s) en JPEG (qualit\xC3\xA9 80)\n");
    EXPECT_TRUE(PassesReaders(folder / "K.pdf", 2));
    EXPECT_NE(ReadWholeFile(folder / "K.pdf").find(photo), std::string::npos);

    run = RunProgram(kCommand,
                     {"--keep-jpeg", (folder / "a.jpg").string(), (dir / "one.pdf").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(run.Err.empty()) << run.Err;
    EXPECT_NE(ReadWholeFile(dir / "one.pdf").find(photo), std::string::npos);
    // A turn of the list form is the placement's: the same bytes on a landscape page.
    run = RunProgram(kCommand, {"--turn", "90", (folder / "a.jpg").string(), "--keep-jpeg",
                                (folder / "b.png").string(), (dir / "turned.pdf").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Err.find("1 image(s) sur 2"), std::string::npos) << run.Err;
    EXPECT_NE(ReadWholeFile(dir / "turned.pdf").find(photo), std::string::npos);
    // The file is 240 wide and 320 high; turned by 90 degrees it has to fill the place of a 320 by
    // 240 picture, so the sides are swapped here although the embedded bytes are not turned.
    const TRect fit = FitPictureRect(320, 240, 640, 960);
    EXPECT_TRUE(PictureFillsRect(RenderPage(dir / "turned.pdf", 1),
                                 {77 + fit.Left, 77 + fit.Top, 77 + fit.Right, 77 + fit.Bottom}));
    // Without the option the picture is encoded again.
    run = RunProgram(kCommand, {(folder / "a.jpg").string(), (dir / "two.pdf").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadWholeFile(dir / "two.pdf").find(photo), std::string::npos);
}

// JPEG files are read, encoded and placed without any of the GUI's display machinery: with
// no usable display platform at all such exports still work, where other pictures need one.
TEST(LumivelPdf, JpegExportsNeedNoDisplayPlatform) {
    TTempDir dir("no-platform");
    fs::path folder = dir / "J";
    fs::create_directory(folder);
    fs::copy(kPhotos / "book-beside-flowers.jpg", folder / "a.jpg");
    fs::copy(kPhotos / "handwritten-notes.jpg", folder / "b.jpg");
    // Qt takes its platform plugin from this variable; no plugin has this name, so whatever starts
    // the GUI side in the child process fails.
    const TProcessOptions noPlatform{.Environment = {"QT_QPA_PLATFORM=lumivel-none"}};
    // The first two forms both write J.pdf, so the reader check after the loop sees the one
    // encoded again; the first is judged by its exit code and silence.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--keep-jpeg", "--folder", folder.string()},
          std::vector<std::string>{"--folder", folder.string()},
          std::vector<std::string>{"--turn", "90", (folder / "a.jpg").string(),
                                   (dir / "list.pdf").string()}}) {
        TRun run = RunProgram(kCommand, args, noPlatform);
        EXPECT_EQ(run.ExitCode, 0) << args[0] << ": " << run.Err;
        EXPECT_TRUE(run.Err.empty()) << run.Err;
    }
    EXPECT_TRUE(PassesReaders(folder / "J.pdf", 2));
    EXPECT_TRUE(PassesReaders(dir / "list.pdf", 1));
    QImage other(30, 20, QImage::Format_RGB32);
    other.fill(Qt::darkGreen);
    ASSERT_TRUE(other.save(QString::fromStdString((folder / "c.png").string())));
    // The counter-check: one PNG in the same folder makes the same command fail, so the platform
    // setting does take effect and the successes above did not come from a working display.
    EXPECT_NE(RunProgram(kCommand, {"--folder", folder.string()}, noPlatform).ExitCode, 0);
}

TEST(LumivelPdf, WrongArgumentsAndFailuresGiveOneFrenchLine) {
    TTempDir dir("errors");
    const std::string photo = (kPhotos / "book-beside-flowers.jpg").string();
    // The parent folder is never created, so writing there fails whatever rights the user running
    // the test has.
    const std::string unwritable = (dir / "missing" / "out.pdf").string();
    WriteWholeFile(dir / "notes.txt", "x");
    struct TCase {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Start;
    };
    // Exit code 2 means wrong arguments, 1 a failure while working. The quality cases name a
    // folder without pictures, which alone would give 1, so their 2 shows that arguments are
    // checked first.
    const TCase cases[] = {
        {{}, 2, "Usage : lumivel-pdf IMAGE SORTIE.pdf"},
        {{photo}, 2, "Usage : "},
        {{"--help", photo}, 2, "Usage : "},
        {{"--folder", dir.Path().string(), "--quality", "101"},
         2,
         "lumivel-pdf : qualit\xC3\xA9 invalide \xC2\xAB 101 \xC2\xBB"},
        {{"--folder", dir.Path().string(), "--quality", "x"}, 2, "lumivel-pdf : qualit\xC3\xA9"},
        {{"--folder", (dir / "none").string()},
         1,
         "lumivel-pdf : dossier introuvable \xC2\xAB " + (dir / "none").string() + " \xC2\xBB"},
        {{"--folder", dir.Path().string()},
         1,
         "lumivel-pdf : aucune image \xC3\xA0 exporter dans \xC2\xAB " + dir.Path().string()},
        {{photo, unwritable},
         1,
         "lumivel-pdf : impossible d'\xC3\xA9"
         "crire \xC2\xAB " +
             unwritable + " \xC2\xBB : "},
        {{(dir / "notes.txt").string(), (dir / "out.pdf").string()},
         1,
         "lumivel-pdf : image illisible \xC2\xAB " + (dir / "notes.txt").string()},
    };
    for (const TCase& c : cases) {
        TRun run = RunProgram(kCommand, c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
        EXPECT_EQ(CountLines(run.Err), 1) << run.Err;
        // rfind with position 0 tries only the start of the text, which makes this a starts-with
        // test; the rest of the line is left open.
        EXPECT_EQ(run.Err.rfind(c.Start, 0), 0u) << run.Err;
    }
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"notes.txt"});
}

// Both programs answer --help and --version on standard output without starting Qt (no
// platform is given them); the
// command's help names its forms, every option and its exit codes.
TEST(LumivelPdf, HelpAndVersionGoToStandardOutput) {
    struct TCase {
        std::string Program;
        std::string Option;
        std::vector<std::string> Lines; // each one starts a line of the output
    };
    const TCase cases[] = {
        {kCommand,
         "--help",
         {"Usage : lumivel-pdf IMAGE SORTIE.pdf",
          "        lumivel-pdf --folder DOSSIER [--quality N]", "  IMAGE SORTIE.pdf ",
          "  IMAGE... SORTIE.pdf ", "  --list ", "  --turn DEGR\xC3\x89S ", "  -- ",
          "  --folder DOSSIER ", "  --quality N ", "  --keep-jpeg ", "  --help ", "  --version ",
          "Codes de sortie :", "  0   r\xC3\xA9ussite",
          "  1   \xC3\xA9"
          "chec",
          "  2   arguments incorrects"}},
        {kCommand, "--version", {"lumivel-pdf (Lumivel) 1.2\n", "Lumivel est un logiciel libre"}},
        {kProgram, "--help", {"Usage : lumivel [IMAGE]", "  --help ", "  --version "}},
        {kProgram, "--version", {"lumivel (Lumivel) 1.2\n", "Lumivel est un logiciel libre"}},
    };
    for (const TCase& c : cases) {
        TRun run = RunProgram(c.Program, {c.Option}, {.Environment = {"QT_QPA_PLATFORM=none"}});
        EXPECT_EQ(run.ExitCode, 0) << c.Program << " " << c.Option << ": " << run.Err;
        EXPECT_EQ(run.Err, "") << c.Program << " " << c.Option;
        // The added newline lets the first line be found by the same search as the others. An
        // entry that ends in a newline itself, such as a version line, fixes the whole line.
        const std::string out = "\n" + run.Out;
        for (const std::string& line : c.Lines)
            EXPECT_NE(out.find("\n" + line), std::string::npos)
                << c.Program << " " << c.Option << " lacks \"" << line << "\":\n"
                << run.Out;
    }
}

// The list form: pages in the order given, a multi-page TIFF's in the file's order, a turn
// before a picture turning its pages; names after "--" are files whatever they look like.
TEST(LumivelPdf, ListOfPicturesGivesTheirPagesInOrderWithTheirTurns) {
    TTempDir dir("list");
    const std::string notes = (kPhotos / "handwritten-notes.jpg").string();  // 360 x 240
    const std::string book = (kPhotos / "book-beside-flowers.jpg").string(); // 240 x 320
    const std::string scan = (dir / "scan.tif").string();
    WriteWholeFile(scan, GreyTiff({{40, 20, 0}, {20, 40, 128}, {30, 30, 200}}));
    const std::string colon = (dir / "a:90.jpg").string();
    fs::copy(notes, dir / "--dash.jpg");
    fs::copy(notes, colon);
    const std::string out = (dir / "out.pdf").string();
    const std::string missing = (dir / "missing.jpg").string();
    struct TCase {
        std::vector<std::string> Args;
        int ExitCode;
        std::vector<std::string> Sizes; // of the pages, in order, on success
        std::string Start;              // of the one line, on failure
    };
    // A turn applies to the next picture only, but to all its pages: -90 makes 40x20, 20x40 and
    // 30x30 into 20x40, 40x20 and 30x30, while the book after it stays 240x320. A turn followed by
    // nothing but the output is a usage error.
    const TCase cases[] = {
        {{notes, book, out}, 0, {"360x240", "240x320"}, ""},
        {{"--turn", "90", notes, "--turn", "-90", scan, "--quality", "50", book, out},
         0,
         {"240x360", "20x40", "40x20", "30x30", "240x320"},
         ""},
        {{"--turn", "180", book, "--turn", "270", notes, out}, 0, {"240x320", "240x360"}, ""},
        {{"--list", scan, out}, 0, {"40x20", "20x40", "30x30"}, ""},
        {{scan, out}, 0, {"40x20"}, ""}, // one picture alone: as the main window saves it
        {{"--", "--dash.jpg", colon, out}, 0, {"360x240", "360x240"}, ""},
        {{notes, book, (dir / "out").string()},
         2,
         {},
         "lumivel-pdf : la sortie \xC2\xAB " + (dir / "out").string() +
             " \xC2\xBB doit \xC3\xAAtre un fichier .pdf"},
        {{"--turn", "45", notes, out},
         2,
         {},
         "lumivel-pdf : rotation invalide \xC2\xAB 45 \xC2\xBB"},
        {{"--quality", "200", notes, out}, 2, {}, "lumivel-pdf : qualit\xC3\xA9 invalide"},
        {{notes, "--turn", "90", out}, 2, {}, "Usage : "},
        {{"--bogus", notes, out}, 2, {}, "Usage : "},
        {{"--dash.jpg", out}, 2, {}, "Usage : "},
        {{notes, missing, out},
         1,
         {},
         "lumivel-pdf : image illisible \xC2\xAB " + missing + " \xC2\xBB : "},
    };
    for (const TCase& c : cases) {
        std::string args;
        for (const std::string& arg : c.Args)
            args += " " + arg;
        // --dash.jpg is given as a bare name and is found only because the command runs in this
        // folder; the other names carry the folder's path.
        TRun run = RunProgram(kCommand, c.Args, {.WorkingFolder = dir.Path()});
        EXPECT_EQ(run.ExitCode, c.ExitCode) << args << ": " << run.Err;
        if (c.ExitCode == 0) {
            EXPECT_TRUE(run.Err.empty()) << args << ": " << run.Err;
            EXPECT_TRUE(PassesEveryReader(out, static_cast<int>(c.Sizes.size()))) << args;
            EXPECT_EQ(ImageSizes(ReadWholeFile(out)), c.Sizes) << args;
        } else {
            EXPECT_EQ(CountLines(run.Err), 1) << args << ": " << run.Err;
            EXPECT_EQ(run.Err.rfind(c.Start, 0), 0u) << args << ": " << run.Err;
            // This also covers a readable first picture followed by a missing one: no PDF with
            // part of the pages may be left.
            EXPECT_FALSE(fs::exists(out)) << args;
        }
        // Otherwise the absence test of a later failure would meet the PDF of an earlier success.
        // Removing a file that is not there is no error.
        fs::remove(out);
    }
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{"--dash.jpg", "a:90.jpg", "scan.tif"}));
}

TEST(LumivelPdf, ProgressLinesShowOnATerminal) {
    TTempDir dir("terminal");
    fs::path folder = dir / "T";
    fs::create_directory(folder);
    fs::copy(kPhotos / "book-beside-flowers.jpg", folder);
    fs::copy(kPhotos / "handwritten-notes.jpg", folder);
    TRun run = RunProgram(kCommand, {"--folder", folder.string()}, {.Terminal = true});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    // The terminal turns each \n into CR LF, hence the \r\n. The pages follow the file names in
    // alphabetical order.
    EXPECT_EQ(run.Out,
              "Page 1/2 : book-beside-flowers.jpg\r\nPage 2/2 : handwritten-notes.jpg\r\n");
    EXPECT_TRUE(PassesReaders(folder / "T.pdf", 2));
}

} // namespace
