// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "BatchTestSupport.h"
#include "TestApplication.h"
#include "app/Informations.h"
#include "app/PictureButton.h"
#include "app/ProgramStart.h"
#include "app/export/PictureExport.h"
#include "controls/ExTrackBar.h"
#include "controls/HHComp.h"
#include "controls/HelpContexts.h"
#include "controls/ImageAdapter.h"
#include "graphics/Picture.h"

namespace {

// name + number + extension ("p3.png").
std::string Numbered(const char* name, int number, const char* extension) {
    // The number goes in without padding, so with ten files or more a plain text sort would put
    // p10.png before p2.png. Tests that compare index i with file i therefore rely on the window's
    // natural order.
    return QStringLiteral("%1%2%3")
        .arg(QLatin1String(name))
        .arg(number)
        .arg(QLatin1String(extension))
        .toStdString();
}

// gtest builds a new fixture for each test, so no test sees the window, information window or
// folder of another. By the time a test body runs, the base SetUp has connected the two windows
// and shown the batch window, while the folder still has to be filled and chosen.
class BatchWindow : public TBatchWindowFixture {
protected:
    BatchWindow() : TBatchWindowFixture("batch-window") {}

    // count pictures named picture0.png … (n - 1), each of its own colour.
    void MakePictures(int count) {
        // Picture i is 40 + i pixels wide and has the hue (67 * i) modulo 360, so pictures 0, 1
        // and 2 get the hues 0, 67 and 134. The export test recognises each page by this colour,
        // which makes the link between index and colour part of the fixture's contract.
        for (int i = 0; i < count; ++i)
            WritePicture(Dir / Numbered("picture", i, ".png"), 40 + i, 30, Colour(i));
    }
    QPoint CentreOnScreen(const QRect& r) const {
        // The result is an offset and not a position: (0, 0) means exactly centred on the area
        // left free by panels and docks. QRect::center() works in whole pixels, so a window with
        // an even side can be one pixel off and still be centred, which is why callers allow a
        // small tolerance.
        return r.center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    }
    // The name of the folder's PDF.
    std::string PdfName() const { return Dir.Path().filename().string() + ".pdf"; }
    // The export's final message after a yes to its question, with the line that says the
    // file was made taken off; "(none)" when no final message came.
    QString FinalMessageOfExport() {
        // Both records are captured by reference, so they must live until the boxes have been
        // answered. The second answer is set up only once the first box has been clicked, because
        // otherwise both answers would be waiting for the same question. Everything is prepared
        // before the click, as done is read as soon as Image18Click returns.
        TBoxSeen question, done;
        AnswerBox(question, QMessageBox::Yes, [&] { AnswerBox(done, QMessageBox::Ok); });
        Form.Image18Click();
        if (!done.Came) return QStringLiteral("(none)");
        // The prefix ends with a line break, so it matches only when another line follows. A
        // message made of the first line alone does not match and comes back whole, which lets a
        // caller tell "nothing added" from an added line.
        const QString created =
            QStringLiteral("Le fichier ") + QString::fromStdString(PdfName()) +
            QStringLiteral(" a été créé dans le répertoire en cours !       \n");
        return done.Text.startsWith(created) ? done.Text.mid(created.size()) : done.Text;
    }
};

// Each channel is compared by itself and the limit is included: at the default of 12, a red of 208
// is near 220 and a red of 207 is not. Alpha is ignored.
bool Near(QRgb a, const QColor& b, int tolerance = 12) {
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace

TEST_F(BatchWindow, ComponentsSitAtTheirPlacesWithTheirSettings) {
    // Geometry is relative to the widget's parent, not always to the window. LabelSCALER at (26,
    // 8) would lie over ScrollBox1 at (8, 8) if both were measured from the same origin.
    struct TCase {
        const char* Name;
        QRect Geometry;
    };
    // The last three entries start at x = 706 or beyond while the window is 684 wide, so those
    // widgets exist and hold their texts without being visible. A wider window would bring them
    // into view.
    const TCase cases[] = {
        {"ScrollBox1", {8, 8, 308, 353}},       {"Image1", {367, 8, 308, 351}},
        {"Image3", {326, 112, 32, 32}},         {"Image18", {326, 150, 32, 32}},
        {"Image29", {326, 188, 32, 32}},        {"Image8", {326, 226, 32, 32}},
        {"Panel1", {0, 368, 684, 73}},          {"LabelSCALER", {26, 8, 159, 13}},
        {"LabelPOURCENT", {533, 8, 123, 13}},   {"TrackBarSCALER", {16, 22, 652, 41}},
        {"EPathSource", {721, 89, 201, 21}},    {"Edit1", {721, 64, 201, 21}},
        {"FileListBox1", {706, 113, 201, 216}},
    };
    for (const TCase& c : cases) {
        // findChild goes through all levels below the window, so widgets inside Panel1 are found
        // by object name too. The lookup depends on those object names, and the assertion after it
        // stops the test before a null pointer is used.
        auto* widget = Form.findChild<QWidget*>(QString::fromLatin1(c.Name));
        ASSERT_NE(widget, nullptr) << c.Name;
        EXPECT_EQ(widget->geometry(), c.Geometry) << c.Name;
    }
    EXPECT_EQ(Form.size(), QSize(684, 452));
    EXPECT_EQ(HelpContextOf(&Form), hcMultiplier);
    EXPECT_EQ(Form.palette().color(QPalette::Window), QColor(94, 26, 31));
    // A scroll area paints its background through its viewport, a widget with a palette of its
    // own, so the window's palette alone does not settle the colour. The grab that follows checks
    // the pixel really painted.
    EXPECT_EQ(Form.ScrollBox1->viewport()->palette().color(QPalette::Window), QColor(94, 26, 31));
    // The empty box shows the window's colour.
    EXPECT_EQ(Form.ScrollBox1->grab().toImage().pixelColor(150, 150), QColor(94, 26, 31));
    EXPECT_EQ(Form.ScrollBox1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Form.ScrollBox1->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(Form.font().pixelSize(), 11);
    EXPECT_TRUE(Form.Image1->Center());
    EXPECT_TRUE(Form.Image1->Proportional());
    // The texts outside the client area are never seen.
    EXPECT_FALSE(Form.rect().intersects(Form.EPathSource->geometry()));
    EXPECT_FALSE(Form.rect().intersects(Form.FileListBox1->geometry()));

    struct TButton {
        TPictureButton* Button;
        const char* Hint;
        const char* Icon;
    };
    // The spaces around each hint belong to the expected text. Hint and tooltip are compared
    // separately, so changing one without the other fails here.
    for (const TButton& b : {TButton{Form.Image3, " Ouvrir ", ":/icons/picture-folder.svg"},
                             TButton{Form.Image18, " Enregistrer ", ":/icons/picture-save.svg"},
                             TButton{Form.Image29, " Informer ", ":/icons/picture-info.svg"},
                             TButton{Form.Image8, " Effacer ", ":/icons/picture-cross.svg"}}) {
        EXPECT_EQ(b.Button->Hint(), QString::fromLatin1(b.Hint));
        EXPECT_EQ(b.Button->toolTip(), QString::fromLatin1(b.Hint));
        EXPECT_EQ(b.Button->IconPath(), QString::fromLatin1(b.Icon));
    }
    // A path starting with ":/" is looked up in the resources built into the program, so this
    // fails when an icon is not in the resource list, even though the button still reports the
    // right path.
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/picture-folder.svg")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/picture-cross.svg")));

