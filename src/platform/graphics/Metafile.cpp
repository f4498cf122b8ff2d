// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/Metafile.h"

#include <algorithm>
#include <cstring>

#include <QPainter>

#include "graphics/metafile/EmfPlayback.h"
#include "graphics/metafile/WmfPlayback.h"

// Holds a metafile's bytes with the information read from them, and replays the records at each
// draw. ReadEnhanced and ReadWindows fill a TContent, check its size and hand it to a TMetafile,
// after which it is const and shared by clones. Enhanced tells which of Emf and Wmf was filled;
// the size accessors and StretchDraw choose by it.
struct TMetafile::TContent {
    bool Enhanced = true;
    std::vector<std::uint8_t> Bytes;
    metafile::TEmfInfo Emf;
    metafile::TWmfInfo Wmf;
};

namespace {

// A metafile whose records stop early is shown as far as it goes, with a warning.
std::unique_ptr<TMetafile> Checked(std::unique_ptr<TMetafile> metafile, bool truncated) {
    // "fichier tronqué (les derniers enregistrements manquent)", in Windows-1252.
    if (truncated)
        metafile->SetReadWarning("fichier tronqué (les derniers enregistrements manquent)");
    return metafile;
}

// Pictures are drawn this many times larger without antialiasing, then reduced by
// averaging: edges come out smooth, and shapes that share an edge leave no seam between
// them, since each covers its side of every pixel it crosses.
constexpr int kSmoothing = 4;
// Pixels of the enlarged copy drawn at once; a larger picture is drawn in bands of rows.
constexpr std::int64_t kBandPixels = 1 << 23;

// Each pixel repeated kSmoothing x kSmoothing times.
QImage Enlarged(const QImage& image) {
    const int width = image.width(), height = image.height(), f = kSmoothing;
    QImage out = Allocated(QImage(width * f, height * f, image.format()));
    const std::size_t rowBytes = std::size_t(width) * f * sizeof(QRgb);
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y * f));
        for (int x = 0; x < width; ++x)
            std::fill_n(to + std::ptrdiff_t(x) * f, f, from[x]);
        for (int k = 1; k < f; ++k)
            std::memcpy(out.scanLine(y * f + k), to, rowBytes);
    }
    return out;
}

// Each block of kSmoothing x kSmoothing pixels averaged into one, rounding. The channels
// are summed two at a time, in the halves of a 32-bit word (16 bytes add up to at most
// 4080, which a half holds).
QImage Reduced(const QImage& image) {
    constexpr int f = kSmoothing, shift = 4;
    static_assert(f * f == 1 << shift, "blocks are averaged with a shift");
    const int width = image.width() / f, height = image.height() / f;
    QImage out = Allocated(QImage(width, height, image.format()));
    std::vector<std::uint32_t> sums(std::size_t(width) * 2);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int k = 0; k < f; ++k) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y * f + k));
            for (int x = 0; x < width; ++x) {
                std::uint32_t even = 0, odd = 0;
                for (int i = 0; i < f; ++i) {
                    const QRgb p = line[x * f + i];
                    even += p & 0x00FF00FFu;
                    odd += (p >> 8) & 0x00FF00FFu;
                }
                sums[2 * std::size_t(x)] += even;
                sums[2 * std::size_t(x) + 1] += odd;
            }
        }
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        constexpr std::uint32_t half = 0x00010001u << (shift - 1);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t even = ((sums[2 * std::size_t(x)] + half) >> shift) & 0x00FF00FFu;
            const std::uint32_t odd =
                ((sums[2 * std::size_t(x) + 1] + half) >> shift) & 0x00FF00FFu;
            to[x] = even | odd << 8;
        }
    }
    return out;
}

} // namespace

std::unique_ptr<TMetafile> TMetafile::ReadEnhanced(const std::uint8_t* data, std::size_t size,
                                                   const TDecodeLimits& limits) {
    auto content = std::make_shared<TContent>();
    // Copied first, since the information is read from this copy and StretchDraw plays it again
    // later; the caller's buffer is not needed after the return.
    content->Bytes.assign(data, data + size);
    content->Emf = metafile::ReadEmfInfo(
        TByteReader(content->Bytes.data(), content->Bytes.size(), "Metafile"));
    CheckPictureSize(content->Emf.Width, content->Emf.Height, limits, "Metafile");
    // Taken before the call below, which moves content away: function arguments have no set order
    // of evaluation, and a moved-from shared_ptr is null.
    bool truncated = content->Emf.Truncated;
    // The constructor is private, so std::make_unique could not call it.
    return Checked(std::unique_ptr<TMetafile>(new TMetafile(std::move(content))), truncated);
}

