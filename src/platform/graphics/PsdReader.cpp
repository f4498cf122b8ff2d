// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/PsdReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "graphics/Bitmap.h"
#include "graphics/ByteReader.h"
#include "graphics/ImageConversion.h"

namespace {

constexpr const char* kName = "Photoshop";

enum PsdMode {
    kBitmap = 0,
    kGrey = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
    kDuotone = 8,
    kLab = 9
};

struct TPsdHeader {
    int Version = 1; // 2 for the large-document form
    int Channels = 0;
    int Width = 0;
    int Height = 0;
    int Depth = 0;
    int Mode = 0;
};

// PackBits: a count n of 0..127 copies n + 1 bytes, -1..-127 repeats the next byte 1 - n
// times, -128 is nothing. A row must decode to exactly its length.
void UnpackBitsRow(const std::uint8_t* src, std::size_t srcSize, std::uint8_t* dst,
                   std::size_t dstSize) {
    std::size_t in = 0, out = 0;
    while (out < dstSize) {
        if (in >= srcSize) FailPicture(kName, "ligne PackBits tronquée");
        // NOLINTNEXTLINE(bugprone-signed-char-misuse): a run count is a signed byte
        int n = static_cast<std::int8_t>(src[in++]);
        if (n >= 0) {
            std::size_t count = static_cast<std::size_t>(n) + 1;
            if (count > srcSize - in || count > dstSize - out)
                FailPicture(kName, "ligne PackBits invalide");
            std::memcpy(dst + out, src + in, count);
            in += count;
            out += count;
        } else if (n != -128) {
            std::size_t count = static_cast<std::size_t>(1 - n);
            if (in >= srcSize || count > dstSize - out)
                FailPicture(kName, "ligne PackBits invalide");
            std::memset(dst + out, src[in++], count);
            out += count;
        }
    }
}

// The rows of the channels the colour mode needs, raw or unpacked, one row at a time.
class TPlaneRows {
public:
    TPlaneRows(TByteReader& in, const TPsdHeader& h, int usedChannels, std::size_t rowBytes)
        : FRowBytes(rowBytes), FHeight(h.Height), FUsed(usedChannels) {
        int compression = in.Next16BE();
        if (compression == 0) {
            std::uint64_t plane = std::uint64_t(rowBytes) * FHeight;
            FData = in.Take(plane * FUsed);
            return;
        }
        if (compression != 1)
            FailPicture(kName, "compression inconnue"); // zip is only used inside layers
        FPacked = true;
        // One byte count per row of every channel, then the rows in the same order.
        std::uint64_t rows = std::uint64_t(h.Channels) * FHeight;
        int countSize = h.Version == 2 ? 4 : 2;
        TByteReader counts(in.Take(rows * countSize), static_cast<std::size_t>(rows * countSize),
                           kName);
        std::uint64_t usedRows = std::uint64_t(FUsed) * FHeight;
        FOffsets.resize(static_cast<std::size_t>(usedRows) + 1);
        // The shortest PackBits form of a row: one two-byte run per 128 bytes. A count below
        // that cannot fill its row, so the picture is refused before its pixels are allocated.
        std::uint64_t minimum = (rowBytes + 127) / 128 * 2;
        std::uint64_t offset = 0;
        for (std::uint64_t r = 0; r < usedRows; ++r) {
            std::uint64_t count = countSize == 4 ? counts.Next32BE() : counts.Next16BE();
            if (count < minimum) FailPicture(kName, "fichier trop court pour sa taille");
            FOffsets[r] = offset;
            offset += count;
        }
        FOffsets[usedRows] = offset;
        FData = in.Take(offset);
        FRow.resize(rowBytes);
    }

    // Row y of channel c; valid until the next call.
    const std::uint8_t* Row(int c, int y) {
        std::size_t r = static_cast<std::size_t>(c) * FHeight + y;
        if (!FPacked) return FData + r * FRowBytes;
        UnpackBitsRow(FData + FOffsets[r], FOffsets[r + 1] - FOffsets[r], FRow.data(), FRowBytes);
        return FRow.data();
    }

    // Copies of rows y of the first n channels, which stay valid together.
    void Rows(int y, int n, std::vector<std::vector<std::uint8_t>>& out) {
        out.resize(n);
        for (int c = 0; c < n; ++c) {
            const std::uint8_t* p = Row(c, y);
            out[c].assign(p, p + FRowBytes);
        }
    }

private:
    const std::uint8_t* FData = nullptr;
    std::size_t FRowBytes;
    int FHeight;
    int FUsed;
    bool FPacked = false;
    std::vector<std::uint64_t> FOffsets;
    std::vector<std::uint8_t> FRow;
};

// One sample of a row as a value from 0 to 1 (8 and 16 bits are unsigned integers, 32 bits
// are IEEE floats, all big-endian).
double SampleUnit(const std::uint8_t* row, int x, int depth) {
    switch (depth) {
    case 8:
        return row[x] / 255.0;
    case 16:
        return (row[2 * x] << 8 | row[2 * x + 1]) / 65535.0;
    default: {
        const std::uint8_t* p = row + 4 * x;
        std::uint32_t bits =
            std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!(f > 0)) return 0; // also NaN
        return f < 1 ? f : 1;
    }
    }
}

