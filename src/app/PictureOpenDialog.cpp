// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/PictureOpenDialog.h"

#include <algorithm>
#include <exception>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

#include "app/CenteredDialog.h"
#include "controls/ImageAdapter.h"
#include "graphics/PictureFormats.h"

namespace {

// A preview reads the whole file; larger files are not previewed.
constexpr qint64 kMaxPreviewFileBytes = 64 * 1024 * 1024;

} // namespace

namespace {

// The main extension of the JPEG format: "jpg".
QString JpegSuffix() {
    for (const TStandardPictureFormat& format : StandardPictureFormats())
        if (format.Jpeg) return QString::fromLatin1(format.Extensions.front().Name);
    return {};
}

} // namespace

QString OpenDialogFilter() {
    // Every name the picture layer reads goes into the patterns, so that the dialog lists
    // every file the program opens; a line's caption names the format's main extension.
    QStringList all;
    QStringList lines;
    for (const TStandardPictureFormat& format : StandardPictureFormats()) {
        QStringList patterns;
        for (const TFormatExtension& name : format.Extensions)
            patterns << QStringLiteral("*.") + QString::fromLatin1(name.Name);
        all << patterns;
        if (format.OpenFilterName)
            lines << QStringLiteral(" Images ") + QString::fromLatin1(format.OpenFilterName) +
                         QStringLiteral(" (") + patterns.first().toUpper() + QStringLiteral(")|") +
                         patterns.join(QLatin1Char(';'));
    }
    return QStringLiteral(" Toutes les images (*.*)|") + all.join(QLatin1Char(';')) +
           QLatin1Char('|') + lines.join(QLatin1Char('|'));
}

// Rewrites each pair in Qt's form: " Images Paintbrush (*.PCX)" with "*.pcx" becomes " Images
// Paintbrush (*.PCX) (*.pcx)", where the last parentheses hold the patterns. A last part without a
// partner is dropped.
QStringList NameFiltersOf(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        result << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

QString InitialPictureFolder() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

namespace {

// What a window manager's frame adds around a dialog, at most.
constexpr QSize kFrameAllowance(12, 40);

// The list's columns: the name takes what the others leave; size, type and date get room
// for what they show.
void WidenColumns(QFileDialog& dialog) {
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    QHeaderView* header = list->header();
    const QFontMetrics metrics(list->font());
    const QLocale locale;
    const int margin = 3 * metrics.averageCharWidth();
    const QString samples[] = {
        locale.formattedDataSize(999 * 1024 * 1024),
        QStringLiteral("Fichier pspimage"),
        locale.toString(QDateTime(QDate(2027, 12, 28), QTime(23, 58)), QLocale::ShortFormat),
    };
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const QFontMetrics headerMetrics(header->font());
    for (int column = 1; column <= 3 && column < header->count(); ++column) {
        const QString title = list->model()
                                  ? list->model()->headerData(column, Qt::Horizontal).toString()
                                  : QString();
        header->resizeSection(column, std::max(metrics.horizontalAdvance(samples[column - 1]),
                                               headerMetrics.horizontalAdvance(title)) +
                                          margin);
    }
    // The places beside the list show their names whole.
    auto* places = dialog.findChild<QWidget*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (places && splitter && splitter->count() == 2) {
        const int wide = metrics.horizontalAdvance(QStringLiteral("Ordinateur")) + 8 * margin / 3;
        splitter->setSizes({wide, dialog.width() - wide});
    }
}

} // namespace

QSize FileDialogSize(const QWidget* owner, std::optional<QPoint> topLeft) {
    QSize size(900, 560);
    const QRect area = AvailableScreenArea(owner);
    if (area.isEmpty()) return size;
    QSize room = area.size() - kFrameAllowance;
    if (topLeft)
        room = room.boundedTo(
            QSize(area.right() + 1 - topLeft->x(), area.bottom() + 1 - topLeft->y()) -
            kFrameAllowance);
    return size.boundedTo(room.expandedTo(QSize(320, 240)));
}

void FitFileDialog(QFileDialog& dialog, const QWidget* owner) {
    dialog.resize(FileDialogSize(owner));
    WidenColumns(dialog);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return;
    QObject::connect(&dialog, &QDialog::finished, name, [name] {
        if (QCompleter* completer = name->completer()) completer->popup()->hide();
    });
}

TPictureOpenDialog::TPictureOpenDialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("OpenDialog1"));
    setWindowTitle(QStringLiteral(" Ouvrir l' image "));
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The combo box shows the descriptions, which already name their patterns.
    setOption(QFileDialog::HideNameFilterDetails, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setDefaultSuffix(JpegSuffix());
    const QStringList filters = NameFiltersOf(OpenDialogFilter());
    setNameFilters(filters);
    selectNameFilter(filters.first());
    setDirectory(InitialPictureFolder());

    FPreview = new TImageAdapter(this);
    FPreview->setObjectName(QStringLiteral("OpenDialog1Preview"));
    FPreview->setFixedSize(180, 180);
    FPreview->setAutoFillBackground(true);
    QPalette pal = FPreview->palette();
    pal.setColor(QPalette::Window, Qt::white);
    FPreview->setPalette(pal);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(FPreview, 1, grid->columnCount(), Qt::AlignTop);
    FitFileDialog(*this, parent);
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
            if (QDir(folder) == directory()) SelectPendingFile(true);
        });
    connect(this, &QFileDialog::currentChanged, this, &TPictureOpenDialog::ShowPreview);
    // A name typed or set into the name field is previewed too, and the list keeps only
    // that file selected (the dialog would add it to the file selected before).
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (text.isEmpty()) return;
            ShowPreview(directory().absoluteFilePath(text));
            auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (!list || !list->selectionModel()) return;
            const QModelIndexList rows = list->selectionModel()->selectedRows();
            if (rows.size() < 2) return;
            const QString typed = QFileInfo(text).fileName();
            for (const QModelIndex& row : rows)
                if (row.data().toString() != typed)
                    list->selectionModel()->select(row, QItemSelectionModel::Deselect |
                                                            QItemSelectionModel::Rows);
        });
    // Qt trims the descriptions it is given; the list shows them as they are written.
    if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        const QStringList parts = OpenDialogFilter().split(QLatin1Char('|'));
        for (int i = 0; i < types->count() && 2 * i < parts.size(); ++i)
            types->setItemText(i, parts[2 * i]);
    }
}

