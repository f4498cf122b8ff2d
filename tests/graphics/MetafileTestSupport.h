// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

class TGraphic;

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
