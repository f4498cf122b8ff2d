// SPDX-License-Identifier: GPL-2.0-or-later
#include "MetafileTestSupport.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include "graphics/Graphic.h"
#include "graphics/Metafile.h"

namespace {

// Metafile text needs Qt's fonts, which need a QGuiApplication for the whole run.
class TGuiEnvironment : public ::testing::Environment {
public:
    // Runs before the first test. QGuiApplication keeps references to argc and argv for its whole
    // life, so both are static rather than locals that would die when SetUp returns.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "graphics_metafile_tests";
        static char* argv[] = {name, nullptr};
        // FApp stays null when an application already exists, so TearDown deletes only one created
        // here.
        if (!QCoreApplication::instance()) FApp = new QGuiApplication(argc, argv);
    }
    void TearDown() override {
        delete FApp;
        FApp = nullptr;
    }

private:
    QGuiApplication* FApp = nullptr;
};

// Registration happens during static initialisation, before the tests run. GoogleTest owns the
// environment from then on and deletes it, so nothing here may.
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

} // namespace

// fontconfig keeps a few blocks it never frees; the sanitizer run is about ours.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its name at run time: C linkage keeps the name
    // unmangled, and the attribute keeps the function although nothing here calls it.
    return "leak:libfontconfig.so\n";
}

// The byte buffer dies on return, so the metafile must not keep pointers into it.
std::unique_ptr<TMetafile> Emf(const TEmfWriter& w) {
    std::vector<std::uint8_t> bytes = w.Bytes();
    return TMetafile::ReadEnhanced(bytes.data(), bytes.size());
}

std::unique_ptr<TMetafile> Wmf(const TWmfWriter& w) {
    std::vector<std::uint8_t> bytes = w.Bytes();
    return TMetafile::ReadWindows(bytes.data(), bytes.size());
}

// Selects a solid brush and the null pen, so later shapes are filled without an outline until
// something else is selected. The slot has to be below the 16 handles the header declares; a
// second brush in the same metafile takes another slot, as the tests do with 2.
TEmfWriter& Paint(TEmfWriter& w, std::int32_t colour, std::int32_t slot) {
    return w.Record(kCreateBrush, {slot, 0, colour, 0})
        .Record(kSelectObject, {slot})
        .Record(kSelectObject, {kNullPen});
}

// Points are a flat x, y list, so the count is half its length: {10, 10, 90, 10, 10, 90} gives 3
// points, each stored as two 16-bit values after the 32-bit bounds and count.
std::vector<std::uint8_t> Polygon16(std::initializer_list<int> bounds,
                                    std::initializer_list<int> points) {
    std::vector<std::uint8_t> r;
    for (int v : bounds)
        Put32(r, v);
    Put32(r, static_cast<std::int64_t>(points.size() / 2));
    for (int v : points)
        Put16(r, v);
    return r;
}

void Put16(std::vector<std::uint8_t>& out, std::int32_t v) {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

// Little-endian, low 32 bits only. The 64-bit parameter takes both negative values and unsigned
// ones such as 0x9AC6CDD7 without a narrowing error; -1 becomes four 0xFF bytes.
void Put32(std::vector<std::uint8_t>& out, std::int64_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t((v >> (8 * i)) & 0xFF));
}

// Pads by the size of the whole buffer, not of the text, so the text has to start at a multiple of
// 4. One character after 28 bytes makes 30, padded to 32.
void PutText(std::vector<std::uint8_t>& out, const std::u16string& text) {
    for (char16_t c : text)
        Put16(out, c);
    while (out.size() % 4)
        out.push_back(0);
}

// Bounds are inclusive pixels, the frame is in 0.01 mm, and 960 pixels over 254 mm make 96 dpi.
// Adding 48 rounds the division by 96: a width of 100 gives 254048 / 96 = 2646, which reads back
// as 100 pixels.
TEmfWriter::TEmfWriter(int width, int height)
    : FBounds{0, 0, width - 1, height - 1},
      FFrame{0, 0, (width * 2540 + 48) / 96, (height * 2540 + 48) / 96}, FDevice{960, 960, 254,
                                                                                 254} {}

TEmfWriter& TEmfWriter::Frame(int left, int top, int right, int bottom) {
    FFrame[0] = left;
    FFrame[1] = top;
    FFrame[2] = right;
    FFrame[3] = bottom;
    return *this;
}

