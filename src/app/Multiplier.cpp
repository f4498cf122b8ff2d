// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Multiplier.h"

#include <atomic>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStandardPaths>

#include "app/CenteredDialog.h"
#include "app/Decorations.h"
#include "app/Fonts.h"
#include "app/Informations.h"
#include "app/MultiplierThumbnails.h"
#include "app/PictureButton.h"
#include "app/PictureOpenDialog.h"
#include "app/export/ExportLayouts.h"
#include "app/export/FolderExport.h"
#include "controls/ExTrackBar.h"
#include "controls/HelpContexts.h"
#include "controls/ImageAdapter.h"
#include "core/Processors.h"

// Outside any namespace, as Qt's resource macro requires.
static void InitBatchIcons() {
    Q_INIT_RESOURCE(batch);
}

namespace {

const QColor kBackground(94, 26, 31);

// The desktop's colours for panels and for thumbnail frames: button face and button shadow.
QColor ButtonFaceColour() {
    return QApplication::palette().color(QPalette::Button);
}
QColor ButtonShadowColour() {
    return QApplication::palette().color(QPalette::Dark);
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& box,
                 Qt::Alignment alignment) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(box);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setFont(MsSansSerifFont(11));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    return label;
}

// A quality as the window writes it: "80 %".
QString QualityText(int quality) {
    return QString::number(quality) + QStringLiteral(" %");
}

QLineEdit* NewHiddenEdit(QWidget* parent, const QString& name, int left, int top) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setGeometry(left, top, 201, 21);
    return edit;
}

} // namespace

struct TMultipleForm::TThumbnailWork {
    std::atomic<bool> Cancelled{false};
};

TMultipleForm::TMultipleForm(QWidget* parent)
    : TSecondaryForm(parent, QStringLiteral("MultipleForm"), kClientWidth, kClientHeight,
                     kBackground),
      FLayout(std::make_unique<TBatchLayout>()) {
    InitBatchIcons();
    SetHelpContext(this, hcMultiplier);
    setFont(MsSansSerifFont(11));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(8, 8, 308, 353);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setWidgetResizable(true);
    // A right-click on the scroll bar closes the window too, as anywhere else on it.
    ScrollBox1->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    SetBackground(ScrollBox1, kBackground);
    FThumbnailArea = new QWidget;
    FThumbnailArea->setObjectName(QStringLiteral("ScrollBox1Area"));
    SetBackground(FThumbnailArea, kBackground);
    ScrollBox1->setWidget(FThumbnailArea);
    SetBackground(ScrollBox1->viewport(), kBackground);

    Image1 = new TImageAdapter(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(367, 8, 308, 351);
    Image1->SetCenter(true);
    Image1->SetProportional(true);
    connect(Image1, &TImageAdapter::OnClick, this, &TMultipleForm::Image29Click);

    Image3 = new TPictureButton(this, QStringLiteral("Image3"), 326, 112,
                                QStringLiteral(":/icons/picture-folder.svg"),
                                QStringLiteral(" Ouvrir "), true);
    Image18 = new TPictureButton(this, QStringLiteral("Image18"), 326, 150,
                                 QStringLiteral(":/icons/picture-save.svg"),
                                 QStringLiteral(" Enregistrer "), true);
    Image29 = new TPictureButton(this, QStringLiteral("Image29"), 326, 188,
                                 QStringLiteral(":/icons/picture-info.svg"),
                                 QStringLiteral(" Informer "), true);
    Image8 = new TPictureButton(this, QStringLiteral("Image8"), 326, 226,
                                QStringLiteral(":/icons/picture-cross.svg"),
                                QStringLiteral(" Effacer "), true);
    connect(Image3, &TPictureButton::OnClick, this, &TMultipleForm::Image3Click);
    connect(Image18, &TPictureButton::OnClick, this, &TMultipleForm::Image18Click);
    connect(Image29, &TPictureButton::OnClick, this, &TMultipleForm::Image29Click);
    connect(Image8, &TPictureButton::OnClick, this, &TMultipleForm::Image8Click);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 368, 684, 73);
    Panel1->setFocusPolicy(Qt::TabFocus);
    SetBackground(Panel1, ButtonFaceColour());
    LabelSCALER = NewLabel(Panel1, QStringLiteral("LabelSCALER"),
                           QStringLiteral("Pourcentage de compression"), QRect(26, 8, 159, 13),
                           Qt::AlignLeft);
    LabelPOURCENT = NewLabel(Panel1, QStringLiteral("LabelPOURCENT"), QualityText(kExportQuality),
                             QRect(533, 8, 123, 13), Qt::AlignRight);

    CheckBoxKeepJpeg = new QCheckBox(QStringLiteral("Conserver les JPEG d'origine"), Panel1);
    CheckBoxKeepJpeg->setObjectName(QStringLiteral("CheckBoxKeepJpeg"));
    CheckBoxKeepJpeg->setGeometry(236, 5, 212, 17);

    TrackBarSCALER = new TExTrackBar(Panel1);
    TrackBarSCALER->setObjectName(QStringLiteral("TrackBarSCALER"));
    TrackBarSCALER->setGeometry(16, 22, 652, 41);
    TrackBarSCALER->setRange(0, 100);
    TrackBarSCALER->setSingleStep(10);
    TrackBarSCALER->setTickInterval(10);
    TrackBarSCALER->setTickPosition(QSlider::TicksBelow);
    TrackBarSCALER->SetLabels(true);
    TrackBarSCALER->SetLabelsInterval(10);
    TrackBarSCALER->SetLabelsFactor(1);
    TrackBarSCALER->SetLabelsFactorOperation(TLabelsFactorOperation::foMul);
    TrackBarSCALER->SetLabelsFirstLast(true);
    TrackBarSCALER->SetSelEnable(false);
    TrackBarSCALER->setFont(MsSansSerifFont(11));
    QPalette sliderPalette = TrackBarSCALER->palette();
    sliderPalette.setColor(QPalette::WindowText, Qt::black);
    sliderPalette.setColor(QPalette::Text, Qt::black);
    TrackBarSCALER->setPalette(sliderPalette);
    TrackBarSCALER->setValue(kExportQuality);
    connect(TrackBarSCALER, &QSlider::valueChanged, this, &TMultipleForm::TrackBarSCALERChange);
    connect(TrackBarSCALER, &TExTrackBar::OnEnter, this, &TMultipleForm::TrackBarSCALEREnter);

    EPathSource = NewHiddenEdit(this, QStringLiteral("EPathSource"), 721, 89);
    Edit1 = NewHiddenEdit(this, QStringLiteral("Edit1"), 721, 64);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(706, 113, 201, 216);
    setFocusProxy(EPathSource);

    FThumbnailPool.setMaxThreadCount(UsableProcessors());
}

