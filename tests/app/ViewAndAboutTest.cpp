// SPDX-License-Identifier: GPL-2.0-or-later
// The zoom and about windows, offscreen: the zoom command's copy, the about window's
// layout, its fader and links, and closing both by a right-click.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "ModalAnswer.h"
#include "PrintedPage.h"
#include "TestApplication.h"
#include "app/LabelBorder.h"
#include "app/PictureButton.h"
#include "app/Principal.h"
#include "app/ProgramStart.h"
#include "app/Propos.h"
#include "app/TextFader.h"
#include "app/Zooms.h"
#include "controls/ExTrackBar.h"
#include "controls/HelpContexts.h"
#include "controls/ImageAdapter.h"
#include "controls/ImageColorizer.h"

// Keeps the addresses handed to the desktop instead of opening them.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    // QDesktopServices calls this slot by its name, given as the string "Record", so a renamed
    // slot needs the strings changed too.
    void Record(const QUrl& url) { Urls << url; }
};

namespace {

// Right-clicks the widget at its centre, as a user does: through its window, so that the
// click reaches whatever lies there and becomes a context menu request.
void RightClick(QWidget* widget) {
    // The native window behind windowHandle exists only once the window has been created for the
    // screen, so call this for a window that is shown.
    QWidget* window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
}

// Shows the window modally through command, right-clicks target (the window when null)
// once it is up, and tells whether the window closed.
bool ClosesOnRightClick(const std::function<void()>& command,
                        const std::function<QWidget*(QWidget*)>& target) {
    bool shown = false;
    // Arranged before the command, which does not return while its modal window is open.
    AnswerNextModal(
        [&](QWidget* modal) {
            RightClick(target(modal));
            Settle();
            // Result 99 marks a window that the click did not close; the caller looks for it in
            // the dialog's result.
            if (modal->isVisible()) static_cast<QDialog*>(modal)->done(99); // do not hang
        },
        &shown);
    command();
    return shown;
}

class ViewAndAboutTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        FWindows = std::make_unique<TProgramWindows>();
    }
    TPrincipalForm& Principal() { return FWindows->Principal(); }
    TViewForm& View() { return FWindows->View(); }
    TProposForm& About() { return FWindows->About(); }

    std::unique_ptr<TProgramWindows> FWindows;
};

TEST_F(ViewAndAboutTest, ZoomOnAnEmptyPaneShowsNothing) {
    // Given no answer to run, the watch only counts the dialogs. Settle lets pending events run
    // first, so that a late one is counted too.
    TShownWatch<QDialog> shown;
    Principal().Image26Click();
    Settle();
    EXPECT_EQ(shown.Seen(), 0);
    EXPECT_TRUE(View().Image1->Picture().Empty());
}

TEST_F(ViewAndAboutTest, ZoomShowsACopyOfTheAdjustedPictureThatLaterChangesDoNotReach) {
    // This leaves 8 pixels on every side of the 754 x 554 window: 8 + 738 + 8 = 754 and 8 + 538 +
    // 8 = 554.
    EXPECT_EQ(QRect(8, 8, 738, 538), View().Image1->geometry());
    EXPECT_TRUE(View().Image1->Center());
    EXPECT_TRUE(View().Image1->Proportional());
    EXPECT_EQ(QColor(94, 26, 31), View().palette().color(QPalette::Window));
    EXPECT_EQ(hcAgrandir, HelpContextOf(&View()));

    const TPicture source = SolidPicture(300, 200);
    Principal().Image1->SetPictureOriginal(&source);
    Principal().TrackBarLUMINOSITE->setValue(100);
    // A copy with pixels of its own, taken before the window opens, so that the expected picture
    // cannot change along with the pane.
    const QImage adjusted =
        static_cast<TBitmap*>(Principal().Image1->PictureProcessed().Graphic())->Image().copy();
    bool shown = false;
    QImage seen;
    AnswerNextModal(
        [&](QWidget* modal) {
            EXPECT_EQ(&View(), modal);
            // Grabbed while the window is up. The middle of the 300 x 200 picture, (150, 100),
            // must appear at the middle of the viewer, which is (369, 269) plus the offset of 8.
            seen = View().grab().toImage();
            // Closing the window lets Image26Click return. The picture stays in the viewer's image
            // and is examined after that.
            static_cast<QDialog*>(modal)->reject();
        },
        &shown);
    Principal().Image26Click();
    ASSERT_TRUE(shown);
    auto* copy = dynamic_cast<TBitmap*>(View().Image1->Picture().Graphic());
    ASSERT_NE(copy, nullptr);
    // Images of different formats never compare equal, so the copy is first converted to the
    // format of the expected one.
    EXPECT_EQ(adjusted, copy->Image().convertToFormat(adjusted.format()));
    // Shown centred in the viewer, on the window's colour.
    EXPECT_EQ(QColor(adjusted.pixel(150, 100)), seen.pixelColor(8 + 369, 8 + 269));
    // The point (4, 4) lies in the 8-pixel margin outside the viewer.
    EXPECT_EQ(QColor(94, 26, 31), seen.pixelColor(4, 4));

    // Moving the slider and opening another picture change the pane, not the copy.
    Principal().TrackBarLUMINOSITE->setValue(-100);
    // Another size than the first picture, so a viewer that followed the pane would report a width
    // of 50 and not 300.
    const TPicture other = SolidPicture(50, 50);
    Principal().Image1->SetPictureOriginal(&other);
    EXPECT_EQ(300, View().Image1->Picture().Width());
    EXPECT_EQ(adjusted, static_cast<TBitmap*>(View().Image1->Picture().Graphic())
                            ->Image()
                            .convertToFormat(adjusted.format()));
}