// Pixels first, then millimetres; together they turn the frame into pixels. A frame 1446 wide on
// 1024 pixels over 270 mm is 54.8, hence 55.
TEmfWriter& TEmfWriter::Device(int cx, int cy, int mmx, int mmy) {
    FDevice[0] = cx;
    FDevice[1] = cy;
    FDevice[2] = mmx;
    FDevice[3] = mmy;
    return *this;
}

// The size field counts the 8 bytes of type and size plus the padded payload, so a 5-byte payload
// gives 16. Without the padding the next record would start off a 4-byte boundary.
TEmfWriter& TEmfWriter::Raw(std::uint32_t type, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> body = payload;
    while (body.size() % 4)
        body.push_back(0);
    Put32(FRecords, type);
    Put32(FRecords, std::int64_t(8 + body.size()));
    Append(FRecords, body);
    ++FCount;
    return *this;
}

TEmfWriter& TEmfWriter::Record(std::uint32_t type, std::initializer_list<std::int32_t> params) {
    std::vector<std::uint8_t> payload;
    for (std::int32_t p : params)
        Put32(payload, p);
    return Raw(type, payload);
}

// Wraps the collected records in a 108-byte header and a 20-byte end record. It leaves the writer
// unchanged, so more records can follow and Bytes be called again.
std::vector<std::uint8_t> TEmfWriter::Bytes() const {
    std::vector<std::uint8_t> eof;
    Put32(eof, 14);
    Put32(eof, 20);
    Put32(eof, 0);
    Put32(eof, 16);
    Put32(eof, 20);
    std::vector<std::uint8_t> out;
    Put32(out, 1);
    Put32(out, 108);
    for (std::int32_t v : FBounds)
        Put32(out, v);
    for (std::int32_t v : FFrame)
        Put32(out, v);
    Put32(out, 0x464D4520);
    Put32(out, 0x10000);
    Put32(out, std::int64_t(108 + FRecords.size() + eof.size()));
    // The header and the end record count too, but Raw never saw them.
    Put32(out, FCount + 2);
    Put16(out, 16); // handles
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (std::int32_t v : FDevice)
        Put32(out, v);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // The device size again, in micrometres.
    Put32(out, FDevice[2] * 1000);
    Put32(out, FDevice[3] * 1000);
    Append(out, FRecords);
    Append(out, eof);
    return out;
}

TWmfWriter::TWmfWriter(int left, int top, int right, int bottom, int inch)
    : FBox{left, top, right, bottom}, FInch(inch) {}

// Sizes here are in 16-bit words and include the 6 bytes of size and function: four parameters
// give (6 + 8) / 2 = 7.
TWmfWriter& TWmfWriter::Raw(std::uint16_t function, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> body = payload;
    if (body.size() % 2) body.push_back(0);
    Put32(FRecords, std::int64_t((6 + body.size()) / 2));
    Put16(FRecords, function);
    Append(FRecords, body);
    return *this;
}

// Parameters are written in the order given, and WMF stores them last argument first, so a
// rectangle is passed as bottom, right, top, left.
TWmfWriter& TWmfWriter::Record(std::uint16_t function, std::initializer_list<std::int16_t> params) {
    std::vector<std::uint8_t> payload;
    for (std::int16_t p : params)
        Put16(payload, p);
    return Raw(function, payload);
}

std::vector<std::uint8_t> TWmfWriter::Bytes() const {
    std::vector<std::uint8_t> body = FRecords;
    Put32(body, 3); // end of file
    Put16(body, 0);
    std::vector<std::uint8_t> out;
    // An inch of 0 leaves out the placeable header, and the box is then ignored.
    if (FInch > 0) {
        std::vector<std::uint8_t> place;
        Put32(place, 0x9AC6CDD7);
        Put16(place, 0);
        for (int v : FBox)
            Put16(place, v);
        Put16(place, FInch);
        Put32(place, 0);
        // The checksum is the XOR of the ten 16-bit words before it.
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < place.size(); i += 2)
            sum ^= std::uint16_t(place[i] | (place[i + 1] << 8));
        Put16(place, sum);
        Append(out, place);
    }
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x300);
    // Counts words from this header on; the placeable header is not included.
    Put32(out, std::int64_t((18 + body.size()) / 2));
    Put16(out, 16);
    Put32(out, 64);
    Put16(out, 0);
    Append(out, body);
    return out;
}

