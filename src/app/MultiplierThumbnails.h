// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The batch window's thumbnails: their geometry, how one is drawn, the grid they are laid
// out in, and the control that shows one.

#include <string>

#include <QColor>
#include <QImage>
#include <QWidget>

// Thumbnail cells are 67 pixels square, 3 pixels apart: one every 70 pixels.
constexpr int kThumbnailSize = 67;
constexpr int kThumbnailGap = 3;
constexpr int kThumbnailStep = kThumbnailSize + kThumbnailGap;

// Where the scaled picture lies inside its frame.
struct TThumbnailGeometry {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// For a picture of width x height (both positive) in a frame of size pixels: the long side
// becomes size - 2, the short one Trunc(size x short / long) - 2 (at least 1, so that a
// very thin picture still shows a line), centred with integer halves. 1000 x 500 in 67
// gives 65 x 31 at (1, 18).
TThumbnailGeometry ThumbnailGeometry(int width, int height, int size);

// The grid of count thumbnails in a box clientWidth pixels wide: as many 70-pixel columns
// as fit after the 3-pixel margin, no more than there are thumbnails, and the rows they
// need. Thumbnail i lies in row i / Columns, column i % Columns.
struct TThumbnailGrid {
    int Columns = 0;
    int Rows = 0;
};
TThumbnailGrid ThumbnailGrid(int count, int clientWidth);
// The top-left corner of thumbnail index in the grid.
QPoint ThumbnailPosition(const TThumbnailGrid& grid, int index);

enum class TThumbnailState {
    tsPending, // not made yet
    tsReady,   // the picture in its frame
    tsFailed,  // the file could not be read: the frame with a red marker
    tsBlank    // the picture has no size: nothing is shown
};

struct TThumbnailPicture {
    TThumbnailState State = TThumbnailState::tsPending;
    QImage Image; // size x size; null when blank
};

// Draws the thumbnail of one picture file: the frame (a 1-pixel outline in the frame
// colour around the background) with the picture scaled into it by ThumbnailGeometry.
// A file that cannot be read gives the bare frame and tsFailed; page is one of the file's
// pages (see PicturePages). JPEG files are decoded
// at a reduced size, never whole. For a screen of ratio device pixels per pixel, the picture
// has size x ratio device pixels a side (its device pixel ratio set), drawn the same way.
// Safe to call on any thread.
TThumbnailPicture MakeThumbnail(const std::string& path, int size, const QColor& background,
                                const QColor& frame, int page = 0, qreal ratio = 1.0);

// The marker drawn centred in the frame of a thumbnail whose file could not be read: white
// letters on a red plate, which read on any background.
inline const QString kThumbnailErrorText = QStringLiteral("Erreur");
inline const QColor kThumbnailErrorTextColour(255, 255, 255);
inline const QColor kThumbnailErrorPlateColour(192, 0, 0);
// The frame around the thumbnail of the current page (the one last clicked).
inline const QColor kThumbnailSelectionColour(255, 209, 87);
constexpr int kThumbnailSelectionWidth = 2;

// The control of one thumbnail. Its tag is its page's number in the window's natural list
// of pages; it stays the same when the user moves the page. A mouse press reports the sender,
// the button, the modifiers and the position; moves with the left button held and the
// release report the position in the thumbnail, so that the window can drag it. A
// context-menu request reports where it was asked on the screen. A click gives it the focus.
class TThumbnail : public QWidget {
    Q_OBJECT
public:
    TThumbnail(QWidget* parent, int tag);

    int Tag() const { return FTag; }
    TThumbnailState State() const { return FPicture.State; }
    // What the thumbnail shows: its picture turned by its quarter turns.
    const QImage& Image() const { return FShown; }
    // Shows a finished thumbnail; a failed one gets its red marker here.
    void SetPicture(TThumbnailPicture picture);
    // Quarter turns clockwise (0 to 3) shown at once; a failed or blank thumbnail has nothing
    // to turn.
    int QuarterTurns() const { return FQuarterTurns; }
    void SetQuarterTurns(int quarterTurns);
    // The thumbnail of the current page is framed.
    bool Selected() const { return FSelected; }
    void SetSelected(bool selected);

signals:
    void OnMouseDown(TThumbnail* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                     int y);
    void OnMouseMove(TThumbnail* sender, const QPoint& position);
    void OnMouseUp(TThumbnail* sender, Qt::MouseButton button, const QPoint& position);
    void OnContextMenu(TThumbnail* sender, const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void UpdateShown();

    int FTag;
    int FQuarterTurns = 0;
    bool FSelected = false;
    TThumbnailPicture FPicture;
    QImage FShown;
};