// A sample brought to 8 bits, rounding.
std::uint8_t Sample8(const std::uint8_t* row, int x, int depth) {
    if (depth == 8) return row[x];
    if (depth == 16)
        return static_cast<std::uint8_t>(((row[2 * x] << 8 | row[2 * x + 1]) * 255 + 32767) /
                                         65535);
    return static_cast<std::uint8_t>(std::lround(SampleUnit(row, x, depth) * 255));
}

std::uint8_t ToByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(std::lround(v * 255));
}

// CIE L*a*b* (D50, as Photoshop keeps it) to sRGB, with Bradford adaptation to D65.
void LabToRgb(double L, double a, double b, std::uint8_t* rgb) {
    double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    auto inv = [](double t) {
        return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29);
    };
    double X = 0.96422 * inv(fx), Y = inv(fy), Z = 0.82521 * inv(fz);
    double lin[3] = {3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z,
                     -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z,
                     0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z};
    for (int i = 0; i < 3; ++i) {
        double v = lin[i] <= 0 ? 0 : lin[i];
        v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        rgb[i] = ToByte(v);
    }
}

QList<QRgb> GreyTable() {
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    return table;
}

TPsdHeader ReadHeader(TByteReader& in, const TDecodeLimits& limits) {
    if (!in.StartsWith("8BPS", 4)) FailPicture(kName, "ce n'est pas un fichier Photoshop");
    in.Skip(4);
    TPsdHeader h;
    h.Version = in.Next16BE();
    if (h.Version != 1 && h.Version != 2) FailPicture(kName, "version inconnue");
    in.Skip(6);
    h.Channels = in.Next16BE();
    std::uint32_t height = in.Next32BE(), width = in.Next32BE();
    h.Depth = in.Next16BE();
    h.Mode = in.Next16BE();
    // Any number of extra channels (alpha channels, inks) may follow the colour ones.
    if (h.Channels < 1) FailPicture(kName, "nombre de canaux invalide");
    CheckPictureSize(width, height, limits, kName);
    h.Width = static_cast<int>(width);
    h.Height = static_cast<int>(height);
    bool depthOk = h.Mode == kBitmap    ? h.Depth == 1
                   : h.Mode == kIndexed ? h.Depth == 8
                                        : h.Depth == 8 || h.Depth == 16 || h.Depth == 32;
    if (!depthOk) FailPicture(kName, "profondeur non prise en charge");
    return h;
}

// The channels shown. Multichannel pictures keep inks with no fixed meaning: the first
// three are shown as red, green and blue (what a colour picture turned multichannel keeps in
// them), a picture of fewer as the grey of its first; the rest are left out.
int ChannelsNeeded(int mode, int channels) {
    switch (mode) {
    case kMultichannel:
        return channels >= 3 ? 3 : 1;
    case kBitmap:
    case kGrey:
    case kDuotone:
    case kIndexed:
        return 1;
    case kRgb:
    case kLab:
        return 3;
    case kCmyk:
        return 4;
    default:
        FailPicture(kName, "mode de couleur non pris en charge");
    }
}

// Reads the layer and mask section, passing over it, and tells whether its layer count is
// negative: the sign that the first channel after the colour ones is the transparency of
// the merged image.
bool MergedTransparency(TByteReader& in, int version) {
    std::uint64_t length = version == 2 ? in.Next64BE() : in.Next32BE();
    TByteReader section(in.Take(length), static_cast<std::size_t>(length), kName);
    std::size_t lengthSize = version == 2 ? 8 : 4;
    if (section.Remaining() < lengthSize + 2) return false;
    std::uint64_t layerInfo = version == 2 ? section.Next64BE() : section.Next32BE();
    if (layerInfo < 2) return false;
    return static_cast<std::int16_t>(section.Next16BE()) < 0;
}