TEST_F(ViewAndAboutTest, AboutWindowLaysOutItsParts) {
    // Qt polishes a widget when it is first shown. Nothing has shown this window yet, so it is
    // done by hand before fonts and colours are read.
    About().ensurePolished();
    EXPECT_EQ(QSize(401, 236), About().size());
    EXPECT_EQ(QColor(148, 39, 48), About().palette().color(QPalette::Window));
    EXPECT_EQ(hcApropos, HelpContextOf(&About()));
    struct TPart {
        QWidget* Widget;
        QRect Bounds;
    };
    // The band starts at -28 and is 457 wide, so it ends at 429, which is 28 pixels beyond each
    // edge of the 401-pixel window. That is what keeps its side lines out of sight.
    const TPart parts[] = {
        {About().Image1, {64, 0, 289, 105}},        {About().Label6, {56, 16, 289, 22}},
        {About().Label5, {56, 44, 289, 22}},        {About().Label2, {56, 68, 289, 22}},
        {About().TextFader1, {26, 88, 349, 25}},    {About().LabelBorder1, {-28, 120, 457, 56}},
        {About().Image3, {48, 118, 306, 53}},       {About().AsUrlLabel3, {143, 184, 206, 18}},
        {About().AsUrlLabel2, {135, 204, 200, 18}},
    };
    for (const TPart& p : parts)
        EXPECT_EQ(p.Bounds, p.Widget->geometry()) << p.Widget->objectName().toStdString();
    EXPECT_EQ(QPoint(60, 184), About().Label4->pos());
    EXPECT_EQ(QPoint(74, 204), About().Label1->pos());
    EXPECT_TRUE(About().Image1->Valid());
    EXPECT_TRUE(About().Image3->Valid());

    EXPECT_EQ(QStringLiteral("Logiciel développé par le"), About().Label6->text());
    // Each caption names what its link opens; the version is shown.
    EXPECT_EQ(QStringLiteral("Licence :"), About().Label4->text());
    EXPECT_EQ(QStringLiteral("Licence publique GNU"), About().AsUrlLabel3->text());
    EXPECT_EQ(QStringLiteral("Aide :"), About().Label1->text());
    EXPECT_EQ(QStringLiteral("Aide de Lumivel"), About().AsUrlLabel2->text());
    EXPECT_TRUE(About().Label2->text().startsWith(QStringLiteral("Lumivel 1.2")));
    // Only the position of these two captions is fixed above, so their widths are checked here:
    // each must end before its link begins.
    EXPECT_LT(About().Label4->geometry().right(), About().AsUrlLabel3->x());
    EXPECT_LT(About().Label1->geometry().right(), About().AsUrlLabel2->x());
    EXPECT_EQ(16, About().Label6->font().pixelSize());
    EXPECT_TRUE(About().Label6->font().bold());
    EXPECT_EQ(21, About().Label5->font().pixelSize());
    EXPECT_EQ(QColor(255, 248, 179), About().Label5->palette().color(QPalette::WindowText));
    EXPECT_EQ(13, About().TextFader1->font().pixelSize());
    EXPECT_EQ(9, About().TextFader1->Lines().size());
    EXPECT_EQ(1250, About().TextFader1->LineDelay());
    EXPECT_TRUE(About().TextFader1->Active());
    // The texts credit the program and name nobody.
    const QString credit = About().Label5->text() + About().Label2->text() +
                           About().AsUrlLabel3->text() + About().AsUrlLabel2->text() +
                           About().TextFader1->Lines().join(QString());
    EXPECT_TRUE(About().Label5->text().contains(QStringLiteral("Lumivel")));
    EXPECT_FALSE(credit.contains(QLatin1Char('@')));

    // The band: dark, white lines above and below; its ends lie outside the window.
    const QImage shot = About().grab().toImage();
    // The band covers rows 120 to 175 (120 + 56 - 1), so these two points lie on its first and
    // last rows. The points at x = 10 and x = 390 are clear of Image3, which spans 48 to 353.
    EXPECT_EQ(QColor(255, 255, 255), shot.pixelColor(10, 120));
    EXPECT_EQ(QColor(255, 255, 255), shot.pixelColor(390, 175));
    EXPECT_EQ(QColor(94, 26, 31), shot.pixelColor(10, 150));
    EXPECT_EQ(QColor(94, 26, 31), shot.pixelColor(2, 130)) << "no line at the window's edge";
}

