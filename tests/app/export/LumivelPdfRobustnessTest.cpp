// SPDX-License-Identifier: GPL-2.0-or-later
// lumivel-pdf against hostile use: headers that declare huge pictures in a few bytes,
// memory limited to a fraction of what a picture needs, an output that names the picture
// itself, a kill in the middle of an export, files that end early, and names that cannot
// be opened or hold control characters.
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#include <QImage>

#include "ReportTestSupport.h"
#include "Sanitized.h"
#include "app/export/FolderExport.h"

namespace {

// The tests run the built command as a child process, so an abort, a signal or a memory limit hits
// the child and the test can still read how it ended.
const std::string kCommand = LUMIVEL_PDF_EXECUTABLE;
const fs::path kCorpus = fs::path(LUMIVEL_SOURCE_DIR) / "fuzz" / "corpus";
// « and » as the command writes them.
const std::string kOpen = "\xC2\xAB ", kClose = " \xC2\xBB";
// UTF-8, as the command prints it. The in-process calls further down give their text in Latin-1,
// where é is the one byte E9.
const std::string kMemory = "M\xC3\xA9moire insuffisante";

using Bytes = std::string;

// Writes the low 16 bits of v at offset at, low byte first unless big is set: 0x1234 gives 34 12,
// or 12 34 when big. A buffer that is too short grows with zeros, so fields that are skipped read
// as zero and passing b.size() as the offset appends.
void Put16(Bytes& b, std::size_t at, unsigned v, bool big = false) {
    if (b.size() < at + 2) b.resize(at + 2, '\0');
    b[at + (big ? 1 : 0)] = static_cast<char>(v & 0xff);
    b[at + (big ? 0 : 1)] = static_cast<char>(v >> 8 & 0xff);
}
// Grows the buffer as Put16 does. Byte i counts from the least significant one and lands at at +
// i, or at at + 3 - i when big is set.
void Put32(Bytes& b, std::size_t at, std::uint32_t v, bool big = false) {
    if (b.size() < at + 4) b.resize(at + 4, '\0');
    for (int i = 0; i < 4; ++i)
        b[at + (big ? 3 - i : i)] = static_cast<char>(v >> (8 * i) & 0xff);
}

// A Windows bitmap header (40-byte info) of that size, without its pixels.
Bytes BmpHeader(std::uint32_t w, std::uint32_t h, int bits, std::uint32_t compression) {
    // The file header takes 14 bytes and the info header 40, hence 54. Pictures of 8 bits or fewer
    // add a palette of 256 entries of 4 bytes, 1024 in all.
    Bytes b = "BM";
    Put32(b, 10, 54 + (bits <= 8 ? 1024 : 0));
    Put32(b, 14, 40);
    Put32(b, 18, w);
    Put32(b, 22, h);
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    // Fills the palette and the unset fields with zeros and ends the file exactly where the pixel
    // offset written at 10 points, so a caller can append a few bytes of RLE data there.
    b.resize(54 + (bits <= 8 ? 1024 : 0), '\0');
    return b;
}

Bytes TgaHeader(unsigned w, unsigned h) {
    // The 18-byte header has a zero identifier length and no colour map, so the pixels would begin
    // right after it. The sizes are 16-bit fields.
    Bytes b(18, '\0');
    b[2] = 2; // true colour, raw
    Put16(b, 12, w);
    Put16(b, 14, h);
    b[16] = 24;
    return b;
}

Bytes PcxHeader(unsigned w, unsigned h) {
    Bytes b(128, '\0');
    b[0] = 0x0a;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // PCX stores the last column and row, not the sizes: 16000 is written as 15999. A size of 0
    // would wrap to 65535.
    Put16(b, 8, w - 1);
    Put16(b, 10, h - 1);
    b[65] = 3;
    Put16(b, 66, w);
    // Zero bytes stand for themselves in PCX run-length coding, so these 64 bytes hold 64 samples,
    // far less than one line of the large picture declared.
    return b + Bytes(64, '\0');
}

// Lays out a chunk as length, type, data and CRC. The length counts the data alone, while the CRC
// covers the type and the data.
Bytes PngChunk(const std::string& type, const Bytes& data) {
    Bytes c;
    Put32(c, 0, static_cast<std::uint32_t>(data.size()), true);
    c += type + data;
    // libpng checks the CRC of critical chunks.
    std::uint32_t crc = 0xffffffffu;
    // Bitwise CRC-32 with the reflected polynomial. 0u - (crc & 1) is all ones when the low bit is
    // set and zero otherwise, so the polynomial is mixed in just for set bits, without a branch.
    for (unsigned char ch : type + data) {
        crc ^= ch;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    // The CRC starts as all ones and is stored inverted, big-endian like the other PNG numbers.
    Bytes tail;
    Put32(tail, 0, crc ^ 0xffffffffu, true);
    return c + tail;
}

Bytes PngHeader(std::uint32_t w, std::uint32_t h) {
    Bytes ihdr;
    Put32(ihdr, 0, w, true);
    Put32(ihdr, 4, h, true);
    // Eight bits per sample, colour type 2 (RGB), then three zero fields, which completes the 13
    // bytes of IHDR. The explicit length matters: without it the string would stop at the first
    // zero byte, after two characters.
    ihdr += Bytes("\x08\x02\x00\x00\x00", 5);
    // A few bytes of a zlib stream that stop early.
    return Bytes("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
           PngChunk("IDAT", Bytes("\x78\x9c\x62\x00\x00", 5)) + PngChunk("IEND", "");
}

Bytes GifHeader(unsigned w, unsigned h) {
    Bytes b = "GIF89a";
    Put16(b, 6, w);
    Put16(b, 8, h);
    // 0x80 announces a global colour table of the smallest size, two entries of three bytes, which
    // are the six zeros that follow.
    b += Bytes("\x80\x00\x00", 3) + Bytes(6, '\0'); // a 2-colour table
    b += ',';                                       // the image
    // b.size() is read before Put16 grows the buffer, so these four calls append left, top, width
    // and height one after the other.
    Put16(b, b.size(), 0);
    Put16(b, b.size(), 0);
    Put16(b, b.size(), w);
    Put16(b, b.size(), h);
    // No local table, a minimum code size of 2, one block of two bytes, the block terminator and
    // the trailer. The 3-bit codes in 4C 01 are 4 (clear), 1 (a pixel) and 5 (end): one pixel for
    // the whole declared area.
    return b + Bytes("\x00\x02\x02\x4c\x01\x00\x3b", 7);
}

// A TIFF header with one strip of 8-bit RGB at that size, the strip a few bytes long.
Bytes TiffHeader(std::uint32_t w, std::uint32_t h) {
    Bytes b = "II";
    Put16(b, 2, 42);
    // The directory starts at byte 8, right after this header. Its count takes 2 bytes, its nine
    // entries 12 bytes each and the closing offset 4, so it ends at 122, well before the strip at
    // 200.
    Put32(b, 4, 8);
    // Tag, field type (3 is 16-bit, 4 is 32-bit) and value, in the ascending tag order TIFF asks
    // for. The zeros are placeholders that the loop replaces with the width, the height or the
    // strip's offset. Adding an entry means raising the count written at byte 8.
    const std::uint16_t tags[][3] = {{256, 4, 0}, {257, 4, 0}, {258, 3, 8},
                                     {259, 3, 1}, {262, 3, 2}, {273, 4, 0},
                                     {277, 3, 3}, {278, 4, 0}, {279, 4, 16}};
    Put16(b, 8, 9);
    std::size_t at = 10;
    for (const auto& t : tags) {
        Put16(b, at, t[0]);
        Put16(b, at + 2, t[1]);
        Put32(b, at + 4, 1);
        std::uint32_t value = t[2];
        if (t[0] == 256) value = w;
        if (t[0] == 257 || t[0] == 278) value = h;
        if (t[0] == 273) value = 200;
        // A 16-bit value sits in the first two bytes of the 4-byte value field. The other two
        // become zero when the next write grows the buffer.
        if (t[1] == 3)
            Put16(b, at + 8, value);
        else
            Put32(b, at + 8, value);
        at += 12;
    }
    Put32(b, at, 0);
    // 216 is the strip offset 200 plus its declared 16 bytes, so the strip lies inside the file
    // and just the declared picture size is out of proportion.
    b.resize(216, '\0');
    return b;
}

Bytes PsdHeader(std::uint32_t w, std::uint32_t h) {
    Bytes b = "8BPS";
    Put16(b, 4, 1, true);
    Put16(b, 12, 3, true);
    // Photoshop files are big-endian and give the height before the width.
    Put32(b, 14, h, true);
    Put32(b, 18, w, true);
    Put16(b, 22, 8, true);
    Put16(b, 24, 3, true);              // RGB
    b.resize(26 + 4 + 4 + 4 + 2, '\0'); // empty colour data, resources, layers; raw pixels
    return b;
}

// A JPEG of 16 x 16 pixels whose frame header is rewritten to that size.
Bytes JpegHeader(unsigned w, unsigned h) {
    // Starting from a real JPEG keeps the tables and the scan valid, so the declared size is the
    // one thing that does not fit.
    std::unique_ptr<TJPEGImage> small = SolidJpeg(16, 16, Qt::red);
    const std::vector<std::uint8_t>& data = small->Data();
    Bytes b(data.begin(), data.end());
    for (std::size_t i = 0; i + 8 < b.size(); ++i)
        if (static_cast<unsigned char>(b[i]) == 0xFF &&
            static_cast<unsigned char>(b[i + 1]) == 0xC0) {
            // After the two marker bytes come a 2-byte length and a 1-byte precision, which puts
            // the height at i + 5 and the width at i + 7. The loop bound i + 8 < b.size() keeps
            // both inside the data, and the break limits the change to the first frame header.
            Put16(b, i + 5, h, true);
            Put16(b, i + 7, w, true);
            break;
        }
    return b;
}

// A placeable Windows metafile of w x h pixels (96 units per inch) drawing rectangles,
// with or without its end-of-file record.
Bytes Wmf(int w, int h, int rectangles, bool ended = true) {
    Bytes b;
    Put32(b, 0, 0x9AC6CDD7u);
    Put16(b, 10, static_cast<unsigned>(w));
    Put16(b, 12, static_cast<unsigned>(h));
    Put16(b, 14, 96);
    unsigned sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= static_cast<unsigned char>(b[2 * i]) | static_cast<unsigned char>(b[2 * i + 1]) << 8;
    Put16(b, 20, sum);
    Bytes records;
    // Appends one record. Its size is counted in 16-bit words: two for the size itself, one for
    // the function and one per parameter, so a record with two parameters says 5. Parameters are
    // cut to 16 bits and come in reverse order of the drawing call, y before x.
    auto record = [&](unsigned function, std::initializer_list<int> params) {
        std::size_t at = records.size();
        Put32(records, at, static_cast<std::uint32_t>(3 + params.size()));
        Put16(records, at + 4, function);
        for (int p : params)
            Put16(records, records.size(), static_cast<unsigned>(p & 0xffff));
    };
    record(0x020B, {0, 0}); // window origin
    record(0x020C, {h, w}); // window extent
    // The parameters are bottom, right, top and left. The remainders keep each coordinate between
    // 0 and the side minus 1, whatever the count: for 300 x 200 and i = 1 they are 192, 294, 3 and
    // 11.
    for (int i = 0; i < rectangles; ++i)
        record(0x041B, {h - 1 - i * 7 % h, w - 1 - i * 5 % w, i * 3 % h, i * 11 % w});
    if (ended) record(0x0000, {});
    Bytes header;
    Put16(header, 0, 1);
    Put16(header, 2, 9);
    Put16(header, 4, 0x0300);
    // The size in words covers this 18-byte header and the records, but not the placeable header
    // before it. One rectangle with the end record gives (18 + 40) / 2 = 29. Without the end
    // record the size shrinks too, so the missing record is the sole sign of truncation.
    Put32(header, 6, static_cast<std::uint32_t>((18 + records.size()) / 2));
    Put16(header, 10, 0);
    Put32(header, 12, 16);
    Put16(header, 16, 0);
    return b + header + records;
}

// The generated enhanced metafile of the fuzz corpus, its frame widened to w x h pixels
// at 96 dpi (0.01 mm units).
Bytes EmfWithFrame(int w, int h) {
    // The drawing records stay as they are. Bytes 24 to 39 of the header hold the frame as left,
    // top, right and bottom.
    Bytes b = ReadWholeFile(kCorpus / "emf_fuzzer" / "gen-shapes.emf");
    Put32(b, 24, 0);
    Put32(b, 28, 0);
    // An inch is 2540 hundredths of a millimetre, so 20000 pixels become 529166, rounded down. The
    // product is taken in 64 bits so that a large side cannot overflow an int.
    Put32(b, 32, static_cast<std::uint32_t>(std::int64_t(w) * 2540 / 96));
    Put32(b, 36, static_cast<std::uint32_t>(std::int64_t(h) * 2540 / 96));
    return b;
}

// The start of the line the command prints for an unreadable picture. Tests either check that the
// error output begins with it or append the exact reason. It inserts the path unescaped, so it
// does not suit names with control characters.
std::string Refusal(const fs::path& picture) {
    return "lumivel-pdf : image illisible " + kOpen + picture.string() + kClose + " : ";
}

// ---- Tiny files that declare huge pictures ------------------------------------------------

struct THostileHeader {
    const char* Name;
    const char* Extension;
    // A function rather than the bytes, so that a case encodes its JPEG or reads the corpus file
    // when its own test runs, not while the list of cases is built.
    std::function<Bytes()> Make;
    const char* Fault; // part of the message
};

// GoogleTest prints a parameter through this operator, which makes a failure show the case's name.
std::ostream& operator<<(std::ostream& os, const THostileHeader& c) {
    return os << c.Name;
}

class HostileHeaders : public ::testing::TestWithParam<THostileHeader> {};

// The cases keep a pointer to this string's characters, so it has to live as long as they do; a
// temporary would leave them dangling.
const std::string kTooLarge = "Image trop grande : ";

// Each is refused with one line naming it, long before anything of the declared size is
// allocated: the child's peak resident size stays that of a program that only started.
TEST_P(HostileHeaders, AreRefusedBeforeAnyPictureIsAllocated) {
    const THostileHeader& c = GetParam();
    TTempDir dir("hostile");
    fs::path picture = dir / (std::string("tiny.") + c.Extension);
    WriteWholeFile(picture, c.Make());
    TProcessOptions options;
    options.TimeoutSeconds = 30;
    TProcessResult run =
        RunProgram(kCommand, {picture.string(), (dir / "out.pdf").string()}, options);
    // Printed on success as well, so the log shows how close a run came to the limits below.
    std::printf("%s: %ld KB, %.2f s, %s", c.Name, run.PeakRssKb, run.Seconds, run.Err.c_str());
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 1);
    // rfind with position 0 can match just at the start, so a result of 0 means the output begins
    // with the refusal.
    EXPECT_EQ(run.Err.rfind(Refusal(picture), 0), 0u) << run.Err;
    EXPECT_NE(run.Err.find(c.Fault), std::string::npos) << run.Err;
    // The sanitizers' own bookkeeping outweighs the program's.
    if (!kSanitized) {
        // The limit is 102400 KB. A 16000 x 16000 picture at 3 bytes per pixel would need 750000
        // KB once filled, so decoding even one of them would go well past it.
        EXPECT_LT(run.PeakRssKb, 100 * 1024);
    }
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormat, HostileHeaders,
    ::testing::Values(
        THostileHeader{
            "bmp 20000 x 20000", "bmp", [] { return BmpHeader(20000, 20000, 24, 0); },
            "Image trop grande : 20000 \xC3\x97 20000 pixels (au plus 268 435 456 pixels)"},
        THostileHeader{"bmp 16000 x 16000 without pixels", "bmp",
                       [] { return BmpHeader(16000, 16000, 24, 0); }, "tronqué"},
        THostileHeader{"rle bmp 32000 x 32000", "bmp",
                       [] { return BmpHeader(32000, 32000, 8, 1) + Bytes("\x00\x01", 2); },
                       kTooLarge.c_str()},
        THostileHeader{"rle bmp 16000 x 16000 that stops", "bmp",
                       [] { return BmpHeader(16000, 16000, 8, 1) + Bytes("\x10\x01", 2); },
                       "données RLE tronquées"},
        THostileHeader{"tga", "tga", [] { return TgaHeader(16000, 16000); }, "tronqué"},
        THostileHeader{"pcx", "pcx", [] { return PcxHeader(16000, 16000); }, "tronqué"},
        THostileHeader{"png 60000 x 60000", "png", [] { return PngHeader(60000, 60000); },
                       kTooLarge.c_str()},
        THostileHeader{"png 16000 x 16000", "png", [] { return PngHeader(16000, 16000); },
                       "fichier trop court pour sa taille"},
        THostileHeader{"gif 32000 x 32000", "gif", [] { return GifHeader(32000, 32000); },
                       kTooLarge.c_str()},
        THostileHeader{"gif 16000 x 16000", "gif", [] { return GifHeader(16000, 16000); },
                       "fichier trop court pour sa taille"},
        THostileHeader{"jpeg 32000 x 32000", "jpg", [] { return JpegHeader(32000, 32000); },
                       kTooLarge.c_str()},
        THostileHeader{"jpeg 16000 x 16000", "jpg", [] { return JpegHeader(16000, 16000); },
                       "fichier trop court pour sa taille"},
        THostileHeader{"tiff 32000 x 32000", "tif", [] { return TiffHeader(32000, 32000); },
                       kTooLarge.c_str()},
        THostileHeader{"psd 32000 x 32000", "psd", [] { return PsdHeader(32000, 32000); },
                       kTooLarge.c_str()},
        THostileHeader{"psd 16000 x 16000", "psd", [] { return PsdHeader(16000, 16000); },
                       "tronqué"},
        THostileHeader{"wmf 32000 x 32000", "wmf", [] { return Wmf(32000, 32000, 1); },
                       kTooLarge.c_str()},
        THostileHeader{"emf 20000 x 20000", "emf", [] { return EmfWithFrame(20000, 20000); },
                       kTooLarge.c_str()}),
    [](const auto& test) {
        std::string name;
        for (char ch : std::string(test.param.Name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// ---- Memory limits ---------------------------------------------------------------------------

// The side of the large pictures; LUMIVEL_MEMORY_TEST_SIDE raises it (12000 asks for
// gigabytes), the default keeps the test short.
int LargeSide() {
    const char* side = std::getenv("LUMIVEL_MEMORY_TEST_SIDE");
    // atoi gives 0 for text that is not a number, so an unset, unreadable, zero or negative value
    // falls back to 1600.
    return side && std::atoi(side) > 0 ? std::atoi(side) : 1600;
}

// A large picture of each kind, made by ImageMagick (WMF by hand).
std::vector<fs::path> LargePictures(const TTempDir& dir) {
    const int side = LargeSide();
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    std::vector<fs::path> pictures;
    struct TKind {
        const char* Name;
        std::vector<std::string> Options;
    };
    const TKind kinds[] = {{"mono.png", {"-monochrome"}},
                           {"palette.gif", {"-colors", "200"}},
                           {"colour.bmp", {}},
                           {"colour.tif", {"-compress", "lzw"}},
                           {"photo.jpg", {"-quality", "85"}}};
    for (const TKind& k : kinds) {
        std::vector<std::string> args = {"-size", size, "plasma:red-blue"};
        args.insert(args.end(), k.Options.begin(), k.Options.end());
        args.push_back((dir / k.Name).string());
        TRun made = RunProgram("convert", args);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed
        // conversion the path is still listed, and the runs on it fail as well.
        EXPECT_EQ(made.ExitCode, 0) << made.Err;
        pictures.push_back(dir / k.Name);
    }
    WriteWholeFile(dir / "drawing.wmf", Wmf(side, side, 400));
    pictures.push_back(dir / "drawing.wmf");
    return pictures;
}

// Under every limit each picture either becomes a PDF or is refused with the memory
// message naming it, within the timeout: no abort, no hang.
TEST(MemoryLimits, EveryRunSucceedsOrSaysMemoryRanOut) {
    if (kSanitized) GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
    TTempDir dir("memory");
    std::vector<fs::path> pictures = LargePictures(dir);
    const std::uint64_t mb = 1024 * 1024;
    const std::uint64_t limits[] = {256 * mb, 384 * mb, 512 * mb, 1024 * mb, 4096 * mb};
    struct TCase {
        fs::path Picture;
        std::uint64_t Limit;
        TProcessResult Run;
        fs::path Pdf;
    };
    // Filled completely before a thread starts. The workers index into this vector, and growing it
    // meanwhile would move the elements under them.
    std::vector<TCase> cases;
    for (const fs::path& p : pictures)
        for (std::uint64_t limit : limits) {
            TCase c;
            c.Picture = p;
            c.Limit = limit;
            // Picture and limit both enter the name, as in photo.jpg-256.pdf, so runs going on at
            // the same time do not share an output.
            c.Pdf = dir / (p.filename().string() + "-" + std::to_string(limit / mb) + ".pdf");
            cases.push_back(std::move(c));
        }
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            // The atomic increment hands each index to one worker, which writes that element's Run
            // and nothing else in the vector, so no lock is needed. A worker stops when it draws
            // an index past the end.
            for (std::size_t i; (i = next++) < cases.size();) {
                TProcessOptions options;
                options.AddressSpaceBytes = cases[i].Limit;
                options.TimeoutSeconds = 120;
                cases[i].Run = RunProgram(
                    kCommand, {cases[i].Picture.string(), cases[i].Pdf.string()}, options);
            }
        });
    // The results may be read just after these joins, which also make the workers' writes visible
    // here.
    for (std::thread& w : workers)
        w.join();
    // Six pictures under five limits make 30 runs, of which at least six must succeed. Without
    // this count a command that refused everything would pass.
    int succeeded = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Picture.filename().string() + " under " + std::to_string(c.Limit / mb) +
                     " MB");
        EXPECT_FALSE(c.Run.TimedOut);
        // A nonzero signal would mean the child was killed, for instance by abort after an
        // uncaught exception.
        EXPECT_EQ(c.Run.Signal, 0);
        if (c.Run.ExitCode == 0) {
            ++succeeded;
            EXPECT_TRUE(fs::exists(c.Pdf));
        } else {
            EXPECT_EQ(c.Run.ExitCode, 1);
            EXPECT_NE(c.Run.Err.find(kMemory), std::string::npos) << c.Run.Err;
            EXPECT_EQ(std::count(c.Run.Err.begin(), c.Run.Err.end(), '\n'), 1) << c.Run.Err;
            EXPECT_FALSE(fs::exists(c.Pdf));
        }
    }
    // The largest limits leave room for every picture.
    EXPECT_GE(succeeded, static_cast<int>(pictures.size()));
}

// ---- The output names the picture itself -----------------------------------------------------

// A small plain PNG picture for the runs about where the PDF goes; false when it cannot be saved.
bool SaveSmallPhoto(const fs::path& photo) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image.save(QString::fromStdString(photo.string()));
}

TEST(SelfOverwrite, APictureIsNeverReplacedByItsOwnPdf) {
    TTempDir dir("self");
    fs::path photo = dir / "photo.png";
    ASSERT_TRUE(SaveSmallPhoto(photo));
    const std::string before = ReadWholeFile(photo);
    fs::create_symlink(photo, dir / "link.pdf");
    fs::create_hard_link(photo, dir / "hard.pdf");
    const std::string samePlace = (dir / "." / "photo.png").string();
    for (const std::string& output :
         {photo.string(), samePlace, (dir / "link.pdf").string(), (dir / "hard.pdf").string()}) {
        SCOPED_TRACE(output);
        TRun run = RunProgram(kCommand, {photo.string(), output});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "lumivel-pdf : impossible d'\xC3\xA9"
                           "crire " +
                               kOpen + output + kClose +
                               " : le PDF remplacerait l'image elle-m\xC3\xAAme " + kOpen +
                               photo.string() + kClose +
                               " ; rien n'a \xC3\xA9t\xC3\xA9 \xC3\xA9"
                               "crit\n");
        EXPECT_EQ(ReadWholeFile(photo), before);
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
    // The check the windows' dialogs call: the same file through any of those names.
    EXPECT_EQ(
        ExportInputOverwrittenBy((dir / "hard.pdf").string(), {"/nonexistent.png", photo.string()}),
        photo.string());
    EXPECT_EQ(ExportInputOverwrittenBy((dir / "new.pdf").string(), {photo.string()}), "");
}

// ---- Outputs of every legal length, and outputs that cannot take a file ---------------------

// A path of exactly length bytes inside the folder: folders of 251 bytes, then a file name.
fs::path PathOfLength(const fs::path& folder, std::size_t length) {
    fs::path deep = folder;
    while (deep.string().size() + 252 + 1 + 20 < length)
        deep /= std::string(251, 'd');
    deep /= std::string(length - deep.string().size() - 1 - 1 - 20, 'e');
    fs::create_directories(deep);
    return deep / (std::string(16, 'f') + ".pdf");
}

TEST(Outputs, LongestLegalNamesAreWrittenWithNothingBeside) {
    TTempDir dir("long-outputs");
    fs::path photo = dir / "photo.png";
    ASSERT_TRUE(SaveSmallPhoto(photo));
    fs::create_directories(dir / "short");
    const fs::path name255 = dir / "short" / (std::string(251, 'n') + ".pdf");
    const fs::path path4095 = PathOfLength(dir / "deep", 4095);
    ASSERT_EQ(path4095.string().size(), 4095u);
    for (const fs::path& output : {name255, path4095}) {
        SCOPED_TRACE(output.filename().string().size());
        for (int run = 0; run < 2; ++run) { // a new file, then one replaced
            TRun made = RunProgram(kCommand, {photo.string(), output.string()});
            EXPECT_EQ(made.ExitCode, 0) << made.Err;
            EXPECT_EQ(made.Err, "");
            EXPECT_TRUE(PassesReaders(output, 1));
            EXPECT_EQ(FolderEntries(output.parent_path()),
                      std::vector<std::string>{output.filename().string()});
        }
    }
    // A folder of a 251-byte name gives a PDF of a 255-byte name inside it.
    const fs::path folder = dir / std::string(251, 'v');
    fs::create_directories(folder);
    fs::copy(photo, folder / "photo.png");
    TRun lot = RunProgram(kCommand, {"--folder", folder.string()});
    EXPECT_EQ(lot.ExitCode, 0) << lot.Err;
    const std::string pdfName = std::string(251, 'v') + ".pdf";
    EXPECT_TRUE(PassesReaders(folder / pdfName, 1));
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"photo.png", pdfName}));
}