std::unique_ptr<TMetafile> TMetafile::ReadWindows(const std::uint8_t* data, std::size_t size,
                                                  const TDecodeLimits& limits) {
    auto content = std::make_shared<TContent>();
    // Must match the member filled below; left at true, the size would come from the untouched
    // Emf.
    content->Enhanced = false;
    content->Bytes.assign(data, data + size);
    content->Wmf = metafile::ReadWmfInfo(
        TByteReader(content->Bytes.data(), content->Bytes.size(), "Metafile"));
    CheckPictureSize(content->Wmf.Width, content->Wmf.Height, limits, "Metafile");
    bool truncated = content->Wmf.Truncated;
    return Checked(std::unique_ptr<TMetafile>(new TMetafile(std::move(content))), truncated);
}

int TMetafile::Width() const {
    return FContent->Enhanced ? FContent->Emf.Width : FContent->Wmf.Width;
}
int TMetafile::Height() const {
    return FContent->Enhanced ? FContent->Emf.Height : FContent->Wmf.Height;
}
bool TMetafile::Enhanced() const {
    return FContent->Enhanced;
}
const std::vector<std::uint8_t>& TMetafile::Data() const {
    return FContent->Bytes;
}

QString TMetafile::FormatName() const {
    return FContent->Enhanced ? QStringLiteral("Enhanced Metafile")
                              : QStringLiteral("Windows Metafile");
}

std::unique_ptr<TGraphic> TMetafile::Clone() const {
    // The copy shares FContent, so the bytes are neither duplicated nor parsed again.
    return std::unique_ptr<TGraphic>(new TMetafile(*this));
}

void TMetafile::Play(QPainter& painter, const QRect& rect, double pixel) const {
    const TContent& c = *FContent;
    TByteReader bytes(c.Bytes.data(), c.Bytes.size(), "Metafile");
    if (c.Enhanced) {
        metafile::TPlayer player(&painter, QRectF(rect), c.Emf.Playback, pixel);
        metafile::PlayEmf(bytes, c.Emf, player);
    } else {
        metafile::TPlayer player(&painter, QRectF(rect), c.Wmf.Playback, pixel);
        metafile::PlayWmf(bytes, c.Wmf, player);
    }
}

void TMetafile::StretchDraw(QPainter& painter, const QRect& rect) const {
    if (rect.isEmpty() || !painter.isActive()) return;
    // A picture in memory gets the smoothed drawing; printers and other devices, whose
    // pixels are not ours to read, take the records as vectors.
    auto* image = dynamic_cast<QImage*>(painter.device());
    const QTransform& transform = painter.transform();
    if (!image || transform.type() > QTransform::TxScale) {
        Play(painter, rect, 1);
        return;
    }
    QRect area = transform.mapRect(QRectF(rect)).toAlignedRect() & image->rect();
    if (painter.hasClipping())
        area &= transform.mapRect(painter.clipBoundingRect()).toAlignedRect();
    if (area.isEmpty()) return;
    const int rows = int(std::clamp<std::int64_t>(
        kBandPixels / (std::int64_t(area.width()) * kSmoothing * kSmoothing), 1, area.height()));
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        // The enlarged copy starts as the picture under it, so that raster operations and
        // what the metafile leaves undrawn keep the pixels they meet.
        const QRect band(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top));
        QImage large =
            Enlarged(image->copy(band).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        {
            QPainter enlarged(&large);
            enlarged.setTransform(transform * QTransform::fromTranslate(-band.left(), -band.top()) *
                                  QTransform::fromScale(kSmoothing, kSmoothing));
            Play(enlarged, rect, kSmoothing);
        }
        painter.save();
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(band.topLeft(), Reduced(large));
        painter.restore();
    }
}

std::unique_ptr<TGraphic> ReadEnhancedMetafile(const std::uint8_t* data, std::size_t size,
                                               const TDecodeLimits& limits) {
    return TMetafile::ReadEnhanced(data, size, limits);
}

std::unique_ptr<TGraphic> ReadWindowsMetafile(const std::uint8_t* data, std::size_t size,
                                              const TDecodeLimits& limits) {
    return TMetafile::ReadWindows(data, size, limits);
}