TEST(LabelBorder, StartsAsMadeAndDrawsItsOutline) {
    TestApplication();
    TLabelBorder label;
    EXPECT_EQ(QSize(145, 25), label.size());
    EXPECT_EQ(1, label.BorderWidth());
    EXPECT_EQ(QColor(Qt::black), label.BorderColor());
    EXPECT_EQ(Qt::SolidLine, label.Borderpenstyle());
    EXPECT_TRUE(label.ShowBorder());
    EXPECT_EQ(Qt::AlignLeft | Qt::AlignVCenter, label.alignment());

    // A known fill colour makes the inside of the label easy to tell from its outline.
    QPalette pal = label.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    label.setPalette(pal);
    label.setAutoFillBackground(true);
    label.SetBorderColor(QColor(200, 0, 0));
    label.SetBorderWidth(3);
    EXPECT_EQ(QColor(200, 0, 0), label.Pen().color());
    EXPECT_EQ(3, label.Pen().width());
    label.SetBorderpenstyle(Qt::DashLine);
    EXPECT_EQ(Qt::DashLine, label.Pen().style());
    // Back to a solid line before the grab, since a sampled point could fall in a gap between
    // dashes.
    label.SetBorderpenstyle(Qt::SolidLine);
    QImage shot = label.grab().toImage();
    // On a label of 145 x 25, a border of 3 covers columns 0 to 2 and 142 to 144 and rows 0 to 2
    // and 22 to 24. The points take in outer corners and the innermost border pixels, and (3, 3)
    // below is the first pixel inside.
    for (QPoint p : {QPoint(0, 0), QPoint(2, 12), QPoint(144, 24), QPoint(70, 22), QPoint(142, 5)})
        EXPECT_EQ(QColor(200, 0, 0), shot.pixelColor(p)) << p.x() << ", " << p.y();
    EXPECT_EQ(QColor(10, 20, 30), shot.pixelColor(3, 3));
    label.SetShowBorder(false);
    shot = label.grab().toImage();
    EXPECT_EQ(QColor(10, 20, 30), shot.pixelColor(0, 0));
}

TEST(TextFader, ShowsTheLinesInTurnWithAFadeAndTheLineDelay) {
    TestApplication();
    TTextFader fader;
    fader.SetLines({"un", "deux", "trois"});
    fader.SetLineDelay(1250);
    // A line's turn is a fade in, 1250 ms at full opacity and a fade out. The halfway steps expect
    // exactly 0.5, so kFadeMs has to be even for fade / 2 to lose nothing.
    const int fade = TTextFader::kFadeMs;
    const int cycle = 2 * fade + 1250;
    const struct {
        int At; // ms since the start
        int Line;
        double Opacity;
    } steps[] = {
        {0, 0, 0.0},
        {fade / 2, 0, 0.5},
        {fade, 0, 1.0},
        {fade + 1249, 0, 1.0},
        {fade + 1250 + fade / 2, 0, 0.5},
        {cycle, 1, 0.0},
        {cycle + fade + 600, 1, 1.0},
        {2 * cycle + fade, 2, 1.0},
        {3 * cycle, 0, 0.0}, // round again
        {10 * cycle + fade, 1, 1.0},
    };
    int now = 0;
    for (const auto& s : steps) {
        fader.Advance(s.At - now);
        now = s.At;
        EXPECT_EQ(s.Line, fader.CurrentLine()) << "at " << s.At << " ms";
        EXPECT_NEAR(s.Opacity, fader.Opacity(), 1e-9) << "at " << s.At << " ms";
    }
}

