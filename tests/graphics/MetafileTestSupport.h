// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

class TGraphic;
class TMetafile;

// Enhanced metafile record types.
enum : std::uint32_t {
    kSetWindowExt = 9,
    kSetWindowOrg = 10,
    kSetViewportExt = 11,
    kSetMapMode = 17,
    kSetBkMode = 18,
    kSetTextAlign = 22,
    kSetTextColor = 24,
    kSetBkColor = 25,
    kMoveTo = 27,
    kExcludeClipRect = 29,
    kIntersectClipRect = 30,
    kSaveDC = 33,
    kRestoreDC = 34,
    kSetWorldTransform = 35,
    kSelectObject = 37,
    kCreatePen = 38,
    kCreateBrush = 39,
    kEllipse = 42,
    kRectangle = 43,
    kLineTo = 54,
    kBeginPath = 59,
    kEndPath = 60,
    kFillPath = 62,
    kSelectClipPath = 67,
    kComment = 70,
    kStretchDIBits = 81,
    kCreateFont = 82,
    kExtTextOutA = 83,
    kExtTextOutW = 84,
    kPolygon16 = 86,
    kCreateMonoBrush = 93,
    kCreateDibPatternBrush = 94,
    kPolyTextOutA = 96,
    kPolyTextOutW = 97,
    kSmallTextOut = 108,
    kSetTextJustification = 120
};
// The stock null pen.
constexpr std::int32_t kNullPen = std::int32_t(0x80000008u);
// A colour as the records hold it: red in the low byte.
constexpr std::int32_t Rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}
inline const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kRed(255, 0, 0), kGreen(0, 255, 0),
    kBlue(0, 0, 255);

// Small metafiles written record by record, so that a test shows the bytes it plays.
class TEmfWriter {
public:
    // A header for a picture of width x height reference pixels on a 96 dpi device.
    TEmfWriter(int width, int height);
    // One record: its type and its 32-bit parameters (the size is added).
    TEmfWriter& Record(std::uint32_t type, std::initializer_list<std::int32_t> params);
    TEmfWriter& Raw(std::uint32_t type, const std::vector<std::uint8_t>& payload);
    // Frame of the header in 0.01 mm, and the reference device (pixels, millimetres).
    TEmfWriter& Frame(int left, int top, int right, int bottom);
    TEmfWriter& Device(int cx, int cy, int mmx, int mmy);
    std::vector<std::uint8_t> Bytes() const; // with the end-of-file record

private:
    std::vector<std::uint8_t> FRecords;
    std::int32_t FBounds[4], FFrame[4], FDevice[4];
    int FCount = 0;
};

class TWmfWriter {
public:
    // With a placeable header (box in logical units, units per inch), or without (inch 0).
    TWmfWriter(int left, int top, int right, int bottom, int inch);
    // One record: its function and its 16-bit parameters, in file order.
    TWmfWriter& Record(std::uint16_t function, std::initializer_list<std::int16_t> params);
    TWmfWriter& Raw(std::uint16_t function, const std::vector<std::uint8_t>& payload);
    std::vector<std::uint8_t> Bytes() const;

private:
    std::vector<std::uint8_t> FRecords;
    int FBox[4];
    int FInch;
};

// The metafiles the writers' bytes make.
std::unique_ptr<TMetafile> Emf(const TEmfWriter& w);
std::unique_ptr<TMetafile> Wmf(const TWmfWriter& w);
// A solid brush in the slot, selected, and the null pen: shapes show their fill alone.
TEmfWriter& Paint(TEmfWriter& w, std::int32_t colour, std::int32_t slot = 1);
// A 16-bit polygon record's payload: its bounds (left, top, right, bottom) and its points
// (x, y, x, y, ...).
std::vector<std::uint8_t> Polygon16(std::initializer_list<int> bounds,
                                    std::initializer_list<int> points);

// Little-endian bytes for record payloads.
void Put16(std::vector<std::uint8_t>& out, std::int32_t v);
void Put32(std::vector<std::uint8_t>& out, std::int64_t v);
void PutText(std::vector<std::uint8_t>& out,
             const std::u16string& text); // UTF-16, padded to 32 bits

// A BITMAPINFOHEADER and 24-bit rows (bottom row first) of a bitmap w x h.
std::vector<std::uint8_t> Dib24(int w, int h, const std::vector<QColor>& topDownPixels,
                                std::vector<std::uint8_t>* bits);

// Draws the graphic stretched into a white picture of the given size.
QImage Render(const TGraphic& graphic, int width, int height);
// How far two colours are apart (largest channel difference).
int ColourDistance(QColor a, QColor b);
bool Near(QColor a, QColor b, int tolerance = 40);

// Pixels near a colour inside a rectangle of the picture.
int Count(const QImage& image, const QRect& area, QColor colour);
std::int32_t FloatBits(float f);
// Enhanced metafile records: text drawn at (x, y) (no rectangle, no spacing), in UTF-16 or
// 8-bit; a font in slot 1, 24 units high and bold.
std::vector<std::uint8_t> TextRecord(int x, int y, const std::u16string& text);
std::vector<std::uint8_t> AnsiTextRecord(int x, int y, const std::string& bytes);
std::vector<std::uint8_t> FontRecord(const std::u16string& face, int charSet = 0,
                                     int pitchAndFamily = 0);