bool TPictureOpenDialog::Execute() {
    FPreview->Picture().Clear();
    FPreviewPath.clear();
    const QFileInfo current(FFileName);
    FPendingSelection.clear();
    if (!FFileName.isEmpty() && current.isFile()) {
        // The name goes into the name field now, and the list selects it once it has read
        // the folder; a selection made before would stay beside a name typed meanwhile.
        setDirectory(current.absolutePath());
        FPendingSelection = current.fileName();
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(FPendingSelection);
            name->selectAll(); // a name typed replaces it
        }
        ShowPreview(current.absoluteFilePath());
    }
    if (exec() != QDialog::Accepted) return false;
    // A name typed over the file selected at the start is the one chosen, whatever the list
    // still shows selected.
    QStringList files = selectedFiles();
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        const QFileInfo typed(directory(), name->text());
        if (!name->text().isEmpty() && typed.isFile())
            files = QStringList{typed.absoluteFilePath()};
    }
    if (files.isEmpty()) return false;
    FFileName = files.first();
    return true;
}

void TPictureOpenDialog::SelectPendingFile(bool folderRead) {
    auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (FPendingSelection.isEmpty() || !name || name->text() != FPendingSelection) return;
    auto* model = findChild<QFileSystemModel*>();
    if (!model || !model->index(directory().absoluteFilePath(FPendingSelection)).isValid()) return;
    // The dialog selects in its list the files its name field names, as the name changes.
    name->clear();
    name->setText(FPendingSelection);
    name->selectAll(); // a name typed replaces it
    // Reading the folder may drop a selection made before it ends: once more then.
    if (folderRead) FPendingSelection.clear();
}

void TPictureOpenDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    // The folder may have been read already, before the dialog came up.
    QTimer::singleShot(0, this, [this] { SelectPendingFile(false); });
    FPlacingMoves = 1;
    emit OnShow();
}

bool TPictureOpenDialog::event(QEvent* event) {
    // The base class handles the event first, so the owner is told after Qt has processed the
    // activation.
    const bool result = QFileDialog::event(event);
    // A window manager frames the dialog after it came up; once the dialog is active its
    // frame is known, and the owner places the framed dialog again.
    if (event->type() == QEvent::WindowActivate && FPlacingMoves > 0 && isVisible()) {
        // Counted down before the signal, so an activation caused by the owner's handler does not
        // emit again.
        --FPlacingMoves;
        emit OnShow();
    }
    return result;
}

void TPictureOpenDialog::ShowPreview(const QString& path) {
    if (path == FPreviewPath) return;
    // Recorded before loading, so a file that fails to load is not read again until another path
    // has been shown.
    FPreviewPath = path;
    const QFileInfo info(path);
    // Folders and half-typed names are not files and empty the preview; a file of exactly 64 MiB
    // is still read.
    if (!info.isFile() || info.size() > kMaxPreviewFileBytes) {
        FPreview->Picture().Clear();
        return;
    }
    try {
        FPreview->Picture().LoadFromFile(path.toStdString());
    } catch (const std::exception&) {
        // Not a picture the program reads: no preview.
        FPreview->Picture().Clear();
    }
}