// Takes pixels top row first and stores them bottom row first, as a positive height demands, in
// blue, green, red order. The return value is the 40-byte header; the pixels replace whatever bits
// held.
std::vector<std::uint8_t> Dib24(int w, int h, const std::vector<QColor>& pixels,
                                std::vector<std::uint8_t>* bits) {
    std::vector<std::uint8_t> info;
    Put32(info, 40);
    Put32(info, w);
    Put32(info, h);
    Put16(info, 1);
    Put16(info, 24);
    for (int i = 0; i < 6; ++i)
        Put32(info, 0);
    bits->clear();
    // Rows are padded to 4 bytes: 2 pixels take 6 bytes, so the stride is 8.
    int stride = (w * 3 + 3) / 4 * 4;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            QColor c = pixels[std::size_t(y * w + x)];
            bits->push_back(std::uint8_t(c.blue()));
            bits->push_back(std::uint8_t(c.green()));
            bits->push_back(std::uint8_t(c.red()));
        }
        for (int p = w * 3; p < stride; ++p)
            bits->push_back(0);
    }
    return info;
}

QImage Render(const TGraphic& graphic, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage is uninitialised; white lets the tests recognise pixels that nothing painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    graphic.StretchDraw(painter, QRect(0, 0, width, height));
    return image;
}

// The largest difference in a single channel, not a sum: (200, 0, 0) and (255, 30, 0) are 55
// apart. Alpha is ignored.
int ColourDistance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

bool Near(QColor a, QColor b, int tolerance) {
    return ColourDistance(a, b) <= tolerance;
}

// Copies the representation, not the value: 0.5f becomes 0x3F000000, which a record stores as a
// plain 32-bit field.
std::int32_t FloatBits(float f) {
    std::int32_t i;
    std::memcpy(&i, &f, 4);
    return i;
}

// Pixels of a colour inside a rectangle of the picture.
int Count(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    // QRect's bottom and right are inclusive: QRect(100, 50, 100, 40) covers x 100 to 199 and y 50
    // to 89. The area has to lie inside the image. The tolerance of 100 admits antialiased edge
    // pixels that are mostly the colour.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Near(image.pixelColor(x, y), colour, 100)) ++n;
    return n;
}

std::vector<std::uint8_t> TextRecord(int x, int y, const std::u16string& text) {
    std::vector<std::uint8_t> r;
    for (int v : {0, 0, 199, 99, 1})
        Put32(r, v); // bounds, graphics mode
    Put32(r, FloatBits(1));
    Put32(r, FloatBits(1));
    // Offsets count from the record's start, including the 8 bytes Raw adds: 52 bytes precede the
    // string here, hence 60. Option 0x100 says the clipping rectangle is absent; with one, the
    // string would start 16 bytes later.
    for (int v : {x, y, int(text.size()), 60, 0x100})
        Put32(r, v); // no rectangle: the string at 60
    Put32(r, 0);     // no spacing
    PutText(r, text);
    return r;
}

std::vector<std::uint8_t> AnsiTextRecord(int x, int y, const std::string& bytes) {
    // Spaces stand in for the text so that the character count comes out right; the resize then
    // cuts them off at the string's offset and the single bytes take their place.
    std::vector<std::uint8_t> r = TextRecord(x, y, std::u16string(bytes.size(), u' '));
    r.resize(60 - 8);
    r.insert(r.end(), bytes.begin(), bytes.end());
    while (r.size() % 4)
        r.push_back(0);
    return r;
}

// The leading 1 is the object slot, which callers then select. The negative height asks for a
// character height of 24 rather than a cell height; 700 is bold.
std::vector<std::uint8_t> FontRecord(const std::u16string& face, int charSet, int pitchAndFamily) {
    std::vector<std::uint8_t> font;
    Put32(font, 1);
    for (int v : {-24, 0, 0, 0, 700})
        Put32(font, v);
    // Shifting by 24 puts the value in the last of four little-endian bytes: character set 2 is
    // stored as 0, 0, 0, 2.
    Put32(font, charSet << 24);        // italic, underline, strike-out, character set
    Put32(font, pitchAndFamily << 24); // precisions, quality, pitch and family
    PutText(font, face);
    // Zero-fills the rest of the fixed-size record, which also terminates the face name; the 8
    // bytes left out are the type and size from Raw.
    font.resize(332 - 8, 0);
    return font;
}