// The about window's fader shows its lines in their order, on the clock while the window is
// on the screen; hidden, it stands still. (The timing itself: TextFader above.)
TEST_F(ViewAndAboutTest, AboutFaderRunsOnTheClockInItsLineOrder) {
    TTextFader& fader = *About().TextFader1;
    EXPECT_EQ(fader.Lines(), (QStringList{
                                 QStringLiteral("Transforme vos images en documents PDF"),
                                 QStringLiteral("Lit BMP, EMF, WMF, GIF, JPEG et Photo CD"),
                                 QStringLiteral("Lit aussi PCX, PNG, PSD, PSP, TGA et TIFF"),
                                 QStringLiteral("Règle luminosité, contraste et saturation"),
                                 QStringLiteral("Convertit l'image réglée en JPEG"),
                                 QStringLiteral("Enregistre une page PDF au format A4"),
                                 QStringLiteral("Imprime l'une ou l'autre image"),
                                 QStringLiteral("Échange les images par le presse-papiers"),
                                 QStringLiteral("Réunit tout un dossier en un seul PDF"),
                             }));
    EXPECT_TRUE(fader.Active());
    // Active but not running: the fader is switched on, yet its clock waits until the window is
    // shown.
    EXPECT_FALSE(fader.Running());
    About().show();
    EXPECT_TRUE(fader.Running());
    // Time may have passed since the window was shown, so the count starts again here. The full
    // turn added next then ends exactly at the second line.
    fader.SetLines(fader.Lines()); // back to the first line
    fader.Advance(2 * TTextFader::kFadeMs + fader.LineDelay());
    EXPECT_EQ(1, fader.CurrentLine());
    // Hidden, it waits.
    About().hide();
    EXPECT_FALSE(fader.Running());
    // Settle would let a running clock move on, so an unchanged opacity shows that it has stopped.
    const double opacity = fader.Opacity();
    Settle();
    EXPECT_EQ(1, fader.CurrentLine());
    EXPECT_EQ(opacity, fader.Opacity());
}

TEST_F(ViewAndAboutTest, AboutLinksOpenTheLicenceAndTheHelpThroughTheDesktop) {
    TUrlRecorder recorder;
    // Both handlers point at the recorder on this test's stack, so they have to be removed before
    // it goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Record");
    QDesktopServices::setUrlHandler(QStringLiteral("lumivel-help"), &recorder, "Record");
    QTest::mouseClick(About().AsUrlLabel3, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(About().AsUrlLabel2, Qt::LeftButton, {}, QPoint(5, 5));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("lumivel-help"));
    // The order counts: the licence link was clicked first, then the help link.
    EXPECT_EQ((QList<QUrl>{TProposForm::kLicenceUrl, TProposForm::kHelpUrl}), recorder.Urls);
    EXPECT_TRUE(QFile::exists(TProposForm::kLicenceUrl.toLocalFile()));

    // Under the mouse a link is underlined in gold.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The events are sent straight to the label, so the test does not depend on where the real
    // pointer is.
    QApplication::sendEvent(About().AsUrlLabel3, &enter);
    EXPECT_TRUE(About().AsUrlLabel3->font().underline());
    EXPECT_EQ(QColor(255, 209, 87), About().AsUrlLabel3->CurrentColour());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(About().AsUrlLabel3, &leave);
    EXPECT_FALSE(About().AsUrlLabel3->font().underline());
}

TEST_F(ViewAndAboutTest, AboutHelpLinkAsksForTheHelpBySignal) {
    // The spy must be connected before the call, as it records only the signals sent after that.
    QSignalSpy asked(&About(), &TProposForm::HelpRequested);
    About().OpenHelp(TProposForm::kHelpUrl);
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(ViewAndAboutTest, BothWindowsCloseOnARightClickAnywhere) {
    const TPicture source = SolidPicture(300, 200);
    // The zoom command shows nothing for an empty pane, so without a picture its cases would have
    // no window to close.
    Principal().Image1->SetPictureOriginal(&source);
    auto window = [](QWidget* modal) { return modal; };
    struct TCase {
        std::function<void()> Command;
        std::function<QWidget*(QWidget*)> Target;
        QDialog* Window;
    };
    // Each case names the command, the widget to click and the window that must close. A click on
    // a child such as Image1 or Label5 has to close the window just as one on the window itself
    // does.
    const TCase cases[] = {
        {[&] { Principal().Image26Click(); }, window, &View()},
        {[&] { Principal().Image26Click(); }, [&](QWidget*) { return View().Image1; }, &View()},
        {[&] { Principal().Image18Click(); }, window, &About()},
        {[&] { Principal().Image18Click(); }, [&](QWidget*) { return About().Image3; }, &About()},
        {[&] { Principal().Image18Click(); }, [&](QWidget*) { return About().LabelBorder1; },
         &About()},
        {[&] { Principal().Image18Click(); }, [&](QWidget*) { return About().Label5; }, &About()},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(ClosesOnRightClick(c.Command, c.Target));
        // The windows outlive their closing, since FWindows owns them, so the result can still be
        // read here. A 99 would mean that the helper had to close the window itself.
        EXPECT_NE(99, c.Window->result()) << c.Window->objectName().toStdString();
        EXPECT_FALSE(c.Window->isVisible());
    }
}

} // namespace

#include "ViewAndAboutTest.moc"
