// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/Graphic.h"
#include "graphics/ReaderLimits.h"

// A vector picture: an enhanced (EMF) or Windows (WMF) metafile, kept as its records and
// played onto the painter each time it is drawn, so that it stays sharp at any size.
//
// Its size is the one Windows gives it: an enhanced metafile's frame (0.01 mm) on its
// reference device's pixels; a Windows metafile's placeable box in its units per inch on a
// 96 dpi screen, or else its window (or, without one, the extent of its drawing) at one
// pixel per logical unit. Metafiles are always see-through where they draw nothing.
//
// Drawn into a picture in memory, it is smoothed: played several times larger without
// antialiasing and reduced by averaging.
//
// Text needs Qt's fonts, which need a QGuiApplication; without one, text is left out.
class TMetafile : public TGraphic {
public:
    // Read a whole file's content; throw EInvalidGraphic for a bad header, a picture too
    // large, or no valid record.
    static std::unique_ptr<TMetafile> ReadEnhanced(const std::uint8_t* data, std::size_t size,
                                                   const TDecodeLimits& limits = {});
    static std::unique_ptr<TMetafile> ReadWindows(const std::uint8_t* data, std::size_t size,
                                                  const TDecodeLimits& limits = {});

    int Width() const override;
    int Height() const override;
    void StretchDraw(QPainter& painter, const QRect& rect) const override;
    std::unique_ptr<TGraphic> Clone() const override;
    bool IsMetafile() const override { return true; }
    bool Transparent() const override { return true; }
    void SetTransparent(bool) override {}
    QString FormatName() const override;

    bool Enhanced() const;
    // The file's bytes as read.
    const std::vector<std::uint8_t>& Data() const;

    struct TContent;

private:
    explicit TMetafile(std::shared_ptr<const TContent> content) : FContent(std::move(content)) {}
    // Plays the records onto the painter; pixel: output units in a pixel of the picture.
    void Play(QPainter& painter, const QRect& rect, double pixel) const;
    std::shared_ptr<const TContent> FContent; // shared by copies: a metafile never changes
};

// Readers for the registry.
std::unique_ptr<TGraphic> ReadEnhancedMetafile(const std::uint8_t* data, std::size_t size,
                                               const TDecodeLimits& limits = {});
std::unique_ptr<TGraphic> ReadWindowsMetafile(const std::uint8_t* data, std::size_t size,
                                              const TDecodeLimits& limits = {});