    TExTrackBar& slider = *Form.TrackBarSCALER;
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 100);
    EXPECT_EQ(slider.value(), 80);
    EXPECT_EQ(slider.singleStep(), 10);
    EXPECT_EQ(slider.tickInterval(), 10);
    EXPECT_EQ(slider.tickPosition(), QSlider::TicksBelow);
    EXPECT_FALSE(slider.SelEnable());
    EXPECT_EQ(slider.font().pixelSize(), 11);
    // Both lists are sorted as text, which puts "100" between "10" and "20". That does no harm
    // because both sides are sorted alike; the comparison then covers the eleven labels from 0 to
    // 100 and not the order in which the slider places them.
    QStringList labels;
    for (const TTrackLabel& label : slider.LabelPlacements())
        labels << label.Text;
    labels.sort();
    QStringList expected;
    for (int v = 0; v <= 100; v += 10)
        expected << QString::number(v);
    expected.sort();
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(Form.LabelSCALER->text(), QStringLiteral("Pourcentage de compression"));
    EXPECT_EQ(Form.LabelPOURCENT->text(), QStringLiteral("80 %"));
    EXPECT_TRUE(Form.LabelPOURCENT->alignment() & Qt::AlignRight);
}

TEST_F(BatchWindow, SliderShowsItsValueIsSetTo80AtEveryShowAndGivesUpTheFocus) {
    // 65 differs from the starting value of 80, so the label check proves that the label follows
    // the slider, and the later return to 80 can only come from showing the window again.
    Form.TrackBarSCALER->setValue(65);
    EXPECT_EQ(Form.LabelPOURCENT->text(), QStringLiteral("65 %"));
    Form.activateWindow();
    // hasFocus() is true only inside the active window. Without this wait the slider would report
    // no focus for the wrong reason, and the check on Panel1 would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
    Form.TrackBarSCALER->setFocus();
    EXPECT_FALSE(Form.TrackBarSCALER->hasFocus());
    EXPECT_TRUE(Form.Panel1->hasFocus());
    Form.hide();
    Form.show();
    EXPECT_EQ(Form.TrackBarSCALER->value(), 80);
    EXPECT_EQ(Form.LabelPOURCENT->text(), QStringLiteral("80 %"));
}

