// SPDX-License-Identifier: GPL-2.0-or-later
// The batch window's export: the question, the progress dialog, and the messages.
#include <string>
#include <vector>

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
#include "app/export/NameList.h"
#include "controls/ExTrackBar.h"

namespace {

// Puts the batch window's picture list into one PDF, one page for each listed file. Image18Click
// drops the cases with nothing to export and asks for confirmation, then hands the source folder
// and the quality to ExportFiles. From there two callbacks link the export to the progress dialog:
// OnPage moves the bar and the label, Cancelled lets the dialog's button be heard. A cancelled
// export ends in silence; success and the handled failures each end in one message.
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

// The files' own names, without their folders, as messages list them: "a.png et b.png".
QString OwnNameList(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(path.substr(path.rfind('/') + 1));
    return QString::fromStdString(NameList(names));
}

// Each line's last two words held together by a no-break space, so that the box never wraps
// a line's last word alone onto a line of its own.
QString WithoutLoneLastWords(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const qsizetype space = line.lastIndexOf(QLatin1Char(' '));
        if (space > 0) line[space] = QChar(0x00A0);
    }
    return lines.join(QLatin1Char('\n'));
}

QString UnreadableMessage(const std::vector<std::string>& paths) {
    const QString text =
        paths.size() == 1
            ? QStringLiteral("Le fichier %1 ne peut pas être lu.").arg(OwnNameList(paths))
            : QStringLiteral("Les fichiers %1 ne peuvent pas être lus.").arg(OwnNameList(paths));
    return WithoutLoneLastWords(text + QStringLiteral("\nAucun document n'a été créé."));
}

// The pictures that could be read only in part: their pages show what could be read.
QString IncompleteText(const TPictureWarnings& warnings) {
    std::vector<std::string> paths;
    for (const TPictureWarning& w : warnings)
        paths.push_back(w.FileName);
    return QStringLiteral("\nImages lues en partie seulement : %1.").arg(OwnNameList(paths));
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
    TPictureWarnings warnings;
    options.Warnings = &warnings;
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
        ShowCenteredDialog(nullptr, UnreadableMessage(e.FileNames()), QMessageBox::Warning,
                           QMessageBox::Ok);
        return;
    } catch (const std::exception& e) {
        progress.close();
        ShowCenteredDialog(nullptr, MessageText(e.what()), QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    progress.close();
    QString message = CreatedMessage(PdfFileName());
    if (options.KeepJpeg) message += KeptJpegText(kept, count - kept);
    if (!warnings.empty()) message += IncompleteText(warnings);
    ShowCenteredDialog(nullptr, message, QMessageBox::NoIcon, QMessageBox::Ok);
}