// Refused with the output's own reason before the picture is even read (the damaged picture
// would give another message), and nothing is left: a pipe no program reads, which would
// block for ever, a link that loops, which would be replaced by a file, a name one byte
// over the system's limit.
TEST(Outputs, ThoseThatCannotTakeAFileAreRefusedBeforeAnyWork) {
    TTempDir dir("refused-outputs");
    WriteWholeFile(dir / "damaged.png", "not a picture");
    const fs::path pipe = dir / "pipe.pdf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path loop = dir / "loop.pdf";
    fs::create_symlink(loop, loop);
    const fs::path tooLong = dir / (std::string(252, 'n') + ".pdf");
    const std::vector<std::string> before = FolderEntries(dir.Path());
    const struct {
        fs::path Output;
        const char* Reason;
    } cases[] = {
        {pipe, "c'est un tube qu'aucun programme ne lit"},
        {loop, "trop de liens symboliques"},
        {tooLong, "nom trop long"},
    };
    TProcessOptions options;
    options.TimeoutSeconds = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reason);
        TProcessResult run =
            RunProgram(kCommand, {(dir / "damaged.png").string(), c.Output.string()}, options);
        EXPECT_FALSE(run.TimedOut);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "lumivel-pdf : impossible d'écrire " + kOpen + c.Output.string() +
                               kClose + " : Impossible de créer le fichier " + kOpen +
                               c.Output.string() + kClose + " : " + c.Reason + "\n");
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_symlink(loop));
    EXPECT_EQ(FolderEntries(dir.Path()), before);
}