TEST_F(BatchWindow, FolderDialogTakesFoldersOnlyCentredOnTheScreenAndCancelChangesNothing) {
    MakePictures(2);
    ChooseFolder(Form, Dir.Path());
    ASSERT_EQ(Form.Thumbnails().size(), 2u);
    // An empty path makes ChooseFolder reject the dialog. The folder chosen before it gives the
    // window two thumbnails and a path to lose, so the last two checks show that cancelling leaves
    // both as they were.
    const TFolderDialogSeen seen = ChooseFolder(Form, fs::path());
    ASSERT_TRUE(seen.Came);
    EXPECT_EQ(seen.Title, QStringLiteral("Sélectionner un répertoire"));
    EXPECT_EQ(seen.Mode, QFileDialog::Directory);
    EXPECT_TRUE(seen.Options.testFlag(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(seen.Options.testFlag(QFileDialog::DontUseNativeDialog));
    const QPoint offset = CentreOnScreen(seen.Geometry);
    EXPECT_LE(std::abs(offset.x()), 3);
    EXPECT_LE(std::abs(offset.y()), 3);
    EXPECT_EQ(Form.Thumbnails().size(), 2u);
    EXPECT_EQ(Form.Folder(), QString::fromStdString(Dir.Path().string()));
}

TEST_F(BatchWindow, ThumbnailsFillColumnsFromTheBoxWidthRowByRow) {
    struct TCase {
        int Files, Columns, Rows;
    };
    // The box is 308 wide and cells are 70 apart starting at 3, so (308 - 3) / 70 gives four
    // columns. Nine files fill rows of 4, 4 and 1; two files leave a single row with two columns
    // in use. The second case also runs on a window that already holds the first folder's
    // thumbnails.
    for (const TCase& c : {TCase{9, 4, 3}, TCase{2, 2, 1}}) {
        TTempDir folder("batch-grid");
        for (int i = 0; i < c.Files; ++i)
            WritePicture(folder / Numbered("p", i, ".png"), 20, 20, Colour(i));
        ChooseFolder(Form, folder.Path());
        ASSERT_EQ(Form.Thumbnails().size(), static_cast<std::size_t>(c.Files));
        // The number of distinct x values is the number of columns in use, and the number of
        // distinct y values is the number of rows. The sets alone would accept thumbnails in the
        // wrong cells, so the fixed positions further down check the order.
        std::set<int> lefts, tops;
        for (std::size_t i = 0; i < Form.Thumbnails().size(); ++i) {
            TThumbnail* t = Form.Thumbnails()[i];
            EXPECT_EQ(t->Tag(), static_cast<int>(i));
            EXPECT_EQ(t->size(), QSize(67, 67));
            EXPECT_EQ(t->parentWidget(), Form.ScrollBox1->widget());
            lefts.insert(t->x());
            tops.insert(t->y());
        }
        EXPECT_EQ(lefts.size(), static_cast<std::size_t>(c.Columns)) << c.Files;
        EXPECT_EQ(tops.size(), static_cast<std::size_t>(c.Rows)) << c.Files;
        EXPECT_EQ(Form.Thumbnails()[1]->pos(), QPoint(73, 3));
        // With four columns, index 4 starts the second row at y = 3 + 70 and index 8 the third at
        // y = 3 + 140. The two-file case has no such indexes, hence the condition.
        if (c.Files == 9) {
            EXPECT_EQ(Form.Thumbnails()[4]->pos(), QPoint(3, 73));
            EXPECT_EQ(Form.Thumbnails()[8]->pos(), QPoint(3, 143));
        }
    }
}

TEST_F(BatchWindow, ThumbnailsShowTheFilesThatBecomePagesInNaturalOrder) {
    // Nine files are written and six are expected: the name starting with a dot, the .txt and the
    // .p drop out. The choice goes by name, since WritePicture gives notes.txt, x.p and scan.tiff
    // the same PNG data. Letter case does not affect the order, and digits count as numbers, so
    // photo2 comes before photo10.
    const char* names[] = {"photo10.png", "photo2.png",  "b.png",     "A.png", "vacances.JPG",
                           "scan.tiff",   ".hidden.png", "notes.txt", "x.p"};
    for (const char* name : names)
        WritePicture(Dir / name, 10, 10, Qt::blue);
    ChooseFolder(Form, Dir.Path());
    std::vector<std::string> shown;
    for (const std::string& path : Form.FilePaths())
        shown.push_back(fs::path(path).filename().string());
    EXPECT_EQ(shown, (std::vector<std::string>{"A.png", "b.png", "photo2.png", "photo10.png",
                                               "scan.tiff", "vacances.JPG"}));
    // The list widget must hold the same files in the same order as FilePaths(). This assertion
    // comes first because item(3) returns null when the list is shorter.
    ASSERT_EQ(Form.FileListBox1->count(), 6);
    EXPECT_EQ(Form.FileListBox1->item(3)->text(), QStringLiteral("photo10.png"));
    EXPECT_EQ(Form.Thumbnails().size(), 6u);
    EXPECT_EQ(Form.Edit1->text(), QString::fromStdString(Dir.Path().filename().string()));
}

namespace {

// The contrast ratio of two colours as screen readability rules measure it (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b) {
    // Screen colours are stored on a curve, so each channel is turned back into linear light
    // before the weighted sum. Averaging the stored values would misjudge mid tones. The weights
    // add up to 1, so white has a luminance of 1 and black of 0.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    // Taking the larger value on top makes the order of the arguments irrelevant and the result at
    // least 1. Black on white gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TEST_F(BatchWindow, UnreadableFileShowsItsFrameWithARedMarkerThatReads) {
    // The name sorts before good.png, so the unreadable file is thumbnail 0. It still gets a cell:
    // a file that cannot be decoded is shown as failed and not dropped from the list.
    WriteWholeFile(Dir / "broken.png", "not a picture");
    WritePicture(Dir / "good.png", 30, 30, Qt::green);
    ChooseFolder(Form, Dir.Path());
    ASSERT_EQ(Form.Thumbnails().size(), 2u);
    TThumbnail* broken = Form.Thumbnails()[0];
    EXPECT_EQ(broken->State(), TThumbnailState::tsFailed);
    EXPECT_EQ(Form.Thumbnails()[1]->State(), TThumbnailState::tsReady);
    // Letters on a red plate in the middle of the frame, readable at 4.5:1 or more.
    EXPECT_GE(ContrastRatio(kThumbnailErrorTextColour, kThumbnailErrorPlateColour), 4.5);
    // The contrast check would pass for a plate of another colour, so this one requires red to be
    // more than twice the green.
    EXPECT_GT(kThumbnailErrorPlateColour.red(), 2 * kThumbnailErrorPlateColour.green());
    const QImage image = broken->Image();
    int plate = 0;
    int letters = 0;
    // The area searched is the middle band, rows 20 to 46 and columns 3 to 63, which is 27 x 61 =
    // 1647 pixels. Smoothed letter edges blend both colours and may match neither, so the minimum
    // counts are set far below the area and do not depend on the exact font.
    for (int y = 20; y < 47; ++y)
        for (int x = 3; x < 64; ++x) {
            if (Near(image.pixel(x, y), kThumbnailErrorPlateColour, 4)) ++plate;
            if (Near(image.pixel(x, y), kThumbnailErrorTextColour, 4)) ++letters;
        }
    EXPECT_GT(plate, 100);
    EXPECT_GT(letters, 10);
    // These two comparisons are exact. The outermost pixel belongs to the frame and takes the
    // application's dark palette colour; three pixels further in, the window's background shows.
    EXPECT_EQ(image.pixel(0, 0), QApplication::palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(3, 3), QColor(94, 26, 31).rgb());
}

TEST_F(BatchWindow, TheThumbnailLastClickedIsFramed) {
    MakePictures(3);
    ChooseFolder(Form, Dir.Path());
    // This is a copy of the list, so the indexes keep their meaning after a page is removed:
    // thumbnails[1] is still the second picture although the window then holds it at position 0.
    const std::vector<TThumbnail*> thumbnails = Form.Thumbnails();
    ASSERT_EQ(thumbnails.size(), 3u);
    // grab() paints the widget as it appears on screen. The corner and the middle of the right
    // edge are both sampled, so a mark in one corner only would not count as a frame.
    const auto framed = [](TThumbnail* t) {
        const QImage shown = t->grab().toImage();
        return Near(shown.pixel(0, 0), kThumbnailSelectionColour, 2) &&
               Near(shown.pixel(kThumbnailSize - 1, kThumbnailSize / 2), kThumbnailSelectionColour,
                    2);
    };
    for (TThumbnail* t : thumbnails)
        EXPECT_FALSE(framed(t));
    QTest::mouseClick(thumbnails[1], Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(framed(thumbnails[1]));
    EXPECT_FALSE(framed(thumbnails[0]));
    QTest::mouseClick(thumbnails[2], Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(framed(thumbnails[2]));
    EXPECT_FALSE(framed(thumbnails[1]));
    // A page removed hands the frame on to the page that takes its place.
    QTest::mouseClick(thumbnails[0], Qt::LeftButton, {}, QPoint(30, 30));
    Form.RemoveCurrentPage();
    // Removing the first page moves the second into position 0, and the selection goes with the
    // position. The removed thumbnail is not touched again after this point.
    EXPECT_TRUE(thumbnails[1]->Selected());
    EXPECT_FALSE(thumbnails[2]->Selected());
}

TEST_F(BatchWindow, ClickOnAThumbnailShowsItSetsTheSliderTo80AndFillsTheInformation) {
    // The widths 640 and 50 tell the two files apart in the preview, so reading the picture's
    // width is enough to know which one is shown.
    WritePicture(Dir / "a.png", 640, 100, Qt::red);
    WritePicture(Dir / "b.png", 50, 60, Qt::blue);
    ChooseFolder(Form, Dir.Path());
    Form.TrackBarSCALER->setValue(65);
    QTest::mouseClick(Form.Thumbnails()[0], Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(Form.TrackBarSCALER->value(), 80);
    EXPECT_EQ(Form.LabelPOURCENT->text(), QStringLiteral("80 %"));
    EXPECT_EQ(Form.Image1->Picture().Width(), 640);
    EXPECT_EQ(Info.LabelNOM->text(), QStringLiteral("a.png"));
    EXPECT_EQ(Info.LabelLARGEUR->text(), QStringLiteral("640 pixels"));
    // Other buttons leave everything as it was.
    Form.TrackBarSCALER->setValue(30);
    QTest::mouseClick(Form.Thumbnails()[1], Qt::MiddleButton, {}, QPoint(30, 30));
    EXPECT_EQ(Form.TrackBarSCALER->value(), 30);
    EXPECT_EQ(Form.Image1->Picture().Width(), 640);
    // A file gone since the scan empties the preview and leaves the rest alone.
    fs::remove(Dir / "b.png");
    // A click reads the file from disk again and does not reuse the thumbnail. When that fails,
    // the preview is emptied but the slider stays at 30 and the information window keeps a.png, so
    // only a successful load resets them.
    QTest::mouseClick(Form.Thumbnails()[1], Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(Form.Image1->Picture().Graphic(), nullptr);
    EXPECT_EQ(Form.TrackBarSCALER->value(), 30);
    EXPECT_EQ(Info.LabelNOM->text(), QStringLiteral("a.png"));
}

// A thumbnail's right-click opens its page menu instead (see BatchArrangementTest).
TEST_F(BatchWindow, RightClickAnywhereButOnAThumbnailClosesTheWindowAndKeepsTheThumbnails) {
    // Thirty pictures in four columns make eight rows, about 560 pixels in a box 353 high. That
    // brings up the vertical scroll bar, which is one of the targets below and would otherwise be
    // hidden.
    MakePictures(30);
    ChooseFolder(Form, Dir.Path());
    ASSERT_TRUE(Form.ScrollBox1->verticalScrollBar()->isVisible());
    for (QWidget* target : std::initializer_list<QWidget*>{
             Form.ScrollBox1->viewport(), Form.ScrollBox1->verticalScrollBar(), Form.Image1,
             Form.TrackBarSCALER, Form.LabelSCALER}) {
        // The previous target has closed the window, so it is shown again each time; otherwise
        // every target after the first would pass without doing anything.
        Form.show();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        // The event is delivered to the child itself, and Qt passes it on to the parents only if
        // the child does not accept it. A child that handles its own context menu, as sliders and
        // scroll bars may, would stop it before it reached the window.
        QApplication::sendEvent(target, &event);
        EXPECT_FALSE(Form.isVisible()) << target->objectName().toStdString();
    }
    EXPECT_EQ(Form.Folder(), QString::fromStdString(Dir.Path().string()));
    EXPECT_EQ(Form.Thumbnails().size(), 30u);
}

// The information window closed with a right-click gives the keys back to the batch window:
// F1 there opens the batch window's page at once, without a click first.
TEST_F(BatchWindow, AfterTheInformationWindowTheKeysGoBackToTheBatchWindow) {
    WritePicture(Dir / "a.png", 64, 48, Qt::red);
    ChooseFolder(Form, Dir.Path());
    QTest::mouseClick(Form.Thumbnails()[0], Qt::LeftButton, {}, QPoint(30, 30));
    QApplication::setActiveWindow(&Form);
    // Panel1 is given the focus so that the batch window has a widget to return to. The assertion
    // after it makes sure the test starts from an active window, without which the final check
    // would mean little.
    Form.Panel1->setFocus();
    ASSERT_EQ(QApplication::activeWindow(), &Form);
    bool shown = false;
    AnswerNext<TInformationForm>(
        [&](TInformationForm* info) {
            shown = true;
            // As the desktop leaves it after a right-click closes a window: none active.
            QApplication::setActiveWindow(nullptr);
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    info->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(info->Panel1, &event);
        },
        5000);
    // The call returns only after the handler above has closed the information window, so the
    // checks below see the state left behind.
    Form.Image29Click();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(Info.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &Form);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), &Form);
    // No key is pressed here. The check reads the help page belonging to the window that holds the
    // focus, so it covers F1 only as long as F1 looks its page up that way.
    EXPECT_EQ(HelpContextIn(QApplication::focusWidget()->window()), hcMultiplier);
}

TEST_F(BatchWindow, InformerShowsTheLastClickedFileEachTime) {
    WritePicture(Dir / "a.png", 64, 48, Qt::red);
    ChooseFolder(Form, Dir.Path());
    // Nothing in the preview: nothing to show.
    Form.Image29Click();
    EXPECT_FALSE(Info.isVisible());
    QTest::mouseClick(Form.Thumbnails()[0], Qt::LeftButton, {}, QPoint(30, 30));
    // The first round opens the information window with its button and the second with a click on
    // the preview. Two rounds also show that the window can be opened again after closing and
    // still has the same file.
    for (int round = 0; round < 2; ++round) {
        bool shown = false;
        QString name, width;
        AnswerNext<TInformationForm>(
            [&](TInformationForm* info) {
                shown = true;
                name = info->LabelNOM->text();
                width = info->LabelLARGEUR->text();
                EXPECT_EQ(info->Image1->Picture().Width(), 64);
                // The texts are copied before this call closes the window, because the checks on
                // them run after the opening call has returned.
                info->PopupMenu1Popup();
            },
            5000);
        if (round == 0)
            Form.Image29Click();
        else
            QTest::mouseClick(Form.Image1, Qt::LeftButton, {}, QPoint(100, 100));
        EXPECT_TRUE(shown);
        EXPECT_EQ(name, QStringLiteral("a.png"));
        EXPECT_EQ(width, QStringLiteral("64 pixels"));
    }
}

namespace {

// The bytes of the JPEG the export makes of the picture file at the quality.
std::string ExportedJpegBytes(const fs::path& file, int quality) {
    // The file goes through the same encoding function as the export, so the result can be
    // searched for in the PDF byte by byte. This needs an encoder that gives the same bytes each
    // time, and a file that loads, since the graphic is dereferenced without a check.
    TPicture picture;
    picture.LoadFromFile(file.string());
    const std::unique_ptr<TJPEGImage> jpeg = MakeJpegPicture(*picture.Graphic(), quality);
    return std::string(jpeg->Data().begin(), jpeg->Data().end());
}

} // namespace

TEST_F(BatchWindow, ExportAsksThenWritesOnePagePerThumbnailInOrderAtTheQualityOf80) {
    const int count = 5;
    MakePictures(count);
    ChooseFolder(Form, Dir.Path());
    // The slider is moved away from 80 first, and the click on a thumbnail brings it back. The
    // export must then use 80, and the search for bytes made at 65 further down would expose a
    // quality remembered from before the click.
    Form.TrackBarSCALER->setValue(65);
    QTest::mouseClick(Form.Thumbnails()[2], Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_EQ(Form.TrackBarSCALER->value(), 80);

    TBoxSeen question, done;
    AnswerBox(question, QMessageBox::Yes, [&] { AnswerBox(done, QMessageBox::Ok); });
    Form.Image18Click();

    EXPECT_TRUE(question.Came);
    EXPECT_EQ(question.Text,
              QStringLiteral("Voulez-vous vraiment exporter la liste d' images ?           "));
    EXPECT_EQ(question.Icon, QMessageBox::Question);
    // Centred on the screen's available area (to the pixel, as halves round down).
    const QPoint offset = CentreOnScreen(question.Geometry);
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 1);
    ASSERT_TRUE(done.Came);
    const std::string name = Dir.Path().filename().string() + ".pdf";
    EXPECT_EQ(done.Text, QStringLiteral("Le fichier ") + QString::fromStdString(name) +
                             QStringLiteral(" a été créé dans le répertoire en cours !       "));
    EXPECT_EQ(done.Title, QStringLiteral("LUMIVEL 1.2"));

    const fs::path pdf = Dir / name;
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_TRUE(PassesReaders(pdf, count));
    EXPECT_EQ(RunProgram("mutool", {"info", pdf.string()}).ExitCode, 0);
    // The nullpage device makes Ghostscript interpret every page and throw the output away, so a
    // nonzero exit code points at the document itself. mutool and gs must both be installed where
    // the tests run.
    const TRun gs =
        RunProgram("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=nullpage", pdf.string()});
    EXPECT_EQ(gs.ExitCode, 0) << gs.Err;
    // Page n shows thumbnail n - 1's picture, encoded at 80.
    const std::string bytes = ReadWholeFile(pdf);
    for (int i = 0; i < count; ++i) {
        const fs::path file = Form.FilePaths()[static_cast<std::size_t>(i)];
        // Pages count from 1 and thumbnails from 0, hence i + 1. The centre pixel gets a tolerance
        // of 24, twice the default, because it has been through JPEG encoding and a page renderer.
        const QImage page = RenderPage(pdf, i + 1, 18);
        ASSERT_FALSE(page.isNull());
        EXPECT_TRUE(Near(page.pixel(page.width() / 2, page.height() / 2), Colour(i), 24)) << i;
        // The encoded picture has to appear in the PDF unbroken, which holds only while the export
        // stores JPEG data without compressing it again. Finding the bytes for 80 and not those
        // for 65 settles the quality used.
        EXPECT_NE(bytes.find(ExportedJpegBytes(file, 80)), std::string::npos) << i;
        EXPECT_EQ(bytes.find(ExportedJpegBytes(file, 65)), std::string::npos) << i;
    }
}

TEST_F(BatchWindow, KeepingTheJpegFilesPlacesTheirBytesAndTheMessageCountsBothKinds) {
    MakePictures(2);
    // This photo is written by Qt at quality 90, not by the program's encoder, so its bytes cannot
    // be mistaken for a picture the export encoded again at 80.
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(QColor(200, 40, 40));
    ASSERT_TRUE(photo.save(QString::fromStdString((Dir / "photo.jpg").string()), "JPEG", 90));
    ChooseFolder(Form, Dir.Path());
    EXPECT_EQ(Form.CheckBoxKeepJpeg->text(), QStringLiteral("Conserver les JPEG d'origine"));
    EXPECT_FALSE(Form.CheckBoxKeepJpeg->isChecked());
    EXPECT_EQ(Form.CheckBoxKeepJpeg->parentWidget(), Form.Panel1);
    Form.CheckBoxKeepJpeg->setChecked(true);

    EXPECT_EQ(FinalMessageOfExport(),
              QStringLiteral("1 JPEG conservé(s) tels quels, 2 image(s) réencodée(s)."));
    const fs::path pdf = Dir / PdfName();
    EXPECT_TRUE(PassesReaders(pdf, 3));
    // The whole file is searched for as one block, headers included, so a decoded and encoded copy
    // or a JPEG with stripped metadata would fail.
    EXPECT_NE(ReadWholeFile(pdf).find(ReadWholeFile(Dir / "photo.jpg")), std::string::npos);
}

TEST_F(BatchWindow, FolderWithoutPicturesWritesNothingAfterTheQuestion) {
    WriteWholeFile(Dir / "notes.txt", "text");
    ChooseFolder(Form, Dir.Path());
    TBoxSeen question;
    TShownWatch<QMessageBox> boxes(1);
    AnswerBox(question, QMessageBox::Yes);
    Form.Image18Click();
    Settle();
    EXPECT_TRUE(question.Came);
    EXPECT_EQ(boxes.Seen(), 1); // the question alone
    // The exact listing rules out an empty PDF as well as a temporary file left behind.
    EXPECT_EQ(FolderEntries(Dir.Path()), std::vector<std::string>{"notes.txt"});
}

// The window shown again keeps its folder with its thumbnails: what it shows, it exports.
TEST_F(BatchWindow, ClosingKeepsTheFolderWithItsThumbnailsAndTheExportRunsAfterReopening) {
    MakePictures(3);
    ChooseFolder(Form, Dir.Path());
    // The value 40 serves to show that reopening puts the slider back to 80 even though the folder
    // and its thumbnails are kept.
    Form.TrackBarSCALER->setValue(40);
    Form.PopupMenu1Popup();
    EXPECT_FALSE(Form.isVisible());
    Form.show();
    EXPECT_EQ(Form.Thumbnails().size(), 3u);
    EXPECT_EQ(Form.TrackBarSCALER->value(), 80);
    EXPECT_EQ(Form.Edit1->text(), QString::fromStdString(Dir.Path().filename().string()));
    TBoxSeen question, done;
    AnswerBox(question, QMessageBox::Yes, [&] { AnswerBox(done, QMessageBox::Ok); });
    Form.Image18Click();
    EXPECT_TRUE(question.Came);
    EXPECT_TRUE(done.Came);
    EXPECT_TRUE(PassesReaders(Dir / (Dir.Path().filename().string() + ".pdf"), 3));
    // The first PDF is deleted so that the count at the end means something: three entries are the
    // three pictures, and a fourth would be a PDF written after the clear.
    fs::remove(Dir / (Dir.Path().filename().string() + ".pdf"));
    // Clear refuses the export, and empties the window.
    QTest::mouseClick(Form.Thumbnails()[0], Qt::LeftButton, {}, QPoint(30, 30));
    Form.Image8Click();
    EXPECT_TRUE(Form.Thumbnails().empty());
    EXPECT_EQ(Form.Image1->Picture().Graphic(), nullptr);
    EXPECT_TRUE(Form.Edit1->text().isEmpty());
    // The watch starts after the first export, so that export's two boxes are not counted. With no
    // folder left, even the question must not come.
    TShownWatch<QMessageBox> boxes;
    Form.Image18Click();
    Settle();
    EXPECT_EQ(boxes.Seen(), 0);
    EXPECT_EQ(FolderEntries(Dir.Path()).size(), 3u);
}

// Every file that stops the export is named, the first few of them and a count past that;
// no line of the box ends with a word that could wrap alone.
TEST_F(BatchWindow, UnreadableFilesAreAllNamedInTheMessage) {
    const struct {
        int Damaged;
        QString Text;
    } cases[] = {
        {2,
         QStringLiteral("Les fichiers picture1.png et picture2.png ne peuvent pas être\u00A0lus.\n"
                        "Aucun document n'a été\u00A0créé.")},
        {7, QStringLiteral("Les fichiers picture1.png, picture2.png, picture3.png, picture4.png, "
                           "picture5.png et 2 autres ne peuvent pas être\u00A0lus.\n"
                           "Aucun document n'a été\u00A0créé.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Damaged);
        TTempDir dir("batch-unreadable");
        // The loop writes Damaged + 2 pictures, so the first and the last stay readable. With two
        // damaged files these are picture0 to picture3, of which 1 and 2 are spoilt; the export
        // must carry on past the first failure to name them all.
        for (int i = 0; i <= c.Damaged + 1; ++i)
            WritePicture(dir / Numbered("picture", i, ".png"), 40, 30, Colour(i));
        ChooseFolder(Form, dir.Path());
        // The damage is done after the folder has been opened and its thumbnails drawn, so it is
        // the export's own reading that has to notice it.
        for (int i = 1; i <= c.Damaged; ++i)
            WriteWholeFile(dir / Numbered("picture", i, ".png"), "damaged since");
        TBoxSeen question, message;
        AnswerBox(question, QMessageBox::Yes, [&] { AnswerBox(message, QMessageBox::Ok); });
        Form.Image18Click();
        ASSERT_TRUE(message.Came);
        EXPECT_EQ(message.Text, c.Text);
        EXPECT_FALSE(fs::exists(dir / (dir.Path().filename().string() + ".pdf")));
    }
}

// A JPEG that ends early still gives its page, and the final message names it.
TEST_F(BatchWindow, PicturesReadOnlyInPartAreListedInTheFinalMessage) {
    MakePictures(2);
    WritePicture(Dir / "photo.jpg", 320, 240, Qt::darkCyan);
    const std::string whole = ReadWholeFile(Dir / "photo.jpg");
    // The half that is kept must still contain the JPEG's headers. Without them the file would
    // count as unreadable and stop the export, which is the case of the other tests.
    WriteWholeFile(Dir / "photo.jpg", whole.substr(0, whole.size() / 2));
    ChooseFolder(Form, Dir.Path());
    EXPECT_EQ(FinalMessageOfExport(),
              QStringLiteral("Images lues en partie seulement : photo.jpg."));
    EXPECT_TRUE(PassesReaders(Dir / PdfName(), 3));
}

TEST_F(BatchWindow, UnreadableFileStopsTheExportWithAMessageAndKeepsTheEarlierFile) {
    MakePictures(3);
    ChooseFolder(Form, Dir.Path());
    const fs::path pdf = Dir / (Dir.Path().filename().string() + ".pdf");
    // This text is not a valid PDF, so any write to the file shows up in the final comparison. The
    // damaged file is the second of three, which means the export can already have handled
    // picture0 when it fails, and the existing file must survive even then.
    WriteWholeFile(pdf, "earlier");
    WriteWholeFile(Dir / "picture1.png", "damaged since");
    TBoxSeen question, message;
    AnswerBox(question, QMessageBox::Yes, [&] { AnswerBox(message, QMessageBox::Ok); });
    Form.Image18Click();
    ASSERT_TRUE(message.Came);
    EXPECT_TRUE(message.Text.startsWith(QStringLiteral("Le fichier picture1.png ")))
        << message.Text.toStdString();
    EXPECT_EQ(ReadWholeFile(pdf), "earlier");
}

TEST_F(BatchWindow, CancelledExportWritesNothingAndKeepsTheEarlierFile) {
    // Forty pictures of 1600 x 1200 keep the export running long enough for the progress window to
    // appear and be cancelled. With a quick export it might never be shown, and cancelled would
    // stay false.
    for (int i = 0; i < 40; ++i)
        WritePicture(Dir / Numbered("p", i, ".jpg"), 1600, 1200, Colour(i));
    ChooseFolder(Form, Dir.Path());
    const fs::path pdf = Dir / (Dir.Path().filename().string() + ".pdf");
    WriteWholeFile(pdf, "earlier");
    TBoxSeen question;
    TShownWatch<QMessageBox> boxes(1);
    bool cancelled = false;
    QString progressLabel, progressCancel;
    AnswerBox(question, QMessageBox::Yes, [&] {
        // The answer to the progress window is set up only after the question has been answered
        // with yes. The label is read before cancelling, and only its end is compared, since the
        // number of pictures done by then depends on timing.
        AnswerNext<QProgressDialog>([&](QProgressDialog* progress) {
            cancelled = true;
            progressLabel = progress->labelText();
            progressCancel = progress->findChild<QPushButton*>()->text();
            progress->cancel();
        });
    });
    Form.Image18Click();
    Settle();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(progressLabel.endsWith(QStringLiteral(" sur 40"))) << progressLabel.toStdString();
    EXPECT_EQ(progressCancel, QStringLiteral("Annuler"));
    EXPECT_EQ(boxes.Seen(), 1); // the question alone: no message after the cancel
    EXPECT_EQ(ReadWholeFile(pdf), "earlier");
}

TEST_F(BatchWindow, ANewFolderACloseOrAClearCancelsTheThumbnailsStillPending) {
    TTempDir big("batch-big");
    // Sixty large pictures keep the workers busy while the test changes folder, closes and clears.
    // If they were drawn too fast, the checks for pending thumbnails would fail.
    for (int i = 0; i < 60; ++i)
        WritePicture(big / Numbered("p", i, ".png"), 1200, 900, Colour(i));
    MakePictures(2);
    const QString bigFolder = QString::fromStdString(big.Path().string());

    // A new folder: only its own thumbnails are drawn.
    Form.OpenFolder(bigFolder);
    // OpenFolder is called directly because ChooseFolder waits until nothing is pending. This
    // assertion confirms that drawing is still going on when the next folder replaces it.
    ASSERT_GT(Form.PendingThumbnails(), 0);
    Form.OpenFolder(QString::fromStdString(Dir.Path().string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form.PendingThumbnails() == 0; }, 20000));
    ASSERT_EQ(Form.Thumbnails().size(), 2u);
    EXPECT_EQ(Form.Thumbnails()[1]->State(), TThumbnailState::tsReady);

    // Closing stops them; showing again finishes them.
    Form.OpenFolder(bigFolder);
    Form.PopupMenu1Popup();
    Form.WaitForThumbnailWorkers();
    Settle();
    // The count is taken once the workers have stopped and again after a second wait. Equal counts
    // above zero show that closing leaves the remaining thumbnails undone and that nothing goes on
    // drawing them in the background.
    const int pending = Form.PendingThumbnails();
    EXPECT_GT(pending, 0);
    Form.WaitForThumbnailWorkers();
    Settle();
    EXPECT_EQ(Form.PendingThumbnails(), pending);
    Form.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form.PendingThumbnails() == 0; }, 30000));
    EXPECT_EQ(Form.Thumbnails().size(), 60u);

    // A clear drops them.
    Form.OpenFolder(bigFolder);
    Form.Image8Click();
    // Waiting for the workers and then handling events gives a late result the chance to arrive,
    // so an empty list afterwards shows that it does not bring thumbnails back.
    Form.WaitForThumbnailWorkers();
    Settle();
    EXPECT_TRUE(Form.Thumbnails().empty());
}

TEST_F(BatchWindow, RootFolderGivesAVisibleFileName) {
    // The root has no last path component, so the usual rule would give just ".pdf", a hidden file
    // on Unix systems. The name "racine" stands in for it, while an ordinary path such as
    // /photos/Plage uses its last component.
    Form.SetFolder(QStringLiteral("/"));
    EXPECT_EQ(Form.PdfFileName(), QStringLiteral("racine.pdf"));
    Form.SetFolder(QStringLiteral("/photos/Plage"));
    EXPECT_EQ(Form.PdfFileName(), QStringLiteral("Plage.pdf"));
}
