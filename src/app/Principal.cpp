// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Principal.h"

#include <exception>
#include <memory>
#include <new>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QScreen>
#include <QUrl>

#include "app/CenteredDialog.h"
#include "app/Decorations.h"
#include "app/Fonts.h"
#include "app/MessageText.h"
#include "app/PictureButton.h"
#include "app/PictureOpenDialog.h"
#include "app/ProgramStart.h"
#include "controls/ExTrackBar.h"
#include "controls/HHComp.h"
#include "controls/HelpContexts.h"
#include "controls/ImageAdapter.h"
#include "controls/ImageColorizer.h"
#include "controls/TitleBar.h"
#include "graphics/PictureFormats.h"

// The main window's pictures live in the app library; a static library's resources are
// registered by hand.
static void InitMainWindowPictures() {
    // The macro declares a registration function at the place where it is expanded, so it must
    // stand outside every namespace. That is why this helper comes before the unnamed one.
    // Registering has to precede the first use of a ":/icons/..." path.
    Q_INIT_RESOURCE(main);
}

namespace {

const QColor kWindowColour(148, 39, 48);
const QColor kBandColour(94, 26, 31);
const QColor kPanelColour(236, 233, 216); // the colour of button faces
const QColor kCreditColour(255, 255, 232);
const QColor kLinkHoverColour(255, 255, 128);

const QString kQuitQuestion =
    QStringLiteral("Voulez-vous vraiment quitter le programme ?           ");

// Works on a copy of the widget's palette and replaces the WindowText role alone, so a background
// given to the widget earlier stays in force.
void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    widget->setPalette(pal);
}

// The label is sized to its text in the font it inherits from its parent at this moment. The font
// must therefore be set on the window before labels are made: a later change would not resize
// them.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// "Le fichier « name » n'a pas pu être ouvert." and why, as the lower layers say it.
QString OpenFailureText(const QString& fileName, const QString& reason) {
    // The reason becomes a sentence: "damaged file" gets a full stop, while a text already ending
    // in "." or "!" is kept as it is.
    QString why = reason;
    if (!why.endsWith(QLatin1Char('.')) && !why.endsWith(QLatin1Char('!'))) why += QLatin1Char('.');
    // Both values go in with one call to arg(), which replaces the markers in a single pass. With
    // two chained calls, a file named "a%2.bmp" would have its own "%2" replaced by the reason.
    return QStringLiteral("Le fichier \u00AB %1 \u00BB n'a pas pu \u00EAtre ouvert.\n\n%2")
        .arg(fileName, why);
}

} // namespace

// The order of the steps matters. The resources are registered before artwork asks for them, the
// font is set before labels measure their text, and the commands are connected once all the
// controls and the open dialog exist.
TPrincipalForm::TPrincipalForm(QWidget* parent) : QWidget(parent) {
    InitMainWindowPictures();
    setObjectName(QStringLiteral("PrincipalForm"));
    setWindowTitle(kApplicationTitle);
    Titlebar1 = new TTitlebar(this);
    Titlebar1->SetVisible(false);
    // The children are placed at absolute coordinates, with no layout to move them, so the client
    // area is held at exactly 770 x 568.
    setFixedSize(kClientWidth, kClientHeight);
    SetBackground(this, kWindowColour);
    setFont(MsSansSerifFont(11));
    // Closing the main window ends the program. Qt draws every window double-buffered.
    setAttribute(Qt::WA_QuitOnClose, true);
    // Without this, Qt sends the window no drag events and dragEnterEvent and dropEvent do not
    // run.
    setAcceptDrops(true);
    SetHelpContext(this, hcPrincipal); // F1 opens the main window's page
    OnTerminate = [] { QCoreApplication::quit(); };

    // Siblings made later lie above: the band first, the panel above it, then the rest.
    CreateFooter();
    CreateSliders();
    CreatePanes();
    CreateButtons();

    HHComp1 = new THHComp(this);
    HHComp1->setObjectName(QStringLiteral("HHComp1"));
    HHComp1->SetHelpFile(QStringLiteral("Lumivel.chm"));
    HHComp1->Loaded();
    OpenDialog1 = new TPictureOpenDialog(this);
    // Copies the pointers of buttons, sliders and dialog as they stand now. A control created
    // after this call would still be null there: its signals would not be connected, and giving it
    // a shortcut would dereference null.
    ConnectCommands();
    // The keyboard starts on " Ouvrir ", the first thing to do.
    Image8->setFocus(Qt::OtherFocusReason);
}

