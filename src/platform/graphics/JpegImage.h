// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>

#include "core/Stream.h"
#include "graphics/Bitmap.h"
#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

struct TJpegInfo;
class TFileBytes;

// A JPEG picture. It holds its encoded bytes and its pixels, each made from the other when
// first needed:
// - loaded from JPEG data, it keeps those bytes and saves them unchanged; its pixels are
//   decoded on first use;
// - made from a bitmap (or any graphic), it keeps the pixels and encodes them on first
//   use, at the quality and in the greyscale mode set at that moment (baseline, 4:2:0).
// EXIF orientation: pixels always come out upright. Data whose orientation is other than 1
// is not kept as it is, since whoever takes the bytes (PDF pages, for one) ignores EXIF and
// would show the picture on its side: such a picture saves its upright pixels, encoded on
// demand like a picture made from a bitmap.
// Copies share bytes and pixels until one of them changes.
class TJPEGImage : public TGraphic {
public:
    TJPEGImage() = default;

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    // Decodes first when needed; undecodable data throw EInvalidGraphic from here.
    void StretchDraw(QPainter& painter, const QRect& rect) const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    QString FormatName() const override { return QStringLiteral("JPEG"); }

    // 1..100 on libjpeg's scale; lower values are taken as 1, higher as 100. Default 90.
    int CompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int quality);
    // Encodes one grey channel and shows the pixels in grey. Default off.
    bool Grayscale() const { return FGrayscale; }
    void SetGrayscale(bool value);

    // A JPEG picture is copied; any other graphic gives its pixels (drawn onto a white
    // bitmap unless it is a bitmap) and no bytes.
    void Assign(const TGraphic& source);
    // Takes JPEG data; reads its headers at once and throws EInvalidGraphic when they
    // cannot be read or declare a picture beyond the limits. The pixels are decoded later.
    void LoadFromData(const std::uint8_t* data, std::size_t size, const TDecodeLimits& limits = {});
    // The same, taking over the bytes without a copy.
    void LoadFromBytes(std::vector<std::uint8_t> bytes, const TDecodeLimits& limits = {});
    // Keeps the loaded data as they are, turned ones included: Data() then gives the bytes
    // loaded, stored as DataOrientation() says, and whoever places them turns them upright.
    // quarterTurns more quarters clockwise (negative: anticlockwise) come on top of the
    // EXIF orientation, for the size and pixels as shown too. Until the data change, which
    // ends it (a new load, Compress, Assign of other pixels, Clear).
    void KeepDataAsIs(int quarterTurns = 0);
    // Takes a JPEG file whose bytes are kept as they are (then as KeepDataAsIs(quarterTurns)),
    // from its headers alone: head is the start of the file, up to its first scan at least.
    // The bytes stay in the file, read when Data() or the pixels are first asked for;
    // DataFile() names it, and DataHead() gives the head, until then. Throws
    // EInvalidGraphic as LoadFromData does.
    void LoadKeptFile(std::shared_ptr<const TFileBytes> file, std::vector<std::uint8_t> head,
                      int quarterTurns = 0);
    // The file that holds the bytes Data() would give, while they are still only there.
    const std::shared_ptr<const TFileBytes>& DataFile() const { return FFile; }
    // The start of that file, with its headers (empty without DataFile()).
    const std::vector<std::uint8_t>& DataHead() const;
    bool KeepsDataAsIs() const { return FKeptAsIs; }
    // How the bytes Data() gives are to be turned to show the picture as Width() x Height()
    // (an EXIF orientation value): 1 unless the data are kept as they are.
    int DataOrientation() const { return FKeptAsIs ? FOrientation : 1; }
    // Takes the rest of the stream as JPEG data.
    void LoadFromStream(TStream& stream);
    // Writes the encoded bytes, encoding first when the picture has none.
    void SaveToStream(TStream& stream) const;
    // The encoded bytes, encoding first when the picture has none (empty for an empty picture).
    const std::vector<std::uint8_t>& Data() const;
    // Encodes the pixels now at the current settings, replacing the bytes held.
    void Compress();
    // Decodes now, so that later drawing cannot fail. Throws EInvalidGraphic.
    void DIBNeeded() const;
    // Why the last decoding had to fill in missing data (in French), or empty.
    const std::string& DecodeWarning() const { return FDecodeWarning; }
    // The pixels as shown, decoded when needed: 24-bit, or 8-bit grey.
    TBitmap Bitmap() const;
    void Clear();

private:
    using TBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
    const QImage& Shown() const;
    void TakeBytes(const TJpegInfo& info, TBytes bytes);
    // Reads the bytes that are still only in FFile.
    void ReadFile() const;

    mutable TBytes FSource; // data the pixels are decoded from, with FOrientation
    // The bytes of FSource (and of FData, kept as they are), while they are only in their
    // file, and the start of it.
    mutable std::shared_ptr<const TFileBytes> FFile;
    mutable TBytes FHead;
    int FOrientation = 1;
    bool FKeptAsIs = false;        // FData are FSource whatever FOrientation
    mutable TBytes FData;          // the bytes saved
    mutable bool FOwnData = false; // FData was encoded here from the pixels
    mutable QImage FPixels;        // upright pixels, decoded or given
    mutable QImage FGreyView;      // the given colour pixels in grey, in greyscale mode
    mutable std::string FDecodeWarning;
    int FWidth = 0;
    int FHeight = 0;
    int FQuality = 90;
    bool FGrayscale = false;
};

// The library's warning about data missing from a file (DecodeJpeg's), as DecodeWarning
// gives it; empty for none.
std::string JpegDecodeWarningText(const std::string& libraryWarning);