TMultipleForm::~TMultipleForm() {
    // The workers post their results to this window: none may still run once it goes.
    CancelThumbnails();
    FThumbnailPool.waitForDone();
}

int TMultipleForm::PendingThumbnails() const {
    int pending = 0;
    for (const TThumbnail* thumbnail : FThumbnails)
        if (thumbnail->State() == TThumbnailState::tsPending) ++pending;
    return pending;
}

void TMultipleForm::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) FormShow();
    TSecondaryForm::showEvent(event);
}

void TMultipleForm::done(int result) {
    FormClose();
    TSecondaryForm::done(result);
}

void TMultipleForm::FormShow() {
    TrackBarSCALER->setValue(kExportQuality);
    LabelPOURCENT->setText(QualityText(kExportQuality));
    // Thumbnails left unfinished by a close are drawn now.
    QueueThumbnails();
}

void TMultipleForm::FormClose() {
    SetFolder({});
    CancelThumbnails();
}

void TMultipleForm::PopupMenu1Popup() {
    reject();
}

void TMultipleForm::TrackBarSCALERChange(int position) {
    LabelPOURCENT->setText(QualityText(position));
}

void TMultipleForm::TrackBarSCALEREnter() {
    Panel1->setFocus(Qt::OtherFocusReason);
}

