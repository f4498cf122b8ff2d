// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's components at their places, with their pictures, hints, colours, fonts
// and slider settings.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSvgRenderer>

#include "PrincipalFixture.h"
#include "app/Decorations.h"
#include "app/PictureButton.h"
#include "controls/ExTrackBar.h"
#include "controls/HelpContexts.h"
#include "controls/ImageAdapter.h"

TEST(PrincipalLayout, EveryComponentLiesAtItsPlaceWithItsSize) {
    TPrincipalFixture f;
    struct TCase {
        const char* Name;
        // Children of Panel1 count from the panel's corner: LabelLUMINOSITE at (196, 8) in a panel
        // at (-4, 352) stands at (192, 360) in the window.
        QRect Geometry; // in the parent's client coordinates
    };
    // The panel runs from -4 to 773 and so passes both sides of the 770 wide window. The band
    // Label5 ends at 418 + 150 = 568, the window's lower edge, and starts 7 pixels above the
    // panel's end at 425.
    const TCase cases[] = {
        {"Image1", {40, 16, 321, 321}},
        {"Image2", {409, 16, 321, 321}},
        {"Panel1", {-4, 352, 777, 73}},
        {"Label5", {0, 418, 770, 150}},
        {"LabelLUMINOSITE", {196, 8, 50, 13}},
        {"LabelCONTRASTE", {453, 8, 45, 13}},
        {"LabelSATURATION", {701, 8, 48, 13}},
        {"TrackBarLUMINOSITE", {16, 22, 241, 41}},
        {"TrackBarCONTRASTE", {268, 22, 241, 41}},
        {"TrackBarSATURATION", {520, 22, 241, 41}},
        {"Image3", {152, 428, 465, 78}},
        {"Image11", {16, 452, 177, 33}},
        {"Image12", {577, 452, 177, 33}},
        {"Image24", {625, 448, 80, 80}},
        {"Image21", {48, 452, 32, 32}},
        {"Image19", {88, 452, 32, 32}},
        {"Image13", {128, 452, 32, 32}},
        {"Image15", {48, 489, 32, 32}},
        {"Image25", {88, 489, 32, 32}},
        {"Image27", {128, 489, 32, 32}},
        {"Label38", {128, 512, 513, 25}},
        {"AsUrlLabel3", {271, 534, 227, 22}},
    };
    for (const TCase& c : cases) {
        // Child searches by object name, so renaming a component in the form means changing it
        // here too. The assert below stops the test before a null pointer is used.
        QWidget* w = f.Child(c.Name);
        ASSERT_NE(w, nullptr) << c.Name;
        EXPECT_EQ(w->geometry(), c.Geometry) << c.Name;
    }
    // The geometry above is relative to the parent, so it fixes the place on screen only together
    // with this check.
    for (const char* inPanel :
         {"Label4", "Label3", "Label2", "LabelLUMINOSITE", "LabelCONTRASTE", "LabelSATURATION",
          "TrackBarLUMINOSITE", "TrackBarCONTRASTE", "TrackBarSATURATION"})
        EXPECT_EQ(f.Child(inPanel)->parentWidget(), f.Form->Panel1) << inPanel;
    struct TLabel {
        const char* Name;
        QPoint At;
        QString Text;
    };
    for (const TLabel& l : {TLabel{"Label4", {26, 8}, QStringLiteral("Luminosité")},
                            TLabel{"Label3", {278, 8}, QStringLiteral("Contraste")},
                            TLabel{"Label2", {530, 8}, QStringLiteral("Saturation")}}) {
        // For these captions the position is compared and the size is left open.
        EXPECT_EQ(f.Child(l.Name)->pos(), l.At) << l.Name;
        EXPECT_EQ(f.Child<QLabel>(l.Name)->text(), l.Text);
    }
    EXPECT_EQ(f.Form->size(), QSize(770, 568));
    EXPECT_EQ(HelpContextOf(f.Form.get()), hcPrincipal);
    EXPECT_TRUE(f.Form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(f.Form->Image1->Center());
    EXPECT_TRUE(f.Form->Image1->Proportional());
    EXPECT_TRUE(f.Form->Image2->Center());
    EXPECT_TRUE(f.Form->Image2->Proportional());
}

TEST(PrincipalLayout, PictureButtonsShowTheirPicturesAndHintsWithAHandCursor) {
    TPrincipalFixture f;
    struct TCase {
        const char* Name;
        QPoint At;
        const char* Icon;
        QString Hint;
        bool Shown;
    };
    // The buttons stand in three columns at x = 4, 369 and 734. Rows are 38 apart, a 32 pixel
    // picture and a gap of 6, so a button added to a column goes at a multiple of 38 from its
    // neighbours.
    const TCase cases[] = {
        {"Image6", {4, 64}, "page-blank", QStringLiteral(" Effacer "), true},
        {"Image31", {4, 102}, "page-refresh", QStringLiteral(" Rafraîchir "), true},
        {"Image4", {4, 140}, "page-cut", QStringLiteral(" Couper "), true},
        {"Image32", {4, 178}, "page-copy", QStringLiteral(" Copier "), true},
        {"Image5", {4, 216}, "page-paste", QStringLiteral(" Coller "), true},
        {"Image14", {4, 254}, "printer", QStringLiteral(" Imprimer "), true},
        {"Image26", {4, 292}, "picture-zoom", QStringLiteral(" Agrandir "), true},
        {"Image8", {369, 26}, "picture-open", QStringLiteral(" Ouvrir "), true},
        {"Image20", {369, 64}, "picture-convert", QStringLiteral(" Convertir "), true},
        {"Image23", {369, 102}, "picture-save", QStringLiteral(" Enregistrer "), true},
        {"Image29", {369, 140}, "picture-info", QStringLiteral(" Informer "), true},
        {"Image30", {369, 178}, "picture", QStringLiteral(" Multiplier "), true},
        {"Image33", {369, 216}, "help", QStringLiteral(" Aide "), true},
        {"Image18", {369, 254}, "about", QStringLiteral(" À propos "), true},
        {"Image28", {369, 292}, "quit", QStringLiteral(" Quitter "), true},
        {"Image17", {734, 64}, "page-blank", QStringLiteral(" Effacer "), true},
        {"Image16", {734, 102}, "page", QStringLiteral(" Exporter "), true},
        {"Image7", {734, 140}, "page-cut", QStringLiteral(" Couper "), true},
        {"Image9", {734, 178}, "page-copy", QStringLiteral(" Copier "), true},
        {"Image10", {734, 216}, "page-paste", QStringLiteral(" Coller "), true},
        {"Image22", {734, 254}, "printer", QStringLiteral(" Imprimer "), true},
        // The band's decorative icons.
        {"Image15", {48, 489}, "printer", QStringLiteral(" Imprimer "), true},
        {"Image25", {88, 489}, "page", QStringLiteral(" Exporter "), true},
        {"Image21", {48, 452}, "picture-open", QString(), false},
    };
    for (const TCase& c : cases) {
        auto* b = f.Child<TPictureButton>(c.Name);
        ASSERT_NE(b, nullptr) << c.Name;
        EXPECT_EQ(b->geometry(), QRect(c.At, QSize(32, 32))) << c.Name;
        // The table holds the bare name: "picture-open" stands for ":/icons/picture-open.svg".
        EXPECT_EQ(b->IconPath(), QStringLiteral(":/icons/%1.svg").arg(QLatin1String(c.Icon)))
            << c.Name;
        EXPECT_EQ(b->Hint(), c.Hint) << c.Name;
        // A shown hint may go on with the command's keys.
        EXPECT_EQ(b->toolTip().left(c.Hint.size()), c.Shown ? c.Hint : QString()) << c.Name;
        // Needed beside the comparison above: for Image21 the hint is empty, so left(0) is empty
        // whatever the tool tip says, and only this line notices an unwanted one.
        EXPECT_EQ(b->toolTip().isEmpty(), !c.Shown) << c.Name;
        EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor) << c.Name;
        // Loading the file finds an icon missing from the resources or not readable as SVG, which
        // comparing paths cannot.
        EXPECT_TRUE(QSvgRenderer(b->IconPath()).isValid()) << c.Name;
    }
}