// ---- Killed while exporting -----------------------------------------------------------------

// A folder export stopped by SIGTERM or SIGINT at any moment leaves the folder as it was,
// or with the finished PDF when the signal came after it: never a temporary file.
TEST(KilledExport, LeavesNoTemporaryFile) {
    TTempDir dir("killed");
    fs::path folder = dir / "Photos";
    fs::create_directories(folder);
    for (int i = 0; i < 4; ++i) {
        std::string name = std::to_string(i);
        name += ".jpg";
        TRun made =
            RunProgram("convert", {"-size", "1200x900", "plasma:", (folder / name).string()});
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
    }
    // Taken before the first export: this is the listing each interrupted run must leave behind.
    const std::vector<std::string> pictures = FolderEntries(folder);
    TProcessOptions options;
    options.TimeoutSeconds = 60;
    // How long a whole export takes here, so that the signals fall inside it.
    TProcessResult whole = RunProgram(kCommand, {"--folder", folder.string()}, options);
    ASSERT_EQ(whole.ExitCode, 0) << whole.Err;
    // The timing run wrote its PDF into the folder itself. Removing it lets the first interrupted
    // run start from the pictures alone.
    fs::remove(folder / "Photos.pdf");
    for (int signal : {SIGTERM, SIGINT}) {
        for (double share : {0.2, 0.6, 0.95}) {
            options.SignalToSend = signal;
            // Early, middle and late in the export: if the whole takes 2 s, the signals come after
            // about 400, 1200 and 1900 ms.
            options.SignalAfterMs = static_cast<int>(whole.Seconds * 1000 * share);
            TProcessResult run = RunProgram(kCommand, {"--folder", folder.string()}, options);
            SCOPED_TRACE(std::string(strsignal(signal)) + " after " +
                         std::to_string(options.SignalAfterMs) + " ms");
            std::vector<std::string> left = FolderEntries(folder);
            // The finished PDF is allowed, so it is dropped before comparing. Any other extra
            // file, or a missing picture, makes the lists differ.
            std::erase(left, std::string("Photos.pdf"));
            EXPECT_EQ(left, pictures);
            if (fs::exists(folder / "Photos.pdf")) {
                // A PDF under its final name must be complete, with its four pages; a half-written
                // one would fail here.
                EXPECT_TRUE(PassesReaders(folder / "Photos.pdf", 4));
                fs::remove(folder / "Photos.pdf");
            }
        }
    }
}