QString TMultipleForm::ChooseFolder(const QString& title) {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (start.isEmpty() || !QFileInfo(start).isDir()) start = QDir::homePath();
    QFileDialog dialog(this, title, start);
    dialog.setObjectName(QStringLiteral("ChooseFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    FitFileDialog(dialog, this);
    CentreOnScreenWhenShown(&dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::cleanPath(chosen.first());
}

void TMultipleForm::Image3Click() {
    const QString folder = ChooseFolder(QStringLiteral("Sélectionner un répertoire"));
    if (!folder.isEmpty()) OpenFolder(folder);
}

void TMultipleForm::OpenFolder(const QString& folder) {
    const std::string path = folder.toStdString();

    SetFolder(folder);
    Image1->Picture().Clear();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FreeThumbnails();
    ScanFolder(path);
    LayOutThumbnails();
    QGuiApplication::restoreOverrideCursor();
    Panel1->setFocus(Qt::OtherFocusReason);
    QueueThumbnails();
}

void TMultipleForm::SetFolder(const QString& folder) {
    FFolder = folder;
    EPathSource->setText(folder);
    Edit1->setText(folder.isEmpty() ? QString()
                                    : QString::fromStdString(FolderOwnName(folder.toStdString())));
}

void TMultipleForm::ScanFolder(const std::string& folder) {
    // The thumbnails are the pages: the same files in the same order.
    FFilePaths = ExportPaths(folder);
    FileListBox1->clear();
    for (const std::string& path : FFilePaths)
        FileListBox1->addItem(QString::fromStdString(path.substr(path.rfind('/') + 1)));
}

void TMultipleForm::LayOutThumbnails() {
    const int count = static_cast<int>(FFilePaths.size());
    // The client width without a scroll bar: the box has no border.
    const TThumbnailGrid grid = ThumbnailGrid(count, ScrollBox1->width());
    FThumbnailArea->setMinimumHeight(grid.Rows * kThumbnailStep + kThumbnailGap);
    for (int i = 0; i < count; ++i) {
        auto* thumbnail = new TThumbnail(FThumbnailArea, i);
        thumbnail->move(ThumbnailPosition(grid, i));
        connect(thumbnail, &TThumbnail::OnMouseDown, this, &TMultipleForm::MDown);
        thumbnail->show();
        FThumbnails.push_back(thumbnail);
    }
}

void TMultipleForm::QueueThumbnails() {
    CancelThumbnails();
    auto work = std::make_shared<TThumbnailWork>();
    FThumbnailWork = work;
    const QColor background = kBackground;
    const QColor frame = ButtonShadowColour();
    for (TThumbnail* thumbnail : FThumbnails) {
        if (thumbnail->State() != TThumbnailState::tsPending) continue;
        const int index = thumbnail->Tag();
        const std::string path = FFilePaths[static_cast<std::size_t>(index)];
        FThumbnailPool.start([this, work, index, path, background, frame] {
            if (work->Cancelled) return;
            TThumbnailPicture picture = MakeThumbnail(path, kThumbnailSize, background, frame);
            if (work->Cancelled) return;
            QMetaObject::invokeMethod(
                this,
                [this, work, index, picture = std::move(picture)] {
                    if (work == FThumbnailWork && !work->Cancelled) ThumbnailMade(index, picture);
                },
                Qt::QueuedConnection);
        });
    }
}

void TMultipleForm::CancelThumbnails() {
    if (FThumbnailWork) FThumbnailWork->Cancelled = true;
    FThumbnailWork.reset();
    FThumbnailPool.clear();
}

void TMultipleForm::ThumbnailMade(int index, const TThumbnailPicture& picture) {
    if (index < 0 || index >= static_cast<int>(FThumbnails.size())) return;
    FThumbnails[static_cast<std::size_t>(index)]->SetPicture(picture);
}

void TMultipleForm::FreeThumbnails() {
    CancelThumbnails();
    for (TThumbnail* thumbnail : FThumbnails)
        delete thumbnail;
    FThumbnails.clear();
    FThumbnailArea->setMinimumHeight(0);
}

void TMultipleForm::MDown(TThumbnail* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int,
                          int) {
    if (button != Qt::LeftButton || !sender) return;
    const int index = sender->Tag();
    if (index < 0 || index >= static_cast<int>(FFilePaths.size())) return;
    const std::string& path = FFilePaths[static_cast<std::size_t>(index)];
    try {
        Image1->Picture().LoadFromFile(path);
    } catch (const EInvalidGraphic&) {
        Image1->Picture().Clear();
        return;
    }
    emit PictureChosen(QString::fromStdString(path), Image1->Picture().Graphic());
    TrackBarSCALER->setValue(kExportQuality);
}

void TMultipleForm::Image29Click() {
    if (!Image1->Picture().Graphic()) return;
    emit InformationRequested(Image1->Picture());
}

void TMultipleForm::Image8Click() {
    FreeThumbnails();
    Image1->Picture().Clear();
    SetFolder({});
}

QString TMultipleForm::PdfFileName() const {
    return QString::fromStdString(FolderPdfName(FFolder.toStdString()));
}
