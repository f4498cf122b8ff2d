// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QRect>
#include <QString>

#include "core/Exception.h"

class QPainter;

// A picture file or picture data that cannot be read: unknown extension, damaged,
// truncated or too large. Windows drop such pictures without a message.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Memory ran out while a picture was read, drawn, converted or encoded. Its message is
// kOutOfMemoryText.
class EOutOfMemory : public EInvalidGraphic {
public:
    EOutOfMemory() : EInvalidGraphic(kOutOfMemoryText) {}
    static constexpr const char* kOutOfMemoryText = "Mémoire insuffisante";
};

// A picture whose declared size is beyond the decoding limits (see ReaderLimits.h); the
// message says so in French with the size and the limit passed: the longest side when a
// side is longer, otherwise the pixel budget.
class EPictureTooLarge : public EInvalidGraphic {
public:
    EPictureTooLarge(std::int64_t width, std::int64_t height, std::int64_t maxSide,
                     std::int64_t maxPixels);
};

enum class TProgressStage { psStarting, psRunning, psEnding };

// Progress of a long picture operation: stage, percent done, whether the part in rect
// should be redrawn now, the rectangle concerned, and a message.
using TProgressEvent = std::function<void(TProgressStage stage, int percentDone, bool redrawNow,
                                          const QRect& rect, const QString& message)>;

// The common base of every picture format: a size, drawing onto a painter, copying.
class TGraphic {
public:
    TGraphic() = default;
    TGraphic(const TGraphic& other)
        : FTransparent(other.FTransparent), FReadWarning(other.FReadWarning) {}
    TGraphic& operator=(const TGraphic& other) {
        FTransparent = other.FTransparent;
        FReadWarning = other.FReadWarning;
        return *this;
    }
    virtual ~TGraphic() = default;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }

    // Draws at its own size with its top-left corner at (x, y).
    void Draw(QPainter& painter, int x, int y) const;
    // Draws stretched into rect. Transparent parts let what is below show through.
    virtual void StretchDraw(QPainter& painter, const QRect& rect) const = 0;

    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    // Whether parts of the picture are see-through when drawn.
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool value) { FTransparent = value; }

    // Kind tests the picture controls need. Formats derived from the bitmap class count
    // as bitmaps.
    virtual bool IsBitmap() const { return false; }
    virtual bool IsMetafile() const { return false; }
    virtual bool IsIcon() const { return false; }
    // On a true-colour display no graphic needs its palette realised.
    virtual bool PaletteModified() const { return false; }

    // A short name of the format for the user ("Bitmap", "JPEG", ...).
    virtual QString FormatName() const = 0;

    // What was wrong with the file the picture was read from, though what it holds can be
    // shown (a file that ends early), in French; empty for a sound file. Set by readers.
    const std::string& ReadWarning() const { return FReadWarning; }
    void SetReadWarning(std::string warning) { FReadWarning = std::move(warning); }

    // Raised after the graphic's content changes; its owning picture hooks it.
    std::function<void()> OnChange;
    TProgressEvent OnProgress;

protected:
    void Changed() {
        if (OnChange) OnChange();
    }

private:
    bool FTransparent = false;
    std::string FReadWarning;
};
