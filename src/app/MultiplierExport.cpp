// SPDX-License-Identifier: GPL-2.0-or-later
// The batch window's export: the question, the progress dialog, and the messages.
#include <QCheckBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QProgressDialog>

#include "app/CenteredDialog.h"
#include "app/MessageText.h"
#include "app/Multiplier.h"
#include "app/ProgramStart.h"
#include "app/export/ExportLayouts.h"
#include "app/export/FolderExport.h"
#include "controls/ExTrackBar.h"

namespace {

const QString kConfirmExport =
    QStringLiteral("Voulez-vous vraiment exporter la liste d' images ?           ");

QString CreatedMessage(const QString& fileName) {
    return QStringLiteral("Le fichier ") + fileName +
           QStringLiteral(" a été créé dans le répertoire en cours !       ");
}

// With the JPEG files kept: how many pages have their file's own bytes, how many were
// encoded again.
QString KeptJpegText(int kept, int encoded) {
    return QStringLiteral("\n%1 JPEG conservé(s) tels quels, %2 image(s) réencodée(s).")
        .arg(kept)
        .arg(encoded);
}

QString UnreadableMessage(const QString& fileName) {
    return QStringLiteral("Le fichier ") + fileName +
           QStringLiteral(" ne peut pas être lu : aucun document n'a été créé.");
}

QString PageText(int page, int count) {
    return QStringLiteral("Exportation de la page %1 sur %2").arg(page).arg(count);
}

} // namespace

void TMultipleForm::Image18Click() {
    Layout().PReport1.SetFileName(PdfFileName().toStdString());
    if (FFolder.isEmpty()) return;
    if (ShowCenteredDialog(nullptr, kConfirmExport, QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // A folder without pictures: nothing to write, nothing to say.
    if (FArrangement.Count() == 0) return;
    ExportFiles(FFolder.toStdString(), TrackBarSCALER->value());
}

void TMultipleForm::ExportFiles(const std::string& folder, int quality) {
    const int count = FArrangement.Count();
    QProgressDialog progress(PageText(1, count), QStringLiteral("Annuler"), 0, count, this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(kApplicationTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(320);
    auto* bar = new QProgressBar(&progress);
    bar->setFormat(QStringLiteral("%p %")); // "40 %", as the window writes percentages
    bar->setAlignment(Qt::AlignCenter);
    progress.setBar(bar);
    progress.setRange(0, count);
    CentreOnScreenWhenShown(&progress);
    progress.show();
    progress.setValue(0);

    TExportOptions options;
    options.Quality = quality;
    options.KeepJpeg = CheckBoxKeepJpeg->isChecked();
    int kept = 0;
    options.KeptJpegPages = &kept;
    options.OnPage = [&](int page, int pageCount, const std::string&) {
        progress.setValue(page);
        progress.setLabelText(page < pageCount
                                  ? PageText(page + 1, pageCount)
                                  : QStringLiteral("Écriture du fichier ") + PdfFileName());
    };
    options.Cancelled = [&] {
        QCoreApplication::processEvents();
        return progress.wasCanceled();
    };
    try {
        // The pages the grid shows, exactly: a file added since gets no page.
        ExportPages(Layout(), FArrangement.Pages(), FolderPdfPath(folder), options);
    } catch (const EExportCancelled&) {
        return;
    } catch (const EExportPictureError& e) {
        progress.close();
        const std::string& path = e.FileName();
        ShowCenteredDialog(
            nullptr, UnreadableMessage(QString::fromStdString(path.substr(path.rfind('/') + 1))),
            QMessageBox::Warning, QMessageBox::Ok);
        return;
    } catch (const std::exception& e) {
        progress.close();
        ShowCenteredDialog(nullptr, MessageText(e.what()), QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    progress.close();
    QString message = CreatedMessage(PdfFileName());
    if (options.KeepJpeg) message += KeptJpegText(kept, count - kept);
    ShowCenteredDialog(nullptr, message, QMessageBox::NoIcon, QMessageBox::Ok);
}
