// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/MultiplierThumbnails.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QFile>
#include <QMouseEvent>
#include <QPainter>

#include "graphics/Bitmap.h"
#include "graphics/JpegImage.h"
#include "graphics/JpegReducedDecode.h"
#include "graphics/PictureFormats.h"

TThumbnailGeometry ThumbnailGeometry(int width, int height, int size) {
    TThumbnailGeometry g;
    // Trunc of a ratio computed in floating point, then the 2-pixel frame taken off.
    auto shortSide = [size](int shortLength, int longLength) {
        const double scaled = static_cast<double>(size) * shortLength / longLength;
        return std::max(1, static_cast<int>(scaled) - 2);
    };
    if (width > height) {
        g.Width = size - 2;
        g.Height = shortSide(height, width);
    } else {
        g.Height = size - 2;
        g.Width = shortSide(width, height);
    }
    g.Left = (size - g.Width) / 2;
    g.Top = (size - g.Height) / 2;
    return g;
}

TThumbnailGrid ThumbnailGrid(int count, int clientWidth) {
    TThumbnailGrid grid;
    if (count <= 0) return grid;
    grid.Columns = std::max(1, std::min(count, (clientWidth - kThumbnailGap) / kThumbnailStep));
    grid.Rows = count / grid.Columns + (count % grid.Columns > 0 ? 1 : 0);
    return grid;
}

QPoint ThumbnailPosition(const TThumbnailGrid& grid, int index) {
    const int row = index / grid.Columns;
    const int column = index % grid.Columns;
    return {kThumbnailStep * column + kThumbnailGap, kThumbnailStep * row + kThumbnailGap};
}

namespace {

QByteArray ReadWholeFile(const std::string& path) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) throw EInvalidGraphic("Cannot open " + path);
    return file.readAll();
}

// A picture as the thumbnail needs it: its full size, and its pixels when it has any
// (reduced for JPEG files); otherwise the graphic, to be drawn stretched.
struct TThumbnailSource {
    int Width = 0;
    int Height = 0;
    QImage Pixels;
    std::unique_ptr<TGraphic> Graphic;
};

TThumbnailSource LoadThumbnailSource(const std::string& path, int longSide) {
    TThumbnailSource source;
    if (IsJpegFileName(path)) {
        const QByteArray bytes = ReadWholeFile(path);
        TReducedJpeg reduced =
            DecodeJpegReduced(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size()), longSide);
        source.Width = reduced.Width;
        source.Height = reduced.Height;
        source.Pixels = std::move(reduced.Pixels);
        return source;
    }
    source.Graphic = ReadPictureFile(path);
    source.Width = source.Graphic->Width();
    source.Height = source.Graphic->Height();
    if (auto* bitmap = dynamic_cast<const TBitmap*>(source.Graphic.get()))
        source.Pixels = bitmap->Image();
    else if (auto* jpeg = dynamic_cast<const TJPEGImage*>(source.Graphic.get()))
        source.Pixels = jpeg->Bitmap().Image();
    return source;
}

// The picture stretched into the geometry's size over the background. Pixels are
// reduced by averaging (no aliasing from an eighth-size photo); other graphics draw
// themselves with smooth scaling.
QImage ScaledPicture(const TThumbnailSource& source, const TThumbnailGeometry& g,
                     const QColor& background) {
    QImage work(g.Width, g.Height, QImage::Format_RGB32);
    work.fill(background);
    QPainter painter(&work);
    if (!source.Pixels.isNull()) {
        painter.drawImage(0, 0,
                          source.Pixels.scaled(g.Width, g.Height, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation));
    } else if (source.Graphic) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        source.Graphic->StretchDraw(painter, QRect(0, 0, g.Width, g.Height));
    }
    return work;
}

} // namespace

TThumbnailPicture MakeThumbnail(const std::string& path, int size, const QColor& background,
                                const QColor& frame) {
    TThumbnailPicture result;
    QImage scaled;
    bool failed = false;
    try {
        TThumbnailSource source = LoadThumbnailSource(path, size - 2);
        if (source.Width <= 0 || source.Height <= 0) {
            result.State = TThumbnailState::tsBlank;
            return result;
        }
        const TThumbnailGeometry g = ThumbnailGeometry(source.Width, source.Height, size);
        scaled = ScaledPicture(source, g, background);
    } catch (const std::exception&) {
        // Any failure to read or draw the file: its frame stays empty.
        failed = true;
    }
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setPen(frame);
    painter.drawRect(0, 0, size - 1, size - 1);
    if (failed) {
        result.State = TThumbnailState::tsFailed;
    } else {
        painter.drawImage((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
        result.State = TThumbnailState::tsReady;
    }
    painter.end();
    result.Image = image;
    return result;
}

TThumbnail::TThumbnail(QWidget* parent, int tag) : QWidget(parent), FTag(tag) {
    setObjectName(QStringLiteral("Thumbnail%1").arg(tag));
    resize(kThumbnailSize, kThumbnailSize);
}

void TThumbnail::SetPicture(TThumbnailPicture picture) {
    FPicture = std::move(picture);
    if (FPicture.State == TThumbnailState::tsFailed && !FPicture.Image.isNull()) {
        QPainter painter(&FPicture.Image);
        painter.setFont(font());
        painter.setPen(Qt::red);
        painter.drawText(FPicture.Image.rect(), Qt::AlignCenter, kThumbnailErrorText);
    }
    update();
}

void TThumbnail::paintEvent(QPaintEvent*) {
    if (FPicture.Image.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, FPicture.Image);
}

void TThumbnail::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}
