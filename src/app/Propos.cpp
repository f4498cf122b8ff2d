// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Propos.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>

#include "app/Fonts.h"
#include "app/LabelBorder.h"
#include "app/Principal.h"
#include "app/TextFader.h"
#include "app/services/ProgramVersion.h"
#include "controls/HelpContexts.h"
#include "controls/TitleBar.h"

// The about window's pictures live in the app library; a static library's resources are
// registered by hand.
static void InitAboutPictures() {
    // Qt's macro cannot be used inside a namespace, which is why this function is static and
    // stands outside the unnamed one below.
    Q_INIT_RESOURCE(about);
}

namespace {

const QColor kWhite(255, 255, 255);
const QColor kLinkHover(255, 209, 87);

// The parent owns the returned label, and bounds are in the parent's coordinates.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& bounds,
                  const QFont& font, const QColor& colour, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    QPalette pal = label->palette();
    // QLabel draws its text in the WindowText role; the palette is changed as a copy and has to be
    // set back to take effect.
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setAlignment(alignment);
    label->setGeometry(bounds);
    // Transparent: the window's picture shows behind the text.
    label->setAutoFillBackground(false);
    // The mouse passes through to what lies beneath, so a right-click on the text still reaches
    // the window, which closes on it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A label sized to its text, as a label with automatic sizing is.
QLabel* MakeAutoSizedLabel(QWidget* parent, const QString& name, const QString& text, QPoint at,
                           const QFont& font) {
    // The 1 by 1 size is a placeholder: adjustSize replaces it with the size of the text in its
    // font and keeps the top-left corner.
    QLabel* label = MakeLabel(parent, name, text, QRect(at, QSize(1, 1)), font, kWhite,
                              Qt::AlignLeft | Qt::AlignTop);
    label->adjustSize();
    return label;
}

} // namespace

// The part before the colon, "lumivel-help", is the scheme the constructor registers a handler
// for; the link and the handler both take it from here, so they cannot drift apart.
const QUrl TProposForm::kHelpUrl(QStringLiteral("lumivel-help:sommaire"));
const QUrl TProposForm::kLicenceUrl(
    QUrl::fromLocalFile(QStringLiteral("/usr/share/common-licenses/GPL-2")));
const QStringList TProposForm::kFaderLines{
    QStringLiteral("Transforme vos images en documents PDF"),
    QStringLiteral("Lit BMP, EMF, WMF, GIF, JPEG et Photo CD"),
    QStringLiteral("Lit aussi PCX, PNG, PSD, PSP, TGA et TIFF"),
    QStringLiteral("Règle luminosité, contraste et saturation"),
    QStringLiteral("Convertit l'image réglée en JPEG"),
    QStringLiteral("Enregistre une page PDF au format A4"),
    QStringLiteral("Imprime l'une ou l'autre image"),
    QStringLiteral("Échange les images par le presse-papiers"),
    QStringLiteral("Réunit tout un dossier en un seul PDF"),
};

// Built during static initialization, before main runs, so ProgramVersion must not depend on
// anything set up at start.
const QString TProposForm::kVersionText =
    QStringLiteral("Lumivel %1, logiciel libre").arg(QLatin1String(ProgramVersion()));

// Reads the file afresh on each call. Only a failure to open it gives the short notice; an empty
// file gives an empty text.
QString TProposForm::LicenceText() {
    QFile file(kLicenceUrl.toLocalFile());
    if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
    return QStringLiteral("Lumivel est un logiciel libre : vous pouvez le redistribuer et le "
                          "modifier selon les termes de la licence publique générale GNU, "
                          "version 2 ou ultérieure.");
}

// Opener starts as the desktop's launcher and can be replaced after construction, since the click
// handler looks it up at each click.
TUrlLabel::TUrlLabel(QWidget* parent, const QString& name, const QString& text, const QUrl& url)
    : TLinkLabel(parent, name, text, kWhite, kLinkHover),
      Opener([](const QUrl& address) { return QDesktopServices::openUrl(address); }), FUrl(url) {
    connect(this, &TLinkLabel::OnClick, this, [this] {
        // An empty Opener counts as a failure too, which also avoids calling an empty
        // std::function.
        if (!Opener || !Opener(FUrl)) emit OnOpenFailed();
    });
}

// Changes only the underline on a copy of the current font, so a font set after construction keeps
// its family and size. The base class still gets the event for its own handling.
void TUrlLabel::enterEvent(QEnterEvent* event) {
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    TLinkLabel::enterEvent(event);
}

void TUrlLabel::leaveEvent(QEvent* event) {
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    TLinkLabel::leaveEvent(event);
}

