// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Multiplier.h"

#include <atomic>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>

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
#include "core/HandOff.h"
#include "core/Processors.h"
#include "graphics/PictureFormats.h"

// Outside any namespace, as Qt's resource macro requires.
static void InitBatchIcons() {
    // Registers the resource under the name "batch". The constructor calls this before it makes
    // the buttons that take their pictures from ":/icons/".
    Q_INIT_RESOURCE(batch);
}

namespace {

const QColor kBackground(94, 26, 31);

// While a thumbnail is dragged within this many pixels of the box's top or bottom edge, or
// beyond it, the box scrolls by a step on every move and every tick of the timer.
constexpr int kDragScrollEdge = 24;
constexpr int kDragScrollStep = kThumbnailStep / 5;
// At 40 ms there are up to 25 ticks a second. With a fifth of a thumbnail step each, a pointer
// held still near an edge scrolls about five rows a second.
constexpr int kDragScrollMs = 40;

// The action belongs to the parent but is in no menu yet. Text after a tab in its caption is shown
// in the menu's shortcut column and sets no shortcut.
QAction* NewAction(QWidget* parent, const QString& name, const QString& text) {
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    return action;
}

// The desktop's colours for panels and for thumbnail frames: button face and button shadow.
QColor ButtonFaceColour() {
    return QApplication::palette().color(QPalette::Button);
}
QColor ButtonShadowColour() {
    return QApplication::palette().color(QPalette::Dark);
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

// The thumbnail pool's tasks go to its threads through Qt's own lock (core/HandOff.h).
constexpr char kThumbnailTasks = 0;

// State shared by the tasks of one QueueThumbnails call. Tasks hold it by shared pointer, so it
// outlives the window's own reference, and comparing pointers tells whether a result belongs to
// the current batch.
struct TMultipleForm::TThumbnailWork {
    // Atomic because the window's thread sets it while pool threads read it.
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
    // The area follows the viewport's width; its minimum height, set by PlaceThumbnails, is what
    // makes the scroll bar appear.
    ScrollBox1->setWidgetResizable(true);
    // A right-click on the scroll bar closes the window too, as anywhere else on it.
    ScrollBox1->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    SetBackground(ScrollBox1, kBackground);
    // Made without a parent because setWidget below takes ownership of it.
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
    // OpenFolder and TrackBarSCALEREnter park the keyboard focus on this panel.
    Panel1->setFocusPolicy(Qt::TabFocus);
    SetBackground(Panel1, ButtonFaceColour());
    LabelSCALER = NewPanelLabel(Panel1, QStringLiteral("LabelSCALER"),
                                QStringLiteral("Pourcentage de compression"), QRect(26, 8, 159, 13),
                                Qt::AlignLeft);
    LabelPOURCENT =
        NewPanelLabel(Panel1, QStringLiteral("LabelPOURCENT"), QualityText(kExportQuality),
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
    // Set before the signal is connected, so TrackBarSCALERChange does not run during
    // construction; the label already shows this quality.
    TrackBarSCALER->setValue(kExportQuality);
    connect(TrackBarSCALER, &QSlider::valueChanged, this, &TMultipleForm::TrackBarSCALERChange);
    connect(TrackBarSCALER, &TExTrackBar::OnEnter, this, &TMultipleForm::TrackBarSCALEREnter);

    EPathSource = NewHiddenEdit(this, QStringLiteral("EPathSource"), 721, 89);
    Edit1 = NewHiddenEdit(this, QStringLiteral("Edit1"), 721, 64);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(706, 113, 201, 216);
    // Focus given to the window itself goes to this field.
    setFocusProxy(EPathSource);

    // The page commands; the keys are answered by keyPressEvent, the menu shows them.
    PopupMenuPages = new QMenu(this);
    PopupMenuPages->setObjectName(QStringLiteral("PopupMenuPages"));
    ActionTurnRight = NewAction(this, QStringLiteral("ActionTurnRight"),
                                QStringLiteral("Tourner d'un quart à droite\tCtrl+Droite"));
    ActionTurnLeft = NewAction(this, QStringLiteral("ActionTurnLeft"),
                               QStringLiteral("Tourner d'un quart à gauche\tCtrl+Gauche"));
    ActionRemove = NewAction(this, QStringLiteral("ActionRemove"),
                             QStringLiteral("Retirer de la liste\tSuppr"));
    ActionRestore = NewAction(this, QStringLiteral("ActionRestore"),
                              QStringLiteral("Rétablir l'ordre d'origine"));
    PopupMenuPages->addAction(ActionTurnRight);
    PopupMenuPages->addAction(ActionTurnLeft);
    PopupMenuPages->addAction(ActionRemove);
    PopupMenuPages->addSeparator();
    PopupMenuPages->addAction(ActionRestore);
    connect(ActionTurnRight, &QAction::triggered, this, [this] { TurnCurrentPage(1); });
    connect(ActionTurnLeft, &QAction::triggered, this, [this] { TurnCurrentPage(-1); });
    connect(ActionRemove, &QAction::triggered, this, &TMultipleForm::RemoveCurrentPage);
    connect(ActionRestore, &QAction::triggered, this, &TMultipleForm::RestorePageOrder);

    FDragScrollTimer = new QTimer(this);
    FDragScrollTimer->setInterval(kDragScrollMs);
    connect(FDragScrollTimer, &QTimer::timeout, this, &TMultipleForm::DragScrollStep);

    FThumbnailPool.setMaxThreadCount(UsableProcessors());
}

TMultipleForm::~TMultipleForm() {
    // The workers post their results to this window: none may still run once it goes.
    CancelThumbnails();
    // Clearing the pool drops only tasks that have not started. Those already running hold a
    // pointer to this window, so they have to end first; results they have queued are discarded by
    // Qt together with the window.
    FThumbnailPool.waitForDone();
}

// Counts over the full set, so thumbnails of pages removed from the list are included while they
// are pending.
int TMultipleForm::PendingThumbnails() const {
    int pending = 0;
    for (const TThumbnail* thumbnail : FAllThumbnails)
        if (thumbnail->State() == TThumbnailState::tsPending) ++pending;
    return pending;
}

// When this returns the tasks have ended, but their results may still wait in the event queue. The
// thumbnails change state only once the window's event loop has delivered them.
void TMultipleForm::WaitForThumbnailWorkers() {
    FThumbnailPool.waitForDone();
}

void TMultipleForm::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. They must not reset the quality the user chose.
    if (!event->spontaneous()) FormShow();
    TSecondaryForm::showEvent(event);
}

// QDialog's accept and reject both end here, so the pending drawing is cancelled whichever way the
// dialog finishes.
void TMultipleForm::done(int result) {
    FormClose();
    TSecondaryForm::done(result);
}

void TMultipleForm::FormShow() {
    TrackBarSCALER->setValue(kExportQuality);
    // Written directly as well, since the slider signals nothing when its value does not change.
    LabelPOURCENT->setText(QualityText(kExportQuality));
    // Thumbnails left unfinished by a close are drawn now.
    QueueThumbnails();
}

void TMultipleForm::FormClose() {
    // The folder stays with its thumbnails: the window shown again exports what it shows.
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

// Returns the cleaned path of the folder chosen, or an empty string when the dialog is cancelled.
QString TMultipleForm::ChooseFolder(const QString& title) {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The desktop location can be a path that does not exist, hence the check and the fall back to
    // the home folder.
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

// Replaces the whole content of the window. The old thumbnails go before the scan, because their
// tags index the page list the scan replaces. Drawing is queued last, once the new thumbnails
// exist and the pointer is back to normal.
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

// The one place where the folder and the two fields that show it change, so they stay in step. An
// empty folder empties both fields.
void TMultipleForm::SetFolder(const QString& folder) {
    FFolder = folder;
    EPathSource->setText(folder);
    Edit1->setText(folder.isEmpty() ? QString()
                                    : QString::fromStdString(FolderOwnName(folder.toStdString())));
}

void TMultipleForm::ScanFolder(const std::string& folder) {
    // The thumbnails are the pages: the same files in the same order.
    FFilePaths = ExportPaths(folder);
    // The arrangement starts afresh, so moves, turns and removals made in the previous folder do
    // not carry over.
    FArrangement.Reset(PageSourcesOf(FFilePaths));
    SetCurrent(-1);
    FileListBox1->clear();
    // Shows the part after the last slash: "/a/b.jpg" gives "b.jpg". Without a slash, npos + 1
    // wraps to 0 and the whole path is kept.
    for (const std::string& path : FFilePaths)
        FileListBox1->addItem(QString::fromStdString(path.substr(path.rfind('/') + 1)));
}

// Makes one thumbnail for each page in natural order, so that a page's natural index is also its
// place in FAllThumbnails. The rest of the window relies on this to go from a tag to a page and
// back.
void TMultipleForm::LayOutThumbnails() {
    for (int i = 0; i < FArrangement.NaturalCount(); ++i) {
        auto* thumbnail = new TThumbnail(FThumbnailArea, i);
        connect(thumbnail, &TThumbnail::OnMouseDown, this, &TMultipleForm::MDown);
        connect(thumbnail, &TThumbnail::OnMouseMove, this, &TMultipleForm::MMove);
        connect(thumbnail, &TThumbnail::OnMouseUp, this, &TMultipleForm::MUp);
        connect(thumbnail, &TThumbnail::OnContextMenu, this, &TMultipleForm::ThumbnailContextMenu);
        // Lets eventFilter see the keys pressed while this thumbnail has the focus.
        thumbnail->installEventFilter(this);
        FAllThumbnails.push_back(thumbnail);
    }
    PlaceThumbnails();
}

// Brings the widgets in line with the arrangement. FThumbnails is rebuilt in display order, while
// FAllThumbnails keeps its natural order and its removed pages, which are only hidden. It is
// called after a move, a removal or a restore, and on each step of a drag.
void TMultipleForm::PlaceThumbnails() {
    const int count = FArrangement.Count();
    // The client width without a scroll bar: the box has no border.
    const TThumbnailGrid grid = ThumbnailGrid(count, ScrollBox1->width());
    FThumbnailArea->setMinimumHeight(grid.Rows * kThumbnailStep + kThumbnailGap);
    std::vector<bool> shown(FAllThumbnails.size(), false);
    FThumbnails.clear();
    // Counted apart from the position, because a drag skips one page and leaves one cell free.
    int cell = 0;
    for (int at = 0; at < count; ++at) {
        const int natural = FArrangement.NaturalIndex(at);
        TThumbnail* thumbnail = FAllThumbnails[static_cast<std::size_t>(natural)];
        shown[static_cast<std::size_t>(natural)] = true;
        FThumbnails.push_back(thumbnail);
        thumbnail->SetQuarterTurns(FArrangement.QuarterTurns(at));
        if (FDragging && thumbnail == FDragged) continue; // it follows the pointer
        // Keeps the drop cell open. With A, B, C, D and A dragged over cell 2, B goes to cell 0, C
        // to 1 and D to 3.
        if (FDragging && cell == FDropCell) ++cell;
        thumbnail->move(ThumbnailPosition(grid, cell++));
    }
    for (std::size_t i = 0; i < FAllThumbnails.size(); ++i)
        FAllThumbnails[i]->setVisible(shown[i]);
}

// Starts a new batch for the thumbnails still pending, so a window closed midway picks up where it
// stopped. The previous batch is cancelled first, which keeps a page from being queued twice.
void TMultipleForm::QueueThumbnails() {
    CancelThumbnails();
    auto work = std::make_shared<TThumbnailWork>();
    FThumbnailWork = work;
    const QColor background = kBackground;
    // The palette is read here, on the window's thread; the tasks get copies of the colours.
    const QColor frame = ButtonShadowColour();
    // Drawn with the screen's pixels, so that they are sharp on a dense screen too.
    const qreal ratio = devicePixelRatioF();
    for (TThumbnail* thumbnail : FAllThumbnails) {
        if (thumbnail->State() != TThumbnailState::tsPending) continue;
        const int index = thumbnail->Tag();
        const TPageSource& page = FArrangement.NaturalPages()[static_cast<std::size_t>(index)];
        // The path and page number are captured by value, so a running task does not depend on the
        // arrangement, which may be reset meanwhile.
        std::function<void()> task = [this, work, index, path = page.FileName,
                                      pageNumber = page.Page, background, frame, ratio] {
            TakeOver(&kThumbnailTasks);
            // Checked before the costly drawing, and again after it so that a stale picture is not
            // posted.
            if (work->Cancelled) return;
            TThumbnailPicture picture =
                MakeThumbnail(path, kThumbnailSize, background, frame, pageNumber, ratio);
            if (work->Cancelled) return;
            // Widgets may be touched only on the window's thread, so the picture travels there as
            // a queued call.
            QMetaObject::invokeMethod(
                this,
                [this, work, index, picture = std::move(picture)] {
                    // The batch can be cancelled while the call waits in the queue. By then the
                    // same index could name a page of another folder.
                    if (work == FThumbnailWork && !work->Cancelled) ThumbnailMade(index, picture);
                },
                Qt::QueuedConnection);
        };
        // Pairs with TakeOver at the head of the task, on the same key, and so has to come before
        // the task is started.
        HandOver(&kThumbnailTasks);
        FThumbnailPool.start(std::move(task));
    }
}

// Does not wait: waiting tasks are dropped, while running ones finish and find the flag set.
// Calling it with no batch under way is harmless to the state, as the pointer is simply left null.
void TMultipleForm::CancelThumbnails() {
    if (FThumbnailWork) FThumbnailWork->Cancelled = true;
    FThumbnailWork.reset();
    FThumbnailPool.clear();
}

void TMultipleForm::ThumbnailMade(int index, const TThumbnailPicture& picture) {
    // Guards the lookup against an index outside the current set of thumbnails.
    if (index < 0 || index >= static_cast<int>(FAllThumbnails.size())) return;
    FAllThumbnails[static_cast<std::size_t>(index)]->SetPicture(picture);
}

// The drawing is cancelled and the drag ended before anything is deleted, because FDragged points
// at one of these widgets.
void TMultipleForm::FreeThumbnails() {
    CancelThumbnails();
    EndDrag();
    for (TThumbnail* thumbnail : FAllThumbnails)
        delete thumbnail;
    FAllThumbnails.clear();
    FThumbnails.clear();
    // Comes after the list is emptied, so SetCurrent finds no old thumbnail and does not touch a
    // deleted one.
    SetCurrent(-1);
    FThumbnailArea->setMinimumHeight(0);
}

// Takes a natural index, not a display position, so the selection stays on its page when pages
// move. An index without a thumbnail, such as -1, selects nothing.
void TMultipleForm::SetCurrent(int index) {
    const auto thumbnailOf = [this](int i) -> TThumbnail* {
        return i >= 0 && static_cast<std::size_t>(i) < FAllThumbnails.size()
                   ? FAllThumbnails[static_cast<std::size_t>(i)]
                   : nullptr;
    };
    if (TThumbnail* old = thumbnailOf(FCurrent)) old->SetSelected(false);
    FCurrent = index;
    if (TThumbnail* current = thumbnailOf(FCurrent)) current->SetSelected(true);
}

// Null when nothing is selected or the selected page is no longer in the arrangement.
TThumbnail* TMultipleForm::CurrentThumbnail() const {
    return FArrangement.PositionOf(FCurrent) >= 0
               ? FAllThumbnails[static_cast<std::size_t>(FCurrent)]
               : nullptr;
}

// A left press selects the page, gets a possible drag ready and shows the page in Image1. The drag
// itself starts only in MMove, so a plain click moves nothing.
void TMultipleForm::MDown(TThumbnail* sender, Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                          int y) {
    if (button != Qt::LeftButton || !sender) return;
    const int index = sender->Tag();
    if (index < 0 || index >= FArrangement.NaturalCount()) return;
    SetCurrent(index);
    FDragged = sender;
    FDragging = false;
    FGrabOffset = QPoint(x, y);
    // Kept in the area's coordinates, so that MMove can measure the distance from the same origin.
    FPressPosition = sender->mapTo(FThumbnailArea, FGrabOffset);
    // The page keys go to the thumbnail clicked (see eventFilter).
    sender->setFocus(Qt::MouseFocusReason);
    const TPageSource& page = FArrangement.NaturalPages()[static_cast<std::size_t>(index)];
    const std::string& path = page.FileName;
    try {
        Image1->Picture().AdoptGraphic(ReadPicturePage(path, page.Page));
    } catch (const EInvalidGraphic&) {
        // For a page that cannot be read the preview is emptied, and neither the signal nor the
        // quality reset below takes place. The page stays selected and can still be dragged.
        Image1->Picture().Clear();
        return;
    }
    emit PictureChosen(QString::fromStdString(path), Image1->Picture().Graphic());
    TrackBarSCALER->setValue(kExportQuality);
}

void TMultipleForm::Image29Click() {
    // Without a picture in the preview there is nothing to inform about.
    if (!Image1->Picture().Graphic()) return;
    emit InformationRequested(Image1->Picture());
}

void TMultipleForm::MMove(TThumbnail* sender, const QPoint& position) {
    if (!sender || sender != FDragged) return;
    if (!FDragging) {
        const QPoint moved = sender->mapTo(FThumbnailArea, position) - FPressPosition;
        // Small tremors of the hand stay a click. With a drag distance of 10, a shift of (4, 5)
        // counts 9 and is ignored, while (6, 5) counts 11 and starts the drag.
        if (moved.manhattanLength() < QApplication::startDragDistance()) return;
        FDragging = true;
        // Raised so that it passes over its neighbours.
        FDragged->raise();
    }
    DragTo(sender->mapTo(ScrollBox1->viewport(), position), true);
}

void TMultipleForm::MUp(TThumbnail* sender, Qt::MouseButton button, const QPoint& position) {
    if (button != Qt::LeftButton || !sender || sender != FDragged) return;
    if (FDragging) {
        // The drop cell is worked out once more for the release point, without scrolling, which
        // would slide another cell under the pointer at the last moment.
        DragTo(sender->mapTo(ScrollBox1->viewport(), position), false);
        const int from = FArrangement.PositionOf(FDragged->Tag());
        FArrangement.Move(from, FDropCell);
    }
    // The drag ends before the layout, so the dropped thumbnail gets a cell like the others and no
    // gap is kept open.
    EndDrag();
    PlaceThumbnails();
}

void TMultipleForm::EndDrag() {
    FDragged = nullptr;
    FDragging = false;
    FDragScrollTimer->stop();
}

// Turns a point of the area into a cell that a page can occupy; points outside the grid go to the
// nearest column and row. In a grid of 3 columns with 8 pages, row 2 and column 2 give 8, which is
// limited to 7, the last page.
int TMultipleForm::CellAt(const QPoint& areaPosition) const {
    const int count = FArrangement.Count();
    const TThumbnailGrid grid = ThumbnailGrid(count, ScrollBox1->width());
    // With no pages the limit below would be -1.
    if (count == 0) return 0;
    const int column =
        std::clamp((areaPosition.x() - kThumbnailGap) / kThumbnailStep, 0, grid.Columns - 1);
    const int row = std::max(0, areaPosition.y() - kThumbnailGap) / kThumbnailStep;
    return std::min(row * grid.Columns + column, count - 1);
}

// One step of a drag: scroll if asked and near an edge, move the thumbnail, find the drop cell and
// make room there. MMove and the timer ask for scrolling, MUp does not.
void TMultipleForm::DragTo(const QPoint& viewportPosition, bool scroll) {
    FDragPosition = viewportPosition;
    const QWidget* viewport = ScrollBox1->viewport();
    const int y = viewportPosition.y();
    // In a viewport 353 high these are y below 24 and y from 329 on, including points outside it.
    const bool nearEdge = y < kDragScrollEdge || y >= viewport->height() - kDragScrollEdge;
    if (nearEdge && scroll) {
        QScrollBar* bar = ScrollBox1->verticalScrollBar();
        bar->setValue(bar->value() + (y < kDragScrollEdge ? -kDragScrollStep : kDragScrollStep));
    }
    if (nearEdge && !FDragScrollTimer->isActive()) FDragScrollTimer->start();
    if (!nearEdge) FDragScrollTimer->stop();
    // Mapped after the scrolling, which shifts the area under a pointer that has not moved.
    const QPoint inArea = FThumbnailArea->mapFrom(viewport, viewportPosition);
    FDragged->move(inArea - FGrabOffset);
    FDropCell = CellAt(inArea);
    PlaceThumbnails();
}

// Repeats the step at the last known position, so scrolling goes on while the pointer rests and
// sends no moves.
void TMultipleForm::DragScrollStep() {
    if (FDragging)
        DragTo(FDragPosition, true);
    else
        FDragScrollTimer->stop();
}

void TMultipleForm::ThumbnailContextMenu(TThumbnail* sender, const QPoint& globalPosition) {
    // During a drag the menu stays shut, as its commands would change the arrangement under the
    // moving thumbnail.
    if (!sender || FDragging) return;
    SetCurrent(sender->Tag());
    PopupMenuPages->popup(globalPosition);
}

void TMultipleForm::TurnCurrentPage(int quarterTurns) {
    const int at = FArrangement.PositionOf(FCurrent);
    if (at < 0) return;
    FArrangement.Turn(at, quarterTurns);
    // A turn changes no cell, so this one thumbnail is updated without a new layout.
    FAllThumbnails[static_cast<std::size_t>(FCurrent)]->SetQuarterTurns(
        FArrangement.QuarterTurns(at));
}

void TMultipleForm::RemoveCurrentPage() {
    const int at = FArrangement.PositionOf(FCurrent);
    if (at < 0) return;
    FArrangement.Remove(at);
    // The next page becomes the current one, so that Delete goes on down the grid.
    SetCurrent(FArrangement.NaturalIndex(std::min(at, FArrangement.Count() - 1)));
    PlaceThumbnails();
    // The thumbnail just hidden can no longer hold the focus, and the next key press has to reach
    // the new current page.
    if (TThumbnail* current = CurrentThumbnail()) current->setFocus(Qt::OtherFocusReason);
}

// Removed pages can come back at once because their thumbnails were hidden, not deleted; the new
// layout shows them and sets their turns again.
void TMultipleForm::RestorePageOrder() {
    FArrangement.Restore();
    PlaceThumbnails();
}

// Returns whether the key is one of the page commands, even when no page is current and the
// command did nothing.
bool TMultipleForm::PageKey(const QKeyEvent* event) {
    // Keys of the numeric pad carry this extra flag; without masking it, its arrows and Delete
    // would not match.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        RemoveCurrentPage();
    } else if ((event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) &&
               modifiers == Qt::ControlModifier) {
        TurnCurrentPage(event->key() == Qt::Key_Right ? 1 : -1);
    } else {
        return false;
    }
    return true;
}

void TMultipleForm::keyPressEvent(QKeyEvent* event) {
    if (PageKey(event))
        event->accept();
    else
        TSecondaryForm::keyPressEvent(event);
}

bool TMultipleForm::eventFilter(QObject* watched, QEvent* event) {
    // A thumbnail with the focus answers the page keys before the scroll box takes the
    // arrows for itself.
    if (event->type() == QEvent::KeyPress && qobject_cast<TThumbnail*>(watched))
        return PageKey(static_cast<QKeyEvent*>(event));
    return TSecondaryForm::eventFilter(watched, event);
}

// Empties the window. The thumbnails go first, while their tags still match the arrangement.
void TMultipleForm::Image8Click() {
    FreeThumbnails();
    FArrangement.Reset({});
    Image1->Picture().Clear();
    SetFolder({});
}

// The name follows from the current folder alone, so reordering or removing pages does not change
// it.
QString TMultipleForm::PdfFileName() const {
    return QString::fromStdString(FolderPdfName(FFolder.toStdString()));
}
