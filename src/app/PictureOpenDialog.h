// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>

#include <QFileDialog>
#include <QStringList>

class TImageAdapter;

// The open dialog's filter as the window stores it: descriptions and pattern lists
// alternating, separated by "|", patterns of one entry separated by ";".
QString OpenDialogFilter();
// The same filter as Qt's name filters ("description (pattern pattern ...)"), one per entry.
QStringList NameFiltersOf(const QString& filter);
// Where the open dialog starts: the user's pictures folder, else the home folder.
QString InitialPictureFolder();

// The size the program's file dialogs open at: room for the list's columns and a preview
// (900 x 560), within the available area of the owner's screen; for a dialog whose frame's
// top-left corner goes at topLeft, within the room from there to the area's edges, so that
// it is placed where it belongs and still lies on the screen.
QSize FileDialogSize(const QWidget* owner, std::optional<QPoint> topLeft = std::nullopt);
// Gives a file dialog that size (centred), columns wide enough for sizes and dates, and
// closes the completion list of its name field when the dialog ends (a list left open would
// stay over the owner until the next click).
void FitFileDialog(QFileDialog& dialog, const QWidget* owner);

// The dialog that picks a picture file to open: Qt's own file dialog (so that its title,
// filter and place are the program's), with a preview of the selected picture beside the
// list. OnShow fires once the dialog has come up, for its owner to place it, and again
// while the window manager frames it (the frame is known only then).
class TPictureOpenDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TPictureOpenDialog(QWidget* parent);

    // Shows the dialog modally; true when the user chose a file.
    bool Execute();
    // The file chosen last (empty until a file has been chosen). The dialog opens in its
    // folder, with it selected and previewed.
    QString FileName() const { return FFileName; }
    // The file opened otherwise (named on the command line, dropped onto the window).
    void SetFileName(const QString& fileName) { FFileName = fileName; }

    TImageAdapter* Preview() const { return FPreview; }

signals:
    void OnShow();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ShowPreview(const QString& path);
    // Selects the starting file in the list once the list holds it, unless a name was
    // typed meanwhile; folderRead: the list has read the whole folder.
    void SelectPendingFile(bool folderRead);

    TImageAdapter* FPreview = nullptr;
    // The file the preview shows: a click sets both the current file and the name field,
    // and the picture is read once.
    QString FPreviewPath;
    QString FFileName;
    // The file to select in the list once the list has read its folder.
    QString FPendingSelection;
    // Moves still reported to the owner since the dialog came up.
    int FPlacingMoves = 0;
};