// Children made later are stacked above earlier ones, so the creation order is also the drawing
// order: the picture before the credit labels, the band before its banner. The credit labels are
// centred in the window: 56 + 289 / 2 = 200.5, half of the width of 401.
TProposForm::TProposForm(QWidget* parent)
    : TSecondaryForm(parent, QStringLiteral("ProposForm"), kClientWidth, kClientHeight,
                     QColor(148, 39, 48)) {
    // Must run before the first TArtwork is given a ":/icons/" path, which is found only once the
    // resources are registered.
    InitAboutPictures();
    SetHelpContext(this, hcApropos);
    Titlebar2 = new TTitlebar(this);
    Titlebar2->SetVisible(false);

    Image1 = new TArtwork(this, QStringLiteral("Image1"), QRect(64, 0, 289, 105),
                          QStringLiteral(":/icons/about-picture.svg"));
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    Label6 = MakeLabel(this, QStringLiteral("Label6"), QStringLiteral("Logiciel développé par le"),
                       QRect(56, 16, 289, 22), ArialFont(16, true), kWhite, centred);
    Label5 = MakeLabel(this, QStringLiteral("Label5"), QStringLiteral("projet Lumivel"),
                       QRect(56, 44, 289, 22), ArialFont(21), QColor(255, 248, 179), centred);
    Label2 = MakeLabel(this, QStringLiteral("Label2"), kVersionText, QRect(56, 68, 289, 22),
                       ArialFont(16), kWhite, centred);

    TextFader1 = new TTextFader(this);
    TextFader1->setObjectName(QStringLiteral("TextFader1"));
    TextFader1->setGeometry(26, 88, 349, 25);
    TextFader1->setFont(ArialFont(13));
    TextFader1->SetTextColor(kWhite);
    TextFader1->SetLineDelay(1250);
    TextFader1->SetLines(kFaderLines);
    TextFader1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Switched on last, when the font, colour, delay and lines are all in place.
    TextFader1->SetActive(true);

    LabelBorder1 = new TLabelBorder(this);
    LabelBorder1->setObjectName(QStringLiteral("LabelBorder1"));
    // The band runs from -28 to 429 in a window 401 wide, so it overhangs by 28 on both sides: the
    // left and right borders are cut off and only the top and bottom lines show.
    LabelBorder1->setGeometry(-28, 120, 457, 56);
    QPalette band = LabelBorder1->palette();
    band.setColor(QPalette::Window, QColor(94, 26, 31));
    LabelBorder1->setPalette(band);
    LabelBorder1->setAutoFillBackground(true);
    LabelBorder1->SetBorderColor(kWhite);
    LabelBorder1->SetBorderWidth(1);
    LabelBorder1->SetBorderpenstyle(Qt::SolidLine);
    LabelBorder1->SetShowBorder(true);

    Image3 = new TArtwork(this, QStringLiteral("Image3"), QRect(48, 118, 306, 53),
                          QStringLiteral(":/icons/about-banner.svg"));

    Label4 = MakeAutoSizedLabel(this, QStringLiteral("Label4"), QStringLiteral("Licence :"),
                                QPoint(60, 184), ArialFont(16, true));
    AsUrlLabel3 = new TUrlLabel(this, QStringLiteral("AsUrlLabel3"),
                                QStringLiteral("Licence publique GNU"), kLicenceUrl);
    AsUrlLabel3->setFont(ArialFont(16));
    // The bounds are fixed rather than fitted to the text, so the underline appears when the mouse
    // enters anywhere in this rectangle.
    AsUrlLabel3->setGeometry(143, 184, 206, 18);
    Label1 = MakeAutoSizedLabel(this, QStringLiteral("Label1"), QStringLiteral("Aide :"),
                                QPoint(74, 204), ArialFont(16, true));
    AsUrlLabel2 = new TUrlLabel(this, QStringLiteral("AsUrlLabel2"),
                                QStringLiteral("Aide de Lumivel"), kHelpUrl);
    AsUrlLabel2->setFont(ArialFont(16));
    AsUrlLabel2->setGeometry(135, 204, 200, 18);

    // One signal passes straight on to the other; the window itself shows nothing, and its creator
    // decides how to present the licence text.
    connect(AsUrlLabel3, &TUrlLabel::OnOpenFailed, this, &TProposForm::LicenceRequested);

    // The handler table is shared by the whole process and finds the slot by its name at run time,
    // so renaming OpenHelp without changing this string still compiles but breaks the help link. A
    // click goes through openUrl to OpenHelp, then out as HelpRequested.
    QDesktopServices::setUrlHandler(kHelpUrl.scheme(), this, "OpenHelp");
}

TProposForm::~TProposForm() {
    // Takes this window out of the process-wide table, so that no later help address is sent to a
    // destroyed object.
    QDesktopServices::unsetUrlHandler(kHelpUrl.scheme());
}

// Whatever follows the scheme is ignored: each address handed in leads to the same request.
void TProposForm::OpenHelp(const QUrl&) {
    emit HelpRequested();
}
