// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/PdfCommands.h"

#include <new>

#include <QFile>
#include <QWidget>

#include "app/CenteredDialog.h"
#include "app/MessageText.h"
#include "app/export/PictureExport.h"
#include "core/Stream.h"
#include "graphics/Picture.h"

const QString TPdfCommands::kInvalidFormatMessage =
    QStringLiteral("Le format de l' image n' est pas valide !");

// The name is filled in before the reason is appended, so a "%1" inside the reason is left alone.
QString TPdfCommands::WriteFailureText(const QString& fileName, const std::string& reason) {
    return AsSentence(
               QStringLiteral("Le fichier \u00AB %1 \u00BB n'a pas pu \u00EAtre enregistr\u00E9.")
                   .arg(fileName)) +
           QStringLiteral("\n\n") + AsSentence(MessageText(reason));
}

// The result refers either to picture itself, with made left untouched, or to the object now held
// by made. The caller must keep both alive for as long as it uses the reference.
const TJPEGImage& PdfJpegOf(const TGraphic& picture, std::unique_ptr<TJPEGImage>& made) {
    if (auto* jpeg = dynamic_cast<const TJPEGImage*>(&picture)) return *jpeg;
    made = MakeJpegPicture(picture, kExportQuality);
    return *made;
}

TPdfCommands::TPdfCommands(QWidget* window) : QObject(window), FWindow(window) {
    setObjectName(QStringLiteral("PdfCommands"));
}

void TPdfCommands::Convert(const TPicture& adjusted, TPicture& rightPane) {
    if (adjusted.Empty()) return;
    rightPane.AdoptGraphic(MakeJpegPicture(*adjusted.Graphic(), kExportQuality));
}

void TPdfCommands::SaveAsPdf(const TPicture& adjusted, TPicture& rightPane,
                             const QString& currentFile) {
    // Tested before the dialog, so that no file name is asked for when there is nothing to write.
    if (adjusted.Empty()) return;
    SaveDialogPDF.PrepareFrom(currentFile);
    if (SaveDialogPDF.Execute(FWindow))
        SaveConfirmed(adjusted, rightPane, SaveDialogPDF.FileName(), currentFile);
}

void TPdfCommands::SaveConfirmed(const TPicture& adjusted, TPicture& rightPane,
                                 const QString& fileName, const QString& currentFile) {
    // Tested again because this method can be called without SaveAsPdf; Graphic() is dereferenced
    // just below.
    if (adjusted.Empty()) return;
    std::unique_ptr<TJPEGImage> jpeg = MakeJpegPicture(*adjusted.Graphic(), kExportQuality);
    // The pane is handed a plain pointer while jpeg keeps its ownership, as WritePdf still needs
    // it. The pane is set before the write, so it shows the new picture even when the write is
    // refused or fails.
    rightPane.SetGraphic(jpeg.get());
    WritePdf(*jpeg, fileName, currentFile);
}

void TPdfCommands::ExportPicture(const TPicture& rightPane, const QString& currentFile) {
    if (rightPane.Empty()) return;
    // The proposal comes from the dialog's own last name; currentFile serves here only for the
    // overwrite check in WritePdf.
    SaveDialogPDF.PrepareFrom(SaveDialogPDF.FileName());
    if (!SaveDialogPDF.Execute(FWindow)) return;
    try {
        // Declared outside the call because the reference PdfJpegOf returns may point into it
        // during the whole write.
        std::unique_ptr<TJPEGImage> made;
        // EInvalidGraphic can come from the encoding or from the writing. WritePdf handles only
        // EStreamError itself and rethrows the rest, so both cases end in the message below.
        WritePdf(PdfJpegOf(*rightPane.Graphic(), made), SaveDialogPDF.FileName(), currentFile);
    } catch (const EInvalidGraphic&) {
        ShowCenteredDialog(FWindow, kInvalidFormatMessage, QMessageBox::Information,
                           QMessageBox::Ok);
    }
}

bool TPdfCommands::WritePdf(const TJPEGImage& jpeg, const QString& fileName,
                            const QString& currentFile) {
    const std::string path = QFile::encodeName(fileName).toStdString();
    if (!currentFile.isEmpty()) {
        // Checked before anything is written. The answer is the path of the picture that would be
        // overwritten, or an empty string when there is no conflict.
        const std::string picture =
            ExportInputOverwrittenBy(path, {QFile::encodeName(currentFile).toStdString()});
        if (!picture.empty()) {
            // The exception is built only for its message text and is not thrown.
            ShowCenteredDialog(
                FWindow,
                WriteFailureText(fileName, EExportOverwritesInput(path, picture).Message()),
                QMessageBox::Warning, QMessageBox::Ok);
            return false;
        }
    }
    try {
        SaveJpegAsPdf(Layout, jpeg, path);
        return true;
    } catch (const EStreamError& e) {
        // The unfinished document goes now rather than at the next save.
        Layout.PReport1.AbortDocument();
        ShowCenteredDialog(FWindow, WriteFailureText(fileName, e.Message()), QMessageBox::Warning,
                           QMessageBox::Ok);
        return false;
    } catch (...) {
        // Layout is a member that the next save uses again, so the unfinished document is dropped
        // whatever the failure was, before the caller gets the exception.
        Layout.PReport1.AbortDocument();
        throw;
    }
}