TEST(PrincipalLayout, PicturesAreDrawnCrispAtSingleAndDoubleScale) {
    TPrincipalFixture f;
    for (const char* name : {"Image8", "Image28", "Image14"}) {
        auto* b = f.Child<TPictureButton>(name);
        for (qreal ratio : {1.0, 2.0}) {
            // At ratio 2 the image has 64 x 64 pixels. With its device pixel ratio set as well,
            // the 32 x 32 button fills it instead of one quarter.
            QImage image(QSize(32, 32) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            // DrawChildren alone leaves out the window background. With the default flags the
            // background could be painted too, and its opaque pixels would be counted as picture.
            b->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // Only fully opaque pixels count, so soft edges are left out. The limit is a fifth of
            // the area in whole numbers: 204 of 1024 pixels at ratio 1 and 819 of 4096 at ratio 2.
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    opaque += qAlpha(image.pixel(x, y)) == 255;
            // A picture fills a good part of its square at every scale.
            EXPECT_GT(opaque, image.width() * image.height() / 5) << name << " at " << ratio;
        }
    }
    for (const char* art : {"Image3", "Image11", "Image24"})
        EXPECT_TRUE(f.Child<TArtwork>(art)->Valid()) << art;
}

TEST(PrincipalLayout, ColoursAndFontsOfTheWindowTheBandAndTheCredits) {
    TPrincipalFixture f;
    EXPECT_EQ(f.Form->palette().color(QPalette::Window), QColor(148, 39, 48));
    // The palette only names the colour; this flag makes Qt fill the widget with it. For a child
    // such as the band, the colour would not be painted without it.
    EXPECT_TRUE(f.Form->autoFillBackground());
    auto* band = f.Child("Label5");
    EXPECT_EQ(band->palette().color(QPalette::Window), QColor(94, 26, 31));
    EXPECT_TRUE(band->autoFillBackground());
    EXPECT_EQ(f.Form->font().pixelSize(), 11);

    auto* credit = f.Child<QLabel>("Label38");
    auto* link = f.Child<TLinkLabel>("AsUrlLabel3");
    // The cast gives both list entries the same type, which the loop needs to deduce its list.
    for (QLabel* label : {credit, static_cast<QLabel*>(link)}) {
        // QFontInfo reports the font really in use, where font() would only repeat the one asked
        // for. The check thus also fails when Liberation Sans is not available and another font
        // stands in.
        EXPECT_EQ(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(label->font().pixelSize(), 19);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 232));
        EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
        // Both credits lie over the band, whose colour shows through only while they do not fill
        // their own background.
        EXPECT_FALSE(label->autoFillBackground());
        // About the program itself, naming nobody.
        EXPECT_FALSE(label->text().contains(QLatin1Char('@')));
    }
    EXPECT_TRUE(credit->text().contains(QStringLiteral("GPL")));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    // Enter and leave are sent by hand, so the result does not depend on where the real pointer
    // is. Leaving must bring back the same colour the label started with.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(link, &enter);
    EXPECT_EQ(link->CurrentColour(), QColor(255, 255, 128));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    EXPECT_EQ(link->CurrentColour(), QColor(255, 255, 232));
}

