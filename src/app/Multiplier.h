// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QThreadPool>

#include "app/SecondaryForm.h"
#include "app/export/PageArrangement.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTimer;
class QScrollArea;
class TExTrackBar;
class TImageAdapter;
class TPictureButton;
class TGraphic;
class TPicture;
class TThumbnail;
struct TBatchLayout;
struct TThumbnailPicture;

// The batch conversion window: a folder of pictures becomes one PDF, one picture per page,
// each re-encoded as a JPEG at the quality of the slider.
//
// Choosing a folder lists its pictures (the files that will become the pages, in the
// order of the pages), lays out one thumbnail per picture and has them drawn on worker
// threads; each appears in its place when it is ready, and the window keeps answering
// meanwhile. A click on a thumbnail shows the picture in the preview, fills the
// information window and makes its page the current one.
//
// The user arranges the pages before the export: a thumbnail dragged to another cell takes
// that place while the others move aside (the box scrolls when the pointer nears its top or
// bottom edge); the context menu of a thumbnail, or a key on the current page, turns it a
// quarter either way (Ctrl+Right, Ctrl+Left) or leaves it out (Delete; the file stays on
// disk), and puts the natural order back. The thumbnails show each change at once, and the
// export makes exactly the pages of the grid, in its order, with their turns. A new folder or
// a clear forgets the arrangement. The export (in MultiplierExport.cpp) asks first, then writes the
// folder's PDF inside the folder, named after it, with a progress dialog.
//
// States: no folder (at creation, after a clear and after closing) and folder chosen; the
// export runs only in the second. Closing keeps the thumbnails and the preview for the
// next showing.
class TMultipleForm : public TSecondaryForm {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 684;
    static constexpr int kClientHeight = 452;

    explicit TMultipleForm(QWidget* parent = nullptr);
    ~TMultipleForm() override;

    // Components, as placed in the window.
    QScrollArea* ScrollBox1 = nullptr; // the thumbnails, scrolling vertically
    TImageAdapter* Image1 = nullptr;   // the preview; a click shows the information window
    TPictureButton* Image3 = nullptr;  // choose a folder
    TPictureButton* Image18 = nullptr; // export
    TPictureButton* Image29 = nullptr; // information
    TPictureButton* Image8 = nullptr;  // clear
    QWidget* Panel1 = nullptr;
    QLabel* LabelSCALER = nullptr;
    QLabel* LabelPOURCENT = nullptr;
    TExTrackBar* TrackBarSCALER = nullptr;
    // "Conserver les JPEG d'origine": JPEG files go into the PDF with their own bytes where
    // they can; the others are encoded at the slider's quality. Off at creation.
    QCheckBox* CheckBoxKeepJpeg = nullptr;
    // Outside the client area, never seen, and only showing what the window holds: the
    // chosen folder's full path, its own name, and the export list (the names of the files
    // that become pages).
    QLineEdit* EPathSource = nullptr;
    QLineEdit* Edit1 = nullptr;
    QListWidget* FileListBox1 = nullptr;

    // The export's page layout (PReport1, PRPage1, PRGridPanel1, PRJpegImage1).
    TBatchLayout& Layout() { return *FLayout; }

    // The chosen folder (full path), empty when none is.
    const QString& Folder() const { return FFolder; }
    // Makes folder the chosen one, without listing it (OpenFolder lists it too).
    void SetFolder(const QString& folder);

    // The full paths of the pictures of the chosen folder, in the export list's order.
    const std::vector<std::string>& FilePaths() const { return FFilePaths; }
    // The pages as arranged: thumbnail i (in grid order) shows page i, and page i + 1 of the
    // export is made from it. Every page of a multi-page TIFF has its own.
    const TPageArrangement& Arrangement() const { return FArrangement; }
    const std::vector<TThumbnail*>& Thumbnails() const { return FThumbnails; }
    // The current page's thumbnail (the last one clicked), or nullptr.
    TThumbnail* CurrentThumbnail() const;
    // Thumbnails still being drawn.
    int PendingThumbnails() const;
    // Returns when the thumbnail workers have nothing left to do: every picture queued is
    // drawn, or was dropped by a close, a clear or a new folder. The results they posted
    // arrive with the next events.
    void WaitForThumbnailWorkers();