TPrincipalForm::~TPrincipalForm() = default;

// The panes are squares of 321 pixels, from 40 to 361 and from 409 to 730. The 48 pixels between
// them hold the middle button column, whose left edge is at 369; the outer columns stand at 4 and
// 734.
void TPrincipalForm::CreatePanes() {
    Image1 = new TImageColorizer(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(40, 16, 321, 321);
    Image1->SetCenter(true);
    Image1->SetProportional(true);

    Image2 = new TImageAdapter(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(409, 16, 321, 321);
    Image2->SetCenter(true);
    Image2->SetProportional(true);
}

void TPrincipalForm::CreateSliders() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The panel runs from -4 to 773, past both sides of the 770-pixel window, so its left and
    // right edges are out of sight. Its children count from its own corner: a slider at 16 appears
    // at 12 in the window.
    Panel1->setGeometry(-4, 352, 777, 73);
    SetBackground(Panel1, kPanelColour);
    SetTextColour(Panel1, Qt::black);

    Label4 = MakeLabel(Panel1, QStringLiteral("Label4"), QStringLiteral("Luminosité"), 26, 8);
    Label3 = MakeLabel(Panel1, QStringLiteral("Label3"), QStringLiteral("Contraste"), 278, 8);
    Label2 = MakeLabel(Panel1, QStringLiteral("Label2"), QStringLiteral("Saturation"), 530, 8);

    struct TValueLabel {
        // A reference to the window's member pointer, so that the loop below fills the member
        // itself and not a copy. The tables of sliders, buttons and icons work the same way.
        QLabel*& Label;
        const char* Name;
        int Left;
        int Width;
    };
    for (const TValueLabel& v : {TValueLabel{LabelLUMINOSITE, "LabelLUMINOSITE", 196, 50},
                                 TValueLabel{LabelCONTRASTE, "LabelCONTRASTE", 453, 45},
                                 TValueLabel{LabelSATURATION, "LabelSATURATION", 701, 48}}) {
        // The text is given here because the sliders' start at 0 does not write it: no change
        // handler is connected yet, and setting a slider to the value it already has emits no
        // signal.
        v.Label = new QLabel(QStringLiteral("0"), Panel1);
        v.Label->setObjectName(QString::fromLatin1(v.Name));
        v.Label->setGeometry(v.Left, 8, v.Width, 13);
        v.Label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    struct TSlider {
        TExTrackBar*& Slider;
        const char* Name;
        int Left;
    };
    // Made in their tab order: contrast, saturation, brightness.
    for (const TSlider& s : {TSlider{TrackBarCONTRASTE, "TrackBarCONTRASTE", 268},
                             TSlider{TrackBarSATURATION, "TrackBarSATURATION", 520},
                             TSlider{TrackBarLUMINOSITE, "TrackBarLUMINOSITE", 16}}) {
        auto* slider = new TExTrackBar(Panel1);
        s.Slider = slider;
        slider->setObjectName(QString::fromLatin1(s.Name));
        slider->setGeometry(s.Left, 22, 241, 41);
        // The range comes before the value, since a slider clamps its value to the range in force,
        // and a new one covers only 0 to 99.
        slider->setRange(-255, 255);
        slider->setValue(0);
        slider->setTickPosition(QSlider::TicksBelow);
        // The range spans 510 steps, so an interval of 51 gives ten equal parts and puts a tick
        // exactly on zero: -255 + 5 x 51 = 0.
        slider->setTickInterval(51);
        slider->setSingleStep(10);
        slider->setPageStep(2);
        slider->SetLabelsInterval(255);
        slider->SetLabelsFactor(1);
        slider->SetLabelsFactorOperation(TLabelsFactorOperation::foMul);
        slider->SetLabelsText(QString());
        slider->SetLabelsFirstLast(true);
        slider->SetLabels(true);
        slider->SetSelEnable(false);
        slider->setFont(MsSansSerifFont(11));
        SetBackground(slider, kPanelColour);
        SetTextColour(slider, Qt::black);
    }
}

void TPrincipalForm::CreateButtons() {
    struct TButton {
        TPictureButton*& Button;
        const char* Name;
        int Left;
        int Top;
        const char* Icon;
        QString Hint;
        bool ShowHint;
    };
    // Rows are 38 pixels apart (26, 64, 102 and so on to 292). The table's order is also the order
    // of creation, which Qt takes as the default order for moving the focus. A new entry needs its
    // handler in ConnectCommands as well.
    const TButton buttons[] = {
        // Commands on the left pane.
        {Image6, "Image6", 4, 64, "page-blank", QStringLiteral(" Effacer "), true},
        {Image31, "Image31", 4, 102, "page-refresh", QStringLiteral(" Rafraîchir "), true},
        {Image4, "Image4", 4, 140, "page-cut", QStringLiteral(" Couper "), true},
        {Image32, "Image32", 4, 178, "page-copy", QStringLiteral(" Copier "), true},
        {Image5, "Image5", 4, 216, "page-paste", QStringLiteral(" Coller "), true},
        {Image14, "Image14", 4, 254, "printer", QStringLiteral(" Imprimer "), true},
        {Image26, "Image26", 4, 292, "picture-zoom", QStringLiteral(" Agrandir "), true},
        // File and window commands.
        {Image8, "Image8", 369, 26, "picture-open", QStringLiteral(" Ouvrir "), true},
        {Image20, "Image20", 369, 64, "picture-convert", QStringLiteral(" Convertir "), true},
        {Image23, "Image23", 369, 102, "picture-save", QStringLiteral(" Enregistrer "), true},
        {Image29, "Image29", 369, 140, "picture-info", QStringLiteral(" Informer "), true},
        {Image30, "Image30", 369, 178, "picture", QStringLiteral(" Multiplier "), true},
        {Image33, "Image33", 369, 216, "help", QStringLiteral(" Aide "), true},
        {Image18, "Image18", 369, 254, "about", QStringLiteral(" À propos "), true},
        {Image28, "Image28", 369, 292, "quit", QStringLiteral(" Quitter "), true},
        // Commands on the right pane.
        {Image17, "Image17", 734, 64, "page-blank", QStringLiteral(" Effacer "), true},
        {Image16, "Image16", 734, 102, "page", QStringLiteral(" Exporter "), true},
        {Image7, "Image7", 734, 140, "page-cut", QStringLiteral(" Couper "), true},
        {Image9, "Image9", 734, 178, "page-copy", QStringLiteral(" Copier "), true},
        {Image10, "Image10", 734, 216, "page-paste", QStringLiteral(" Coller "), true},
        {Image22, "Image22", 734, 254, "printer", QStringLiteral(" Imprimer "), true},
    };
    for (const TButton& b : buttons)
        b.Button = new TPictureButton(this, QString::fromLatin1(b.Name), b.Left, b.Top,
                                      QStringLiteral(":/icons/%1.svg").arg(QLatin1String(b.Icon)),
                                      b.Hint, b.ShowHint);
}

void TPrincipalForm::CreateFooter() {
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    // The band ends at the bottom of the window: 418 + 150 = 568. Its top 7 pixels lie under the
    // slider panel, which reaches down to 352 + 73 = 425 and is made later.
    Label5->setGeometry(0, 418, 770, 150);
    SetBackground(Label5, kBandColour);

    Image3 = new TArtwork(this, QStringLiteral("Image3"), QRect(152, 428, 465, 78),
                          QStringLiteral(":/icons/banner.svg"));
    // The two bars mirror each other, 16 pixels from the window's sides: 577 + 177 = 754 = 770 -
    // 16. Both overlap the ends of the banner, which spans 152 to 617, and lie over it because
    // they are made after it. The emblem in turn lies over the right bar.
    Image11 = new TArtwork(this, QStringLiteral("Image11"), QRect(16, 452, 177, 33),
                           QStringLiteral(":/icons/bar.svg"));
    Image12 = new TArtwork(this, QStringLiteral("Image12"), QRect(577, 452, 177, 33),
                           QStringLiteral(":/icons/bar.svg"));
    Image24 = new TArtwork(this, QStringLiteral("Image24"), QRect(625, 448, 80, 80),
                           QStringLiteral(":/icons/pdf-emblem.svg"));

    // Decorative icons: a hand cursor, no command.
    struct TIcon {
        TPictureButton*& Icon;
        const char* Name;
        int Left;
        int Top;
        const char* Svg;
        QString Hint;
    };
    const TIcon icons[] = {
        {Image21, "Image21", 48, 452, "picture-open", QString()},
        {Image19, "Image19", 88, 452, "picture-convert", QString()},
        {Image13, "Image13", 128, 452, "picture-save", QString()},
        {Image15, "Image15", 48, 489, "printer", QStringLiteral(" Imprimer ")},
        {Image25, "Image25", 88, 489, "page", QStringLiteral(" Exporter ")},
        {Image27, "Image27", 128, 489, "picture-info", QString()},
    };
    for (const TIcon& i : icons) {
        i.Icon = new TPictureButton(this, QString::fromLatin1(i.Name), i.Left, i.Top,
                                    QStringLiteral(":/icons/%1.svg").arg(QLatin1String(i.Svg)),
                                    i.Hint, !i.Hint.isEmpty());
        i.Icon->SetDecorative();
    }

    Label38 = new QLabel(QStringLiteral("Lumivel, logiciel libre sous licence GNU GPL"), this);
    Label38->setObjectName(QStringLiteral("Label38"));
    Label38->setGeometry(128, 512, 513, 25);
    Label38->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label38->setFont(ArialFont(19));
    SetTextColour(Label38, kCreditColour);

    AsUrlLabel3 =
        new TLinkLabel(this, QStringLiteral("AsUrlLabel3"), QStringLiteral("Aide de Lumivel"),
                       kCreditColour, kLinkHoverColour);
    // The link is centred under the credit line: 271 + 227 / 2 and 128 + 513 / 2 both give 384.5.
    // It overlaps that label by 3 pixels (534 against 512 + 25 = 537) and lies on top, being made
    // later.
    AsUrlLabel3->setGeometry(271, 534, 227, 22);
    AsUrlLabel3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    AsUrlLabel3->setFont(ArialFont(19));
}

void TPrincipalForm::ConnectCommands() {
    // The signal carries the new value, but Qt lets a slot take fewer arguments. The handlers have
    // none and read the slider themselves, so they can also be called directly.
    connect(TrackBarLUMINOSITE, &QSlider::valueChanged, this,
            &TPrincipalForm::TrackBarLUMINOSITEChange);
    connect(TrackBarCONTRASTE, &QSlider::valueChanged, this,
            &TPrincipalForm::TrackBarCONTRASTEChange);
    connect(TrackBarSATURATION, &QSlider::valueChanged, this,
            &TPrincipalForm::TrackBarSATURATIONChange);
    connect(TrackBarLUMINOSITE, &TExTrackBar::OnEnter, this,
            &TPrincipalForm::TrackBarLUMINOSITEEnter);
    connect(TrackBarCONTRASTE, &TExTrackBar::OnEnter, this,
            &TPrincipalForm::TrackBarCONTRASTEEnter);
    connect(TrackBarSATURATION, &TExTrackBar::OnEnter, this,
            &TPrincipalForm::TrackBarSATURATIONEnter);
    // OnShow can arrive several times for one opening of the dialog, so the handler has to bear
    // being run again.
    connect(OpenDialog1, &TPictureOpenDialog::OnShow, this, &TPrincipalForm::OpenDialog1Show);

    struct TCommand {
        TPictureButton* Button;
        void (TPrincipalForm::*Handler)();
    };
    const TCommand commands[] = {
        {Image6, &TPrincipalForm::Image6Click},      {Image31, &TPrincipalForm::Image31Click},
        {Image4, &TPrincipalForm::Image4Click},      {Image32, &TPrincipalForm::Image32Click},
        {Image5, &TPrincipalForm::Image5Click},      {Image14, &TPrincipalForm::Image14Click},
        {Image26, &TPrincipalForm::Image26Click},    {Image8, &TPrincipalForm::Image8Click},
        {Image20, &TPrincipalForm::Image20Click},    {Image23, &TPrincipalForm::Image23Click},
        {Image29, &TPrincipalForm::Image29Click},    {Image30, &TPrincipalForm::Image30Click},
        {Image33, &TPrincipalForm::Image33Click},    {Image18, &TPrincipalForm::Image18Click},
        {Image28, &TPrincipalForm::PopupMenu1Popup}, {Image17, &TPrincipalForm::Image17Click},
        {Image16, &TPrincipalForm::Image16Click},    {Image7, &TPrincipalForm::Image7Click},
        {Image9, &TPrincipalForm::Image9Click},      {Image10, &TPrincipalForm::Image10Click},
        {Image22, &TPrincipalForm::Image22Click},
    };
    // A click reaches its handler through a pointer to a member function. Image28 shares
    // PopupMenu1Popup with the context menu, so both ways of quitting ask the same question.
    for (const TCommand& c : commands)
        connect(c.Button, &TPictureButton::OnClick, this, c.Handler);

    // The commands a user repeats have keys too; their hints name them.
    const struct {
        TPictureButton* Button;
        QKeyCombination Keys;
    } shortcuts[] = {
        {Image8, Qt::CTRL | Qt::Key_O},
        {Image23, Qt::CTRL | Qt::Key_S},
        {Image16, Qt::CTRL | Qt::Key_E},
        {Image14, Qt::CTRL | Qt::Key_P},
        {Image22, Qt::CTRL | Qt::SHIFT | Qt::Key_P},
        {Image32, Qt::CTRL | Qt::Key_C},
        {Image4, Qt::CTRL | Qt::Key_X},
        {Image5, Qt::CTRL | Qt::Key_V},
        {Image9, Qt::CTRL | Qt::SHIFT | Qt::Key_C},
        {Image7, Qt::CTRL | Qt::SHIFT | Qt::Key_X},
        {Image10, Qt::CTRL | Qt::SHIFT | Qt::Key_V},
        {Image29, Qt::CTRL | Qt::Key_I},
        {Image30, Qt::CTRL | Qt::Key_B},
        {Image28, Qt::CTRL | Qt::Key_Q},
    };
    // Cut, copy, paste and print use the same letter for both panes: Ctrl alone acts on the left
    // one, Ctrl+Shift on the right. Ctrl+C copies the left pane, Ctrl+Shift+C the right.
    for (const auto& s : shortcuts)
        s.Button->SetShortcut(QKeySequence(s.Keys));
    // Clicking the left picture does what the information button does; below, the link in the
    // footer does what the help button does.
    connect(Image1, &TImageColorizer::OnClick, this, &TPrincipalForm::Image29Click);
    connect(AsUrlLabel3, &TLinkLabel::OnClick, this, &TPrincipalForm::Image33Click);
}

QMessageBox::StandardButton TPrincipalForm::ShowCenteredDialog(const QString& message,
                                                               QMessageBox::Icon kind,
                                                               QMessageBox::StandardButtons buttons,
                                                               int helpContext) {
    // The leading :: is needed. Without it the name would be looked up in the class first and find
    // this very member, which does not take a window as its first argument.
    return ::ShowCenteredDialog(this, message, kind, buttons, helpContext);
}

void TPrincipalForm::showEvent(QShowEvent* event) {
    // Placed before the window is mapped, so that it opens centred with or without a
    // window manager.
    if (!FCentred) {
        // A show event comes again each time the window is hidden and shown. The flag keeps the
        // place the user has since moved it to.
        FCentred = true;
        ::CentreOnScreen(this);
    }
    QWidget::showEvent(event);
}

void TPrincipalForm::contextMenuEvent(QContextMenuEvent* event) {
    // The window's context menu has no items: asking for it asks whether to quit.
    event->accept();
    PopupMenu1Popup();
}

void TPrincipalForm::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* dropped = event->mimeData();
    // Only the first item decides: a local file followed by a web address is accepted, the reverse
    // is not. The test for an empty list comes before first(), which must not be called on one.
    if (dropped->hasUrls() && !dropped->urls().isEmpty() && dropped->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void TPrincipalForm::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    // Further files in the same drop are ignored. The result is not needed, since a failure has
    // already been reported to the user in a message box.
    OpenPictureFile(urls.first().toLocalFile());
}

void TPrincipalForm::Image8Click() {
    // Worked out at each opening, because the window may have moved. With its frame at (200, 100)
    // the dialog's corner goes to (251, 140), and the size is fitted to the room from there.
    // OpenDialog1Show uses the same point to place it.
    OpenDialog1->resize(FileDialogSize(this, frameGeometry().topLeft() + kOpenDialogOffset));
    if (!OpenDialog1->Execute()) return;
    OpenPictureFile(OpenDialog1->FileName());
}

bool TPrincipalForm::OpenPictureFile(const QString& fileName) {
    // The file is read into a picture of its own first: a file that cannot be read leaves
    // the pane, the sliders and the current file as they were.
    std::unique_ptr<TGraphic> graphic;
    QString reason;
    try {
        // QFile::encodeName turns the name into the bytes the file system uses, so that accented
        // names are found.
        graphic = ReadPictureFile(QFile::encodeName(fileName).toStdString());
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so this handler must stand first. Otherwise
        // the general one would take it and show the standard library's own wording.
        reason = MessageText(EOutOfMemory::kOutOfMemoryText);
    } catch (const std::exception& failure) {
        reason = MessageText(failure.what());
    }
    if (!graphic) {
        ShowCenteredDialog(OpenFailureText(fileName, reason), QMessageBox::Warning,
                           QMessageBox::Ok);
        return false;
    }
    // From here on the file has been read, and the window's state may change. The dialog is told
    // the name too, so that after a dropped file it next opens in that file's folder.
    FCurrentFileName = fileName;
    OpenDialog1->SetFileName(fileName);
    // The control makes it a 24-bit bitmap and adjusts it with the sliders' values.
    Image1->PictureOriginal().AdoptGraphic(std::move(graphic));
    return true;
}

void TPrincipalForm::OpenDialog1Show() {
    const QPoint target = frameGeometry().topLeft() + kOpenDialogOffset;
    // The move is skipped when the frame is already in place. The dialog reports moves through
    // OnShow while it is being framed, so moving it regardless could call this handler again for
    // nothing.
    if (OpenDialog1->frameGeometry().topLeft() != target) OpenDialog1->move(target);
}

// The slider's value, -255 to 255, goes unchanged to the pane and to the label. The contrast and
// saturation handlers follow the same pattern, each with its own setting.
void TPrincipalForm::TrackBarLUMINOSITEChange() {
    const int value = TrackBarLUMINOSITE->value();
    Image1->SetPicBrightness(value);
    LabelLUMINOSITE->setText(QString::number(value));
}

void TPrincipalForm::TrackBarCONTRASTEChange() {
    const int value = TrackBarCONTRASTE->value();
    Image1->SetPicContrast(value);
    LabelCONTRASTE->setText(QString::number(value));
}

void TPrincipalForm::TrackBarSATURATIONChange() {
    const int value = TrackBarSATURATION->value();
    Image1->SetPicSaturation(value);
    LabelSATURATION->setText(QString::number(value));
}

// The sliders are worked with the mouse only: the focus goes on to the panel.
void TPrincipalForm::TrackBarLUMINOSITEEnter() {
    // setFocus works on the panel although its default policy keeps it from taking the focus by
    // Tab or click. Arrow keys then go to the panel and leave the slider's value alone.
    Panel1->setFocus();
}
void TPrincipalForm::TrackBarCONTRASTEEnter() {
    Panel1->setFocus();
}
void TPrincipalForm::TrackBarSATURATIONEnter() {
    Panel1->setFocus();
}

void TPrincipalForm::Image31Click() {
    // Only a slider that moves runs its change handler.
    TrackBarLUMINOSITE->setValue(0);
    // Each call runs its handler before the next one starts. With brightness at 40 and the others
    // at 0, only the brightness handler runs; with all three away from 0, the pane is adjusted
    // three times.
    TrackBarCONTRASTE->setValue(0);
    TrackBarSATURATION->setValue(0);
}

void TPrincipalForm::Image6Click() {
    // Empties the same original that OpenPictureFile fills. The sliders keep their positions, so
    // the next picture opened is adjusted with them, and the current file name stays.
    Image1->PictureOriginal().Clear();
}

void TPrincipalForm::Image17Click() {
    Image2->Picture().Clear();
}

void TPrincipalForm::Image33Click() {
    HHComp1->ShowHelp();
}

void TPrincipalForm::PopupMenu1Popup() {
    // The question comes first, and any answer but Yes ends the matter. OnTerminate is tested
    // before the call because it can be replaced from outside, and calling an empty std::function
    // throws.
    if (ShowCenteredDialog(kQuitQuestion, QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes &&
        OnTerminate)
        OnTerminate();
}