TEST(PrincipalLayout, SlidersRunFromMinus255To255WithTicksAndLabelsEvery255) {
    TPrincipalFixture f;
    for (TExTrackBar* s :
         {f.Form->TrackBarLUMINOSITE, f.Form->TrackBarCONTRASTE, f.Form->TrackBarSATURATION}) {
        SCOPED_TRACE(s->objectName().toStdString());
        EXPECT_EQ(s->orientation(), Qt::Horizontal);
        EXPECT_EQ(s->minimum(), -255);
        EXPECT_EQ(s->maximum(), 255);
        EXPECT_EQ(s->value(), 0);
        EXPECT_EQ(s->tickPosition(), QSlider::TicksBelow);
        // The range of 510 divided by 51 gives 10 intervals and so 11 ticks, of which only the two
        // ends and the middle carry a label.
        EXPECT_EQ(s->tickInterval(), 51);
        EXPECT_EQ(s->singleStep(), 10);
        EXPECT_EQ(s->pageStep(), 2);
        EXPECT_FALSE(s->SelEnable());
        // This keeps Tab and clicks from focusing a slider; focus can still be given by a direct
        // setFocus() call.
        EXPECT_EQ(s->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(s->font().pixelSize(), 11);
        QStringList labels;
        for (const TTrackLabel& l : s->LabelPlacements())
            labels << l.Text;
        // The order counts as well: the label of the middle comes first, then the two ends.
        EXPECT_EQ(labels, (QStringList{"0", "-255", "255"}));
    }
    for (QLabel* value :
         {f.Form->LabelLUMINOSITE, f.Form->LabelCONTRASTE, f.Form->LabelSATURATION}) {
        EXPECT_EQ(value->text(), QStringLiteral("0"));
        EXPECT_TRUE(value->alignment() & Qt::AlignRight);
    }
    // Tab order: contrast, saturation, brightness.
    EXPECT_EQ(f.Form->TrackBarCONTRASTE->nextInFocusChain(), f.Form->TrackBarSATURATION);
    EXPECT_EQ(f.Form->TrackBarSATURATION->nextInFocusChain(), f.Form->TrackBarLUMINOSITE);
}

TEST(PrincipalLayout, WindowOpensCentredOnItsScreen) {
    TPrincipalFixture f;
    // The window has to be shown first, since its place is checked as the user gets it.
    f.Form->show();
    // The available area leaves out task bars and docks, so the centre can differ from that of the
    // whole screen.
    const QRect area = f.Form->screen()->availableGeometry();
    const QRect frame = f.Form->frameGeometry();
    // One pixel is allowed because an odd remainder cannot be halved: 1025 - 770 leaves 255, or
    // 127.5 on each side.
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
}
