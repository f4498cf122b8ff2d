// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/MultiplierThumbnails.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "graphics/Orientation.h"
#include "graphics/ReducedPicture.h"

// Computes the grid, renders each picture into a framed square image, and shows it in a clickable
// cell. MakeThumbnail reads a page, sizes it with ThumbnailGeometry and returns an image with a
// state; SetPicture hands that to the widget, which derives from it the turned copy that
// paintEvent draws. The mouse handlers only forward events as signals, so selection and dragging
// are decided by the receiver. In the geometry the longer side fills the cell less its frame: 400
// x 300 in a cell of 100 gives 98 x 73 at (1, 13).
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

// An empty list returns the default grid. Otherwise there is at least one column, however narrow
// the client area, which ThumbnailPosition relies on when it divides by Columns.
TThumbnailGrid ThumbnailGrid(int count, int clientWidth) {
    TThumbnailGrid grid;
    if (count <= 0) return grid;
    grid.Columns = std::max(1, std::min(count, (clientWidth - kThumbnailGap) / kThumbnailStep));
    // A partly filled last row counts as a row: 7 pictures in 3 columns take 2 + 1 = 3 rows.
    grid.Rows = count / grid.Columns + (count % grid.Columns > 0 ? 1 : 0);
    return grid;
}

QPoint ThumbnailPosition(const TThumbnailGrid& grid, int index) {
    const int row = index / grid.Columns;
    const int column = index % grid.Columns;
    return {kThumbnailStep * column + kThumbnailGap, kThumbnailStep * row + kThumbnailGap};
}

// Touches no widget, only a QImage, so it can run outside the GUI thread. A picture without area
// returns tsBlank and no image; an exception while reading or scaling still yields the empty
// frame, as tsFailed.
TThumbnailPicture MakeThumbnail(const std::string& path, int logicalSize, const QColor& background,
                                const QColor& frame, int page, qreal ratio) {
    // From here sizes are in device pixels: a logical 100 at ratio 1.5 is drawn as 150.
    const int size = qRound(logicalSize * ratio);
    TThumbnailPicture result;
    QImage scaled;
    bool failed = false;
    try {
        const TReducedPicture source = ReadReducedPictureFile(path, size - 2, page);
        if (source.Width() <= 0 || source.Height() <= 0) {
            result.State = TThumbnailState::tsBlank;
            return result;
        }
        const TThumbnailGeometry g = ThumbnailGeometry(source.Width(), source.Height(), size);
        scaled = source.Scaled(g.Width, g.Height, background);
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
    // Set only after painting, because a ratio on the image would scale the painter's coordinates,
    // which are device pixels above.
    image.setDevicePixelRatio(ratio);
    result.Image = image;
    return result;
}

TThumbnail::TThumbnail(QWidget* parent, int tag) : QWidget(parent), FTag(tag) {
    setObjectName(QStringLiteral("Thumbnail%1").arg(tag));
    resize(kThumbnailSize, kThumbnailSize);
    setFocusPolicy(Qt::ClickFocus);
}

// The error text is painted here, not in MakeThumbnail, because it needs the widget's font.
void TThumbnail::SetPicture(TThumbnailPicture picture) {
    FPicture = std::move(picture);
    if (FPicture.State == TThumbnailState::tsFailed && !FPicture.Image.isNull()) {
        QPainter painter(&FPicture.Image);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        // The image already carries its pixel ratio, so the painter works in logical units; one
        // unit is kept free on each side for the frame.
        const QRect inside = QRect(QPoint(0, 0), FPicture.Image.deviceIndependentSize().toSize())
                                 .adjusted(1, 1, -1, -1);
        QRect plate =
            painter.fontMetrics().boundingRect(kThumbnailErrorText).adjusted(-4, -2, 4, 2);
        plate.moveCenter(inside.center());
        painter.fillRect(plate.intersected(inside), kThumbnailErrorPlateColour);
        painter.setPen(kThumbnailErrorTextColour);
        painter.drawText(plate, Qt::AlignCenter, kThumbnailErrorText);
    }
    UpdateShown();
}

void TThumbnail::SetQuarterTurns(int quarterTurns) {
    if (FQuarterTurns == quarterTurns) return; // the grid sets every page's turns at each move
    FQuarterTurns = quarterTurns;
    UpdateShown();
}

void TThumbnail::SetSelected(bool selected) {
    if (FSelected == selected) return;
    FSelected = selected;
    update();
}

// Rebuilds from the untouched FPicture, so successive turns never accumulate. Failed pictures are
// not turned, which keeps their text upright.
void TThumbnail::UpdateShown() {
    // The cell is square: the framed picture turned is the turned picture in its frame.
    FShown = FPicture.State == TThumbnailState::tsReady && FQuarterTurns % 4 != 0
                 ? TurnedByQuarters(FPicture.Image, FQuarterTurns)
                 : FPicture.Image;
    FShown.setDevicePixelRatio(FPicture.Image.devicePixelRatio());
    update();
}

void TThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FShown.isNull()) painter.drawImage(0, 0, FShown);
    if (FSelected) {
        const int w = kThumbnailSelectionWidth;
        painter.setPen(
            QPen(kThumbnailSelectionColour, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // A pen straddles its path, so insetting by half its width keeps the whole line inside the
        // widget.
        painter.drawRect(QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
    }
}

void TThumbnail::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
}

void TThumbnail::mouseMoveEvent(QMouseEvent* event) {
    // A move event reports no button of its own; the held ones are in buttons(). Qt keeps sending
    // moves to the pressed widget, so positions may lie outside it.
    if (event->buttons() & Qt::LeftButton) emit OnMouseMove(this, event->position().toPoint());
}

void TThumbnail::mouseReleaseEvent(QMouseEvent* event) {
    emit OnMouseUp(this, event->button(), event->position().toPoint());
}

void TThumbnail::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    emit OnContextMenu(this, event->globalPos());
}
