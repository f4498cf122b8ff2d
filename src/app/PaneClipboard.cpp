// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/PaneClipboard.h"

#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include "graphics/Bitmap.h"
#include "graphics/JpegImage.h"
#include "graphics/Picture.h"

namespace {

// The product is widened to 64 bits before it is multiplied, so that two large sides cannot
// overflow an int and slip under the pixel limit. A null image is refused too, which covers
// clipboard data that did not convert to a QImage.
bool BitmapCanHold(const QImage& image) {
    return !image.isNull() && image.width() <= kMaxBitmapSide && image.height() <= kMaxBitmapSide &&
           static_cast<std::int64_t>(image.width()) * image.height() <= kMaxBitmapPixels;
}

} // namespace

QImage ClipboardImageOf(const TGraphic& graphic) {
    if (graphic.Empty()) return {};
    try {
        if (auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) return bitmap->Image();
        if (auto* jpeg = dynamic_cast<const TJPEGImage*>(&graphic)) return jpeg->Bitmap().Image();
        // QImage gives a null image when it cannot allocate the size asked for, and a painter
        // cannot work on one.
        QImage drawn(graphic.Width(), graphic.Height(), QImage::Format_BGR888);
        if (drawn.isNull()) return {};
        drawn.fill(Qt::white);
        QPainter painter(&drawn);
        graphic.Draw(painter, 0, 0);
        return drawn;
    } catch (const EInvalidGraphic&) {
        // Pixels that cannot be decoded are not copied.
        return {};
    }
}

void CopyPictureToClipboard(const TPicture& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Cleared before the picture is looked at, so that undecodable pixels also leave the clipboard
    // empty instead of keeping its former content.
    clipboard->clear();
    if (!picture.Graphic()) return;
    QImage image = ClipboardImageOf(*picture.Graphic());
    if (!image.isNull()) clipboard->setImage(image);
}

void PasteClipboardInto(TPicture& picture) {
    picture.Clear();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) return;
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (!BitmapCanHold(image)) return;
    // See-through parts are on white in both panes, as they are printed and saved.
    if (image.hasAlphaChannel() && image.colorCount() > 0) {
        // Only the palette is blended; the pixel indices stay as they are, so the image remains
        // indexed.
        QList<QRgb> table = image.colorTable();
        for (QRgb& c : table) {
            const int a = qAlpha(c);
            // Weights the colour by its alpha and white by the rest; the 127 rounds to the nearest
            // value. Black at alpha 128 gives (0 + 255 x 127 + 127) / 255 = 127; alpha 0 gives 255
            // and alpha 255 gives v back.
            const auto onWhite = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            c = qRgb(onWhite(qRed(c)), onWhite(qGreen(c)), onWhite(qBlue(c)));
        }
        image.setColorTable(table);
    } else if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_BGR888);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // Ended before the assignment: copying a QImage that is still being painted on makes a
        // deep copy of its pixels.
        painter.end();
        image = flat;
    }
    picture.AdoptGraphic(std::make_unique<TBitmap>(image));
}