// ---- Files that end early -------------------------------------------------------------------

TEST(TruncatedPictures, BecomePagesWithAWarningLine) {
    TTempDir dir("truncated");
    std::unique_ptr<TJPEGImage> jpeg = SolidJpeg(640, 480, Qt::blue);
    const std::vector<std::uint8_t>& data = jpeg->Data();
    const Bytes emf = ReadWholeFile(kCorpus / "emf_fuzzer" / "gen-shapes.emf");
    struct TCase {
        const char* Name;
        Bytes Content;
        std::string Warning;
    };
    const TCase cases[] = {
        {"half.jpg", Bytes(data.begin(), data.begin() + static_cast<long>(data.size() / 2)),
         "fichier tronqu\xC3\xA9 (Premature end of JPEG file)"},
        {"cut.wmf", Wmf(300, 200, 5, false),
         "fichier tronqu\xC3\xA9 (les derniers enregistrements manquent)"},
        {"cut.emf", emf.substr(0, emf.size() * 2 / 3),
         "fichier tronqu\xC3\xA9 (les derniers enregistrements manquent)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::path picture = dir / c.Name, pdf = dir / (std::string(c.Name) + ".pdf");
        WriteWholeFile(picture, c.Content);
        TRun run = RunProgram(kCommand, {picture.string(), pdf.string()});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Err, "lumivel-pdf : avertissement : image incompl\xC3\xA8te " + kOpen +
                               picture.string() + kClose + " : " + c.Warning + "\n");
        EXPECT_TRUE(PassesReaders(pdf, 1));
    }
    // A whole picture says nothing.
    WriteWholeFile(dir / "whole.jpg", Bytes(data.begin(), data.end()));
    TRun whole = RunProgram(kCommand, {(dir / "whole.jpg").string(), (dir / "whole.pdf").string()});
    EXPECT_EQ(whole.ExitCode, 0);
    EXPECT_EQ(whole.Err, "");

    // A folder export lists each such picture in page order, in the options' list too.
    fs::path folder = dir / "Lot";
    fs::create_directories(folder);
    WriteWholeFile(folder / "a.jpg", Bytes(data.begin(), data.end()));
    WriteWholeFile(folder / "b.jpg", cases[0].Content);
    TRun lot = RunProgram(kCommand, {"--folder", folder.string()});
    EXPECT_EQ(lot.ExitCode, 0);
    EXPECT_EQ(lot.Err, "lumivel-pdf : avertissement : image incompl\xC3\xA8te " + kOpen +
                           (folder / "b.jpg").string() + kClose + " : " + cases[0].Warning + "\n");
    TBatchLayout layout;
    TPictureWarnings warnings;
    TExportOptions options;
    options.Warnings = &warnings;
    EXPECT_EQ(ExportFolder(layout, folder.string(), options), 2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].FileName, (folder / "b.jpg").string());
    EXPECT_EQ(warnings[0].Warning, "fichier tronqué (Premature end of JPEG file)");
}