// Photoshop lays the merged colours over white where they are see-through; this takes the
// white back out, so that the picture drawn over white looks as stored and over anything
// else as it should.
QImage WithTransparency(const QImage& colours, TPlaneRows& planes, int alphaChannel,
                        const TPsdHeader& h) {
    QImage image = ConvertedImage(colours, QImage::Format_ARGB32);
    bool translucent = false;
    for (int y = 0; y < h.Height; ++y) {
        const std::uint8_t* alpha = planes.Row(alphaChannel, y);
        auto* p = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < h.Width; ++x) {
            int a = Sample8(alpha, x, h.Depth);
            if (a == 255) continue;
            translucent = true;
            if (a == 0) {
                p[x] = qRgba(255, 255, 255, 0);
                continue;
            }
            auto unmatte = [a](int c) {
                return std::clamp(((c - 255 + a) * 255 + a / 2) / a, 0, 255);
            };
            p[x] = qRgba(unmatte(qRed(p[x])), unmatte(qGreen(p[x])), unmatte(qBlue(p[x])), a);
        }
    }
    return translucent ? image : colours;
}

} // namespace

std::unique_ptr<TGraphic> ReadPsdPicture(const std::uint8_t* data, std::size_t size,
                                         const TDecodeLimits& limits) {
    TByteReader in(data, size, kName);
    TPsdHeader h = ReadHeader(in, limits);
    int used = ChannelsNeeded(h.Mode, h.Channels);
    if (h.Channels < used) FailPicture(kName, "trop peu de canaux");

    std::uint32_t colourDataLength = in.Next32BE();
    const std::uint8_t* colourData = in.Take(colourDataLength);
    if (h.Mode == kIndexed && colourDataLength < 768)
        FailPicture(kName, "table des couleurs absente");
    in.Skip(in.Next32BE()); // image resources
    bool transparency = MergedTransparency(in, h.Version) && h.Channels > used &&
                        h.Mode != kBitmap && h.Mode != kMultichannel;

    std::size_t rowBytes = h.Depth == 1 ? (static_cast<std::size_t>(h.Width) + 7) / 8
                                        : static_cast<std::size_t>(h.Width) * (h.Depth / 8);
    TPlaneRows planes(in, h, used + (transparency ? 1 : 0), rowBytes);

    QImage image;
    std::vector<std::vector<std::uint8_t>> rows;
    const int shown = h.Mode != kMultichannel ? h.Mode : used == 3 ? kRgb : kGrey;
    switch (shown) {
    case kBitmap:
        // 1 is black ink, 0 the white paper.
        image = NewImage(h.Width, h.Height, QImage::Format_Mono, limits, kName);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        for (int y = 0; y < h.Height; ++y)
            std::memcpy(image.scanLine(y), planes.Row(0, y), rowBytes);
        break;
    case kGrey:
    case kDuotone:
    case kIndexed: {
        image = NewImage(h.Width, h.Height, QImage::Format_Indexed8, limits, kName);
        if (h.Mode == kIndexed) {
            QList<QRgb> table(256);
            for (int i = 0; i < 256; ++i)
                table[i] = qRgb(colourData[i], colourData[256 + i], colourData[512 + i]);
            image.setColorTable(table);
        } else {
            image.setColorTable(GreyTable());
        }
        for (int y = 0; y < h.Height; ++y) {
            const std::uint8_t* src = planes.Row(0, y);
            std::uint8_t* dst = image.scanLine(y);
            for (int x = 0; x < h.Width; ++x)
                dst[x] = Sample8(src, x, h.Depth);
        }
        break;
    }
    default: {
        image = NewImage(h.Width, h.Height, QImage::Format_BGR888, limits, kName);
        for (int y = 0; y < h.Height; ++y) {
            planes.Rows(y, used, rows);
            std::uint8_t* dst = image.scanLine(y);
            for (int x = 0; x < h.Width; ++x, dst += 3) {
                std::uint8_t rgb[3];
                if (shown == kRgb) {
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = Sample8(rows[c].data(), x, h.Depth);
                } else if (shown == kCmyk) {
                    // Stored as the paper left uncovered: 0 is full ink.
                    double k = SampleUnit(rows[3].data(), x, h.Depth);
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = ToByte(SampleUnit(rows[c].data(), x, h.Depth) * k);
                } else {
                    double L = SampleUnit(rows[0].data(), x, h.Depth) * 100;
                    double a = SampleUnit(rows[1].data(), x, h.Depth) * 255 - 128;
                    double b = SampleUnit(rows[2].data(), x, h.Depth) * 255 - 128;
                    if (h.Depth == 16) {
                        a = (SampleUnit(rows[1].data(), x, 16) * 65535 - 32768) / 256;
                        b = (SampleUnit(rows[2].data(), x, 16) * 65535 - 32768) / 256;
                    }
                    LabToRgb(L, a, b, rgb);
                }
                dst[0] = rgb[2];
                dst[1] = rgb[1];
                dst[2] = rgb[0];
            }
        }
        break;
    }
    }
    if (transparency) image = WithTransparency(image, planes, used, h);
    return std::make_unique<TBitmap>(image);
}
