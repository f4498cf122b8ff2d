// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/Metafile.h"

#include <algorithm>

#include <QPainter>

#include "graphics/metafile/EmfPlayback.h"
#include "graphics/metafile/WmfPlayback.h"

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

// Each pixel repeated factor x factor times.
QImage Enlarged(const QImage& image, int factor) {
    QImage out(image.width() * factor, image.height() * factor, image.format());
    for (int y = 0; y < out.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y / factor));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            to[x] = from[x / factor];
    }
    return out;
}

// Each block of factor x factor pixels averaged into one (premultiplied channels).
QImage Reduced(const QImage& image, int factor) {
    QImage out(image.width() / factor, image.height() / factor, image.format());
    const int area = factor * factor;
    std::vector<std::uint32_t> sums(std::size_t(out.width()) * 4);
    for (int y = 0; y < out.height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < factor; ++dy) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y * factor + dy));
            for (int x = 0; x < image.width(); ++x) {
                std::uint32_t* sum = &sums[std::size_t(x / factor) * 4];
                const QRgb p = line[x];
                sum[0] += qAlpha(p);
                sum[1] += qRed(p);
                sum[2] += qGreen(p);
                sum[3] += qBlue(p);
            }
        }
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        auto mean = [&](std::uint32_t v) {
            return int((v + std::uint32_t(area / 2)) / std::uint32_t(area));
        };
        for (int x = 0; x < out.width(); ++x) {
            const std::uint32_t* sum = &sums[std::size_t(x) * 4];
            to[x] = qRgba(mean(sum[1]), mean(sum[2]), mean(sum[3]), mean(sum[0]));
        }
    }
    return out;
}

} // namespace

std::unique_ptr<TMetafile> TMetafile::ReadEnhanced(const std::uint8_t* data, std::size_t size,
                                                   const TDecodeLimits& limits) {
    auto content = std::make_shared<TContent>();
    content->Bytes.assign(data, data + size);
    content->Emf = metafile::ReadEmfInfo(
        TByteReader(content->Bytes.data(), content->Bytes.size(), "Metafile"));
    CheckPictureSize(content->Emf.Width, content->Emf.Height, limits, "Metafile");
    bool truncated = content->Emf.Truncated;
    return Checked(std::unique_ptr<TMetafile>(new TMetafile(std::move(content))), truncated);
}

std::unique_ptr<TMetafile> TMetafile::ReadWindows(const std::uint8_t* data, std::size_t size,
                                                  const TDecodeLimits& limits) {
    auto content = std::make_shared<TContent>();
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
        QImage large = Enlarged(
            image->copy(band).convertToFormat(QImage::Format_ARGB32_Premultiplied), kSmoothing);
        {
            QPainter enlarged(&large);
            enlarged.setTransform(transform * QTransform::fromTranslate(-band.left(), -band.top()) *
                                  QTransform::fromScale(kSmoothing, kSmoothing));
            Play(enlarged, rect, kSmoothing);
        }
        painter.save();
        painter.resetTransform();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(band.topLeft(), Reduced(large, kSmoothing));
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
