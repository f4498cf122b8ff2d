// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The main window's conversion and PDF commands, kept apart from its widgets: they read
// the adjusted picture and the right pane's picture and write through the single-picture
// layout of the export library. The window owns one of these (a child object) and calls
// it from the buttons' handlers.

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

#include "app/SavePdfDialog.h"
#include "app/export/ExportLayouts.h"
#include "app/export/PictureExport.h"

class QWidget;
class TGraphic;
class TJPEGImage;
class TPicture;

// The right pane's picture in the form the PDF takes: a JPEG picture as it is (its stored
// bytes go into the file unchanged), any other picture encoded at kExportQuality.
// Fails with EInvalidGraphic on pixels that cannot be had.
const TJPEGImage& PdfJpegOf(const TGraphic& picture, std::unique_ptr<TJPEGImage>& made);

class TPdfCommands : public QObject {
    Q_OBJECT
public:
    // The messages of the commands.
    static const QString kInvalidFormatMessage;
    // The text of a write failure: names the file, then gives the failure's own text.
    static QString WriteFailureText(const QString& fileName, const std::string& reason);

    // Child of the window, which places the dialogs and owns the message boxes.
    explicit TPdfCommands(QWidget* window);

    // Convert: the adjusted picture drawn into a 24-bit bitmap, encoded now as a colour
    // JPEG at quality 80 and copied into the right pane. Nothing happens without one.
    void Convert(const TPicture& adjusted, TPicture& rightPane);

    // Save as PDF: the dialog proposes the current file's name with ".pdf" in its folder;
    // once confirmed, the adjusted picture is converted, shown in the right pane and
    // written as the layout's one page to the chosen path. Cancel changes nothing.
    void SaveAsPdf(const TPicture& adjusted, TPicture& rightPane, const QString& currentFile);
    // What follows the confirmed dialog: convert, show, write to fileName.
    void SaveConfirmed(const TPicture& adjusted, TPicture& rightPane, const QString& fileName,
                       const QString& currentFile = {});

    // Export: only with a picture in the right pane; the dialog proposes its own last name;
    // once confirmed, the right pane's picture is written as the layout's one page.
    void ExportPicture(const TPicture& rightPane, const QString& currentFile = {});

    // Writes the JPEG picture as the one page of fileName (UTF-8). A file that cannot be
    // written gets a message naming it; whatever was there before stays as it was. The
    // picture file the user opened (currentFile, when there is one) is never written over,
    // under its own name or through a link: that is refused with a message too.
    // True when the file was written.
    bool WritePdf(const TJPEGImage& jpeg, const QString& fileName, const QString& currentFile = {});

    TSinglePictureLayout Layout;
    TSaveDialogPDF SaveDialogPDF;

private:
    QWidget* FWindow;
};