// ---- Messages -------------------------------------------------------------------------------

TEST(Messages, SayWhyAPictureCannotBeOpened) {
    TTempDir dir("open");
    fs::create_directories(dir / "folder.png");
    fs::create_symlink(dir / "loop.png", dir / "loop.png");
    WriteWholeFile(dir / "plain.png", "x");
    struct TCase {
        fs::path Picture;
        const char* Reason;
    };
    const TCase cases[] = {
        {dir / "absent.png", "fichier introuvable"},
        {dir / "folder.png", "c'est un dossier"},
        {dir / "loop.png", "trop de liens symboliques"},
        {dir / "plain.png" / "inside.png",
         "un \xC3\xA9l\xC3\xA9ment du chemin n'est pas un dossier"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Picture.string());
        TRun run = RunProgram(kCommand, {c.Picture.string(), (dir / "out.pdf").string()});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, Refusal(c.Picture) + "Impossible d'ouvrir le fichier " + kOpen +
                               c.Picture.string() + kClose + " : " + c.Reason + "\n");
    }
}

TEST(Messages, ControlCharactersInNamesAreShownEscaped) {
    TTempDir dir("control");
    const std::string name = (dir / "two\nlines\x01.png").string();
    TRun run = RunProgram(kCommand, {name, (dir / "out.pdf").string()});
    EXPECT_EQ(run.ExitCode, 1);
    const std::string shown = (dir / "two\\nlines\\x01.png").string();
    EXPECT_EQ(run.Err, "lumivel-pdf : image illisible " + kOpen + shown + kClose +
                           " : Impossible d'ouvrir le fichier " + kOpen + shown + kClose +
                           " : fichier introuvable\n");
}

