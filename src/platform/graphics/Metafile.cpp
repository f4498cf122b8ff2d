// SPDX-License-Identifier: GPL-2.0-or-later
#include "graphics/Metafile.h"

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

void TMetafile::StretchDraw(QPainter& painter, const QRect& rect) const {
    if (rect.isEmpty() || !painter.isActive()) return;
    const TContent& c = *FContent;
    TByteReader bytes(c.Bytes.data(), c.Bytes.size(), "Metafile");
    if (c.Enhanced) {
        metafile::TPlayer player(&painter, QRectF(rect), c.Emf.Playback);
        metafile::PlayEmf(bytes, c.Emf, player);
    } else {
        metafile::TPlayer player(&painter, QRectF(rect), c.Wmf.Playback);
        metafile::PlayWmf(bytes, c.Wmf, player);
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
