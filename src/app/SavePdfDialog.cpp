// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/SavePdfDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

#include "app/PictureOpenDialog.h"
#include "controls/HelpContexts.h"

// Asks where to save a PDF, with one file dialog that is kept between uses. A source path is first
// turned into a folder and a proposed name; running the dialog then loads both into it, places it
// over its owner and stores the full path chosen. The fixed settings are applied once, when the
// dialog is made, while folder, name and position are renewed at each showing.
const QString TSaveDialogPDF::kTitle = QStringLiteral(" Exporter l' image en PDF");
const QString TSaveDialogPDF::kFilterDescription =
    QStringLiteral(" Fichiers Acrobat Format (*.PDF)");
const QString TSaveDialogPDF::kFilterPattern = QStringLiteral("*.pdf");
const QString TSaveDialogPDF::kDefaultSuffix = QStringLiteral("pdf");

namespace {

// The file name with its last extension (from the last dot on) replaced.
QString ChangeFileExt(const QString& name, const QString& extension) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "plage.v2.png" gives "plage.v2.pdf"; a name without a dot just gains the extension.
    return (dot < 0 ? name : name.left(dot)) + extension;
}

} // namespace

void TSaveDialogPDF::PrepareFrom(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A file directly under the root keeps "/" as its folder; a path without a slash leaves the
    // folder empty.
    FInitialDir = slash < 0 ? QString() : path.left(slash == 0 ? 1 : slash);
    QString name = ChangeFileExt(path.mid(slash + 1), QStringLiteral(".pdf"));
    if (name == QLatin1String(".pdf")) name = QStringLiteral("image.pdf");
    FFileName = name;
}

QString TSaveDialogPDF::StartFolder() const {
    // Checked at each opening, since the folder may have been removed meanwhile.
    if (!FInitialDir.isEmpty() && QFileInfo(FInitialDir).isDir()) return FInitialDir;
    return InitialPictureFolder();
}

TSaveDialogPDF::~TSaveDialogPDF() {
    // The owner may have deleted the dialog already; the QPointer is then null and the delete does
    // nothing.
    delete FDialog.data();
}

void TSaveDialogPDF::SetUp(QFileDialog& dialog) const {
    // The child widgets looked up below exist only in Qt's own dialog, not in a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(kTitle);
    // Qt reads the patterns from the last parentheses; the list shows the description
    // alone, leading blank included (Qt would trim it).
    dialog.setNameFilter(kFilterDescription + QStringLiteral(" (") + kFilterPattern +
                         QLatin1Char(')'));
    if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        types->setItemText(0, kFilterDescription);
    dialog.setDefaultSuffix(kDefaultSuffix);
    if (QWidget* places = dialog.findChild<QWidget*>(QStringLiteral("sidebar"))) places->hide();
}

void TSaveDialogPDF::Prepare(QFileDialog& dialog) const {
    dialog.setDirectory(StartFolder());
    // After an accepted run FFileName is a full path; only its last part is proposed, so the
    // folder set above stands.
    dialog.selectFile(QFileInfo(FFileName).fileName());
}

bool TSaveDialogPDF::Execute(QWidget* owner) {
    // Deleting clears the QPointer, so the next test builds a new dialog for the new owner.
    if (FDialog && FDialog->parentWidget() != owner) delete FDialog.data();
    if (!FDialog) {
        FDialog = new QFileDialog(owner);
        FDialog->setObjectName(QStringLiteral("SaveDialogPDF"));
        // The main window's page tells about saving and exporting.
        SetHelpContext(FDialog, hcPrincipal);
        SetUp(*FDialog);
        FitFileDialog(*FDialog, owner);
    }
    QFileDialog& dialog = *FDialog;
    Prepare(dialog);
    if (owner) {
        // An owner at (100, 50) puts the dialog at (235, 90).
        const QPoint at = owner->frameGeometry().topLeft() + kOffset;
        dialog.resize(FileDialogSize(owner, at));
        dialog.move(at);
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    FFileName = chosen.first();
    return true;
}