    // The context menu of a thumbnail and its commands.
    QMenu* PopupMenuPages = nullptr;
    QAction* ActionTurnRight = nullptr;
    QAction* ActionTurnLeft = nullptr;
    QAction* ActionRemove = nullptr;
    QAction* ActionRestore = nullptr;

    // Handlers.
    void FormShow();
    void FormClose();
    void PopupMenu1Popup();
    void Image3Click();  // choose a folder
    void Image18Click(); // export
    void Image29Click(); // information (also a click on the preview)
    void Image8Click();  // clear
    void TrackBarSCALERChange(int position);
    void TrackBarSCALEREnter();
    void MDown(TThumbnail* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
               int y);
    void MMove(TThumbnail* sender, const QPoint& position);
    void MUp(TThumbnail* sender, Qt::MouseButton button, const QPoint& position);
    void ThumbnailContextMenu(TThumbnail* sender, const QPoint& globalPosition);
    // The page commands, on the current page.
    void TurnCurrentPage(int quarterTurns);
    void RemoveCurrentPage();
    void RestorePageOrder();

    // The folder dialog, titled title, folders only, centred on the screen's available area;
    // the chosen folder, or an empty text when cancelled.
    QString ChooseFolder(const QString& title);
    // What choosing the folder does: the folder becomes the chosen one, its pictures are
    // listed and their thumbnails laid out and queued.
    void OpenFolder(const QString& folder);
    // Lists the folder's pictures into FilePaths and the export list.
    void ScanFolder(const std::string& folder);
    void FreeThumbnails();

    // The name of the PDF the export writes into the chosen folder: the folder's own name
    // with ".pdf" ("racine.pdf" for the root folder).
    QString PdfFileName() const;

signals:
    // A thumbnail's picture was loaded into the preview: the information window takes its
    // file's facts (path, full) and the picture.
    void PictureChosen(const QString& path, const TGraphic* picture);
    // The information command, with the preview's picture (never empty).
    void InformationRequested(const TPicture& picture);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the page of that natural index (-1: none) the current one and frames its
    // thumbnail.
    void SetCurrent(int index);
    void LayOutThumbnails();
    // Puts the thumbnails of the arranged pages in their cells (while a thumbnail is dragged,
    // the others around the cell it would drop into) and hides those left out.
    void PlaceThumbnails();
    // Delete and Ctrl+Right or Ctrl+Left on the current page; whether it was one of them.
    bool PageKey(const QKeyEvent* event);
    // The dragged thumbnail under the pointer, at that place of the box's viewport (places
    // within the window are what the desktop reports reliably while a button is held).
    void DragTo(const QPoint& viewportPosition, bool scroll);
    void DragScrollStep();
    void EndDrag();
    int CellAt(const QPoint& areaPosition) const;
    void QueueThumbnails();
    void CancelThumbnails();
    void ThumbnailMade(int index, const TThumbnailPicture& picture);
    void ExportFiles(const std::string& folder, int quality);

    // One batch of thumbnails being drawn; a new folder, a clear or closing cancels it.
    struct TThumbnailWork;

    std::unique_ptr<TBatchLayout> FLayout;
    QString FFolder;
    std::vector<std::string> FFilePaths;
    TPageArrangement FArrangement;
    // One thumbnail per page of the natural list, by its tag; and those of the grid, in order.
    std::vector<TThumbnail*> FAllThumbnails;
    std::vector<TThumbnail*> FThumbnails;
    int FCurrent = -1; // the current page's natural index; its thumbnail is framed
    // Dragging: the thumbnail pressed, whether it moves, where it was pressed (in the grid
    // and in it), the cell it would drop into, and the pointer's last place in the viewport.
    TThumbnail* FDragged = nullptr;
    bool FDragging = false;
    QPoint FPressPosition;
    QPoint FGrabOffset;
    int FDropCell = 0;
    QPoint FDragPosition;
    QTimer* FDragScrollTimer = nullptr;
    QWidget* FThumbnailArea = nullptr;
    QThreadPool FThumbnailPool;
    std::shared_ptr<TThumbnailWork> FThumbnailWork;
};