// The first damaged picture says why; the others that stop the export are named after it.
TEST(Messages, DamagedPicturesStoppingAFolderAreNamedAndNoPdfIsWritten) {
    TTempDir dir("stopped");
    fs::path folder = dir / "Lot";
    fs::create_directories(folder);
    std::unique_ptr<TJPEGImage> jpeg = SolidJpeg(64, 48, Qt::blue);
    WriteWholeFile(folder / "a.jpg", Bytes(jpeg->Data().begin(), jpeg->Data().end()));
    WriteWholeFile(folder / "b.png", "not a picture");
    const std::string stop = " ; aucun PDF n'a été écrit\n";
    const std::string why = "Image PNG illisible : ce n'est pas un fichier PNG";
    TRun run = RunProgram(kCommand, {"--folder", folder.string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, Refusal(folder / "b.png") + why + stop);
    WriteWholeFile(folder / "c.jpg", "not a picture either");
    WriteWholeFile(folder / "d.jpg", Bytes(jpeg->Data().begin(), jpeg->Data().end()));
    WriteWholeFile(folder / "e.gif", "nor this");
    run = RunProgram(kCommand, {"--folder", folder.string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, Refusal(folder / "b.png") + why + " ; illisibles aussi : " + kOpen +
                           (folder / "c.jpg").string() + kClose + " et " + kOpen +
                           (folder / "e.gif").string() + kClose + stop);
    EXPECT_FALSE(fs::exists(folder / "Lot.pdf"));
}

} // namespace
