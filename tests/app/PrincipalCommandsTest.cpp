// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's own commands: open, sliders, reset, clears, help, quit, drops.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "PrincipalFixture.h"
#include "app/CenteredDialog.h"
#include "app/Decorations.h"
#include "app/PictureButton.h"
#include "app/PictureOpenDialog.h"
#include "controls/ExTrackBar.h"
#include "controls/ImageAdapter.h"
#include "graphics/PictureFormats.h"
#include "help/HtmlHelp.h"

namespace {

// The main window shown, as a user has it.
struct TShownPrincipal : TPrincipalFixture {
    // A count rather than a flag: a test can show that No leaves it at 0 and that Yes raises it
    // exactly once.
    int Terminated = 0;
    TShownPrincipal() {
        // The base constructor has already built Form, so the hook can be set here, before the
        // window is shown. The lambda keeps this fixture's address, so a fixture must not be
        // copied or moved while its form lives.
        Form->OnTerminate = [this] { ++Terminated; };
        Form->show();
        QApplication::setActiveWindow(Form.get());
    }
    // The click lands in the middle of the button and is delivered at once. When the button opens
    // a modal window, the call returns only after that window has closed, so the answer has to be
    // set up before Click.
    void Click(TPictureButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Image1 holds two pictures: the one as read and the one the sliders have been applied to.
    // Left gives the adjusted one, Source the untouched one.
    const TPicture& Left() const { return Form->Image1->PictureProcessed(); }
    const TPicture& Source() const { return Form->Image1->PictureOriginal(); }
};

// What the open dialog looked like when it came up, and the file it was given.
struct TDialogSeen {
    // Tests assert this before they read the other fields, which otherwise still hold their
    // defaults.
    bool Came = false;
    QPoint TopLeft;
    int PreviewWidth = 0;
};

// Answers the open dialog: chooses file (or cancels when file is empty).
void AnswerOpenDialog(TDialogSeen& seen, const QString& file) {
    // This only sets up the answer; the caller then makes the dialog come. By that time the
    // caller's file argument may be gone, so it is captured by value, while seen is captured by
    // reference and has to outlive the dialog.
    AnswerNextModal(
        [&seen, file](QWidget* modal) {
            auto* dialog = qobject_cast<TPictureOpenDialog*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            // Read before the dialog is rejected or accepted, so a cancelled run records the place
            // too.
            seen.TopLeft = dialog->frameGeometry().topLeft();
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            // As a user types the file's path into the name field.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(file);
            Settle(); // the dialog's own answer to the typed name
            // The preview follows the typed name, so its width means something only after Settle
            // and before the dialog is accepted.
            seen.PreviewWidth = dialog->Preview()->Picture().Width();
            // Invoked by name as a slot, so it works whatever access the dialog class gives its
            // accept().
            QMetaObject::invokeMethod(dialog, "accept");
        },
        &seen.Came);
}

// Gives a null image when the picture is empty or holds something other than a TBitmap. Two null
// images compare equal, so a test that needs real pixels also checks the size or the source.
QImage PixelsOf(const TPicture& picture) {
    const auto* bitmap = dynamic_cast<const TBitmap*>(picture.Graphic());
    return bitmap ? bitmap->Image() : QImage();
}

} // namespace

TEST(PrincipalOpen, DialogHasItsTitleFilterSuffixAndStartFolder) {
    TPrincipalFixture f;
    TPictureOpenDialog* d = f.Form->OpenDialog1;
    EXPECT_EQ(d->windowTitle(), QStringLiteral(" Ouvrir l' image "));
    // Qt's own widget dialog is required: the tests find its name field, type list and file list
    // as child widgets by object name, which a platform dialog does not offer.
    EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d->defaultSuffix(), QStringLiteral("jpg"));
    // The captions are the stored ones; the patterns are every name the picture layer reads.
    const QStringList parts = OpenDialogFilter().split(QLatin1Char('|'));
    // Captions and patterns alternate, so 11 entries give 22 parts: even indexes are captions, and
    // the patterns of a caption at index i are at i + 1.
    ASSERT_EQ(parts.size(), 22);
    QStringList captions;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        captions << parts[i];
    EXPECT_EQ(
        captions,
        QStringList({" Toutes les images (*.*)", " Images Bitmaps (*.BMP)",
                     " Images Compuserve Graphical (*.GIF)",
                     " Images File Interchange Format (*.JPG)", " Images Kodak Photo CD (*.PCD)",
                     " Images Paintbrush (*.PCX)", " Images Portable Network Graphic (*.PNG)",
                     " Images Adobe Photoshop (*.PSD)", " Images Paintshop (*.PSP)",
                     " Images Truevision (*.TGA)", " Images Tagged Image Files (*.TIF)"}));
    const QStringList allPatterns = parts[1].split(QLatin1Char(';'));
    const std::vector<TPictureFormat> registered = PictureFormats();
    ASSERT_FALSE(registered.empty());
    // With the check of each pattern in the loop below, equal sizes mean that the first entry
    // lists nothing beyond the registered formats, as long as their extensions are distinct.
    EXPECT_EQ(allPatterns.size(), static_cast<qsizetype>(registered.size()));
    for (const TPictureFormat& format : registered) {
        const QString pattern = QStringLiteral("*.") + QString::fromStdString(format.Extension);
        EXPECT_TRUE(allPatterns.contains(pattern)) << format.Extension;
        // A format with a line of its own lists the name there too, under its main name.
        const TStandardPictureFormat* standard = FindStandardPictureFormat(format.Extension);
        ASSERT_NE(standard, nullptr) << format.Extension;
        // Without a filter name a format has no line of its own and is found only under the first
        // entry. The pattern *.emf is such a case: no caption below the first one covers it.
        if (!standard->OpenFilterName) continue;
        // The caption uses the first extension of the format, not the one at hand. For tiff that
        // is tif, giving " Images Tagged Image Files (*.TIF)", and the patterns of that line must
        // then contain *.tiff.
        const QString caption =
            QStringLiteral(" Images ") + QString::fromLatin1(standard->OpenFilterName) +
            QStringLiteral(" (*.") +
            QString::fromLatin1(standard->Extensions.front().Name).toUpper() + QLatin1Char(')');
        const qsizetype line = parts.indexOf(caption);
        // indexOf gives -1 for a missing caption, and 0 is the entry for all pictures, so a
        // format's own line has to be above 0. Stopping here also keeps parts[line + 1] from
        // reading the wrong entry.
        ASSERT_GT(line, 0) << caption.toStdString();
        EXPECT_TRUE(parts[line + 1].split(QLatin1Char(';')).contains(pattern)) << format.Extension;
    }
    for (const char* name : {"jpeg", "jpe", "tiff", "pspimage"})
        EXPECT_TRUE(allPatterns.contains(QStringLiteral("*.") + QLatin1String(name))) << name;
    // Qt's name filters, one per entry, which Qt keeps trimmed; the list shows the
    // descriptions as written, the first one selected.
    const QStringList filters = NameFiltersOf(OpenDialogFilter());
    ASSERT_EQ(filters.size(), 11);
    // Each filter is the caption, a space and the patterns in brackets, with spaces where the
    // stored text has semicolons. The brackets in the caption itself stay, which is why two pairs
    // follow each other.
    EXPECT_TRUE(
        filters.first().startsWith(QStringLiteral(" Toutes les images (*.*) (*.bmp *.emf")));
    EXPECT_EQ(filters.last(), QStringLiteral(" Images Tagged Image Files (*.TIF) (*.tif *.tiff)"));
    ASSERT_EQ(d->nameFilters().size(), 11);
    EXPECT_EQ(d->nameFilters().first(), filters.first().trimmed());
    auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->currentIndex(), 0);
    EXPECT_EQ(types->itemText(0), QStringLiteral(" Toutes les images (*.*)"));
    EXPECT_EQ(types->itemText(3), QStringLiteral(" Images File Interchange Format (*.JPG)"));
    EXPECT_EQ(QDir(d->directory()).absolutePath(), QDir(InitialPictureFolder()).absolutePath());
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The system can name a pictures folder that does not exist; the home folder takes its place
    // then.
    EXPECT_EQ(InitialPictureFolder(), QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
}

TEST(PrincipalOpen, ShowsThePictureAdjustedByTheSlidersWithTheDialogPlacedAndPreviewing) {
    TShownPrincipal f;
    f.Form->move(100, 80);
    // Set before the file is opened, so the test shows that a new picture takes on the adjustment
    // already in force, without a slider moving afterwards.
    f.Form->TrackBarLUMINOSITE->setValue(60);
    const QString file = GradientJpeg(400, 300);
    TDialogSeen seen;
    AnswerOpenDialog(seen, file);
    f.Click(f.Form->Image8);
    ASSERT_TRUE(seen.Came);
    // The dialog opens 51 to the right of and 40 below the form's corner: with the form at (100,
    // 80) that is (151, 120).
    EXPECT_EQ(seen.TopLeft, f.Form->frameGeometry().topLeft() + QPoint(51, 40));
    EXPECT_EQ(seen.PreviewWidth, 400);
    EXPECT_EQ(f.Form->CurrentFileName(), file);
    ASSERT_EQ(f.Source().Width(), 400);
    const QImage source = PixelsOf(f.Source());
    const QImage shown = PixelsOf(f.Left());
    ASSERT_EQ(shown.size(), QSize(400, 300));
    // JPEG is lossy, so the expected colour starts from the decoded source and not from the
    // gradient's formula. Brightness 60 adds 60 to each channel and stops at 255: (10, 10, 128)
    // would become (70, 70, 188).
    const QColor s = source.pixelColor(10, 10);
    EXPECT_EQ(shown.pixelColor(10, 10),
              QColor(std::min(s.red() + 60, 255), std::min(s.green() + 60, 255),
                     std::min(s.blue() + 60, 255)));
    EXPECT_TRUE(f.Form->Image2->Picture().Empty()); // the right pane is not touched
    f.Form->Image1->PictureOriginal().Clear();
}

TEST(PrincipalOpen, AfterAFileOpenedOtherwiseTheDialogStartsOnItRoomyAndLeavesNoListBehind) {
    TShownPrincipal f;
    const QString file = GradientJpeg(120, 90);
    f.Form->OpenPictureFile(file); // as after "lumivel FILE" or a drop
    struct {
        bool Came = false;
        QString Folder;
        QStringList Selected;
        int PreviewWidth = 0;
        QSize Size;
        int DateColumn = 0;
        QString Date;
        QStringList ListSelected;
        // Looked at again after the dialog has closed, so this test needs the dialog and its
        // completer to survive closing.
        QAbstractItemView* Popup = nullptr;
    } seen;
    AnswerNextModal(
        [&seen](QWidget* modal) {
            auto* dialog = qobject_cast<TPictureOpenDialog*>(modal);
            // close() returns a bool; the comma with void() gives this return the type void, as
            // the rest of the lambda has.
            if (!dialog) return modal->close(), void();
            seen.Folder = dialog->directory().absolutePath();
            seen.Selected = dialog->selectedFiles();
            seen.PreviewWidth = dialog->Preview()->Picture().Width();
            seen.Size = dialog->size();
            // The folder is read in the background, so the loop lets events run for up to 100
            // waits of 10 ms. If nothing gets selected in that second, ListSelected stays empty
            // and the comparison after the click fails.
            if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                // The list selects the file once it has read the folder.
                for (int i = 0; i < 100 && list->selectionModel()->selectedRows().isEmpty(); ++i)
                    QTest::qWait(10);
                for (const QModelIndex& row : list->selectionModel()->selectedRows())
                    seen.ListSelected << row.data().toString();
                // Section 3 is the modification date in Qt's file list, after name, size and type.
                seen.DateColumn = list->header()->sectionSize(3);
                // Day, month, hour and minute all have two digits here, so the sample is a long
                // one in the short format of the locale.
                seen.Date = QLocale().toString(QDateTime(QDate(2027, 12, 28), QTime(23, 58)),
                                               QLocale::ShortFormat);
                // What remains is the room left beside the text: a column of 120 with a date of
                // 100 leaves 20. Zero or less means that the date would be cut.
                seen.DateColumn -= list->fontMetrics().horizontalAdvance(seen.Date);
            }
            // The name field's completion list is open when the user presses Enter.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name && name->completer()) {
                // complete() shows nothing when no name matches, so the list is also shown by
                // hand. The test needs it open at the moment of accept, to see that closing the
                // dialog takes it away.
                name->completer()->complete();
                seen.Popup = name->completer()->popup();
                seen.Popup->show();
            }
            QMetaObject::invokeMethod(dialog, "accept");
        },
        &seen.Came);
    f.Click(f.Form->Image8);
    ASSERT_TRUE(seen.Came);
    EXPECT_EQ(seen.Folder, QFileInfo(file).absolutePath());
    EXPECT_EQ(seen.Selected, QStringList{QFileInfo(file).absoluteFilePath()});
    EXPECT_EQ(seen.ListSelected, QStringList{QFileInfo(file).fileName()});
    EXPECT_EQ(seen.PreviewWidth, 120);
    // As large as 900 x 560 or as the room on the screen from its place allows.
    const QRect area = AvailableScreenArea(f.Form.get());
    const QPoint at = f.Form->frameGeometry().topLeft() + QPoint(51, 40);
    EXPECT_TRUE(area.contains(QRect(at, seen.Size)))
        << seen.Size.width() << "x" << seen.Size.height();
    // Either the full width or one that stops 12 short of the screen's right edge. QRect::right()
    // is left + width - 1, hence the + 1. From x = 151 on an area 1024 wide starting at 0, the
    // width is 1024 - 12 - 151 = 861.
    EXPECT_TRUE(seen.Size.width() == 900 || at.x() + seen.Size.width() + 12 == area.right() + 1);
    // The same rule downwards with a margin of 40: from y = 120 on an area 600 high starting at 0,
    // the height is 440.
    EXPECT_TRUE(seen.Size.height() == 560 || at.y() + seen.Size.height() + 40 == area.bottom() + 1);
    EXPECT_GT(seen.DateColumn, 0) << seen.Date.toStdString(); // a date fits its column
    ASSERT_NE(seen.Popup, nullptr);
    EXPECT_FALSE(seen.Popup->isVisible());
    EXPECT_EQ(f.Form->CurrentFileName(), QFileInfo(file).absoluteFilePath());
}

TEST(PrincipalOpen, CancellingKeepsThePreviousPicture) {
    TShownPrincipal f;
    f.Form->OpenPictureFile(GradientJpeg(64, 48));
    ASSERT_EQ(f.Left().Width(), 64);
    TDialogSeen seen;
    // An empty name makes AnswerOpenDialog reject the dialog.
    AnswerOpenDialog(seen, QString());
    f.Click(f.Form->Image8);
    ASSERT_TRUE(seen.Came);
    EXPECT_EQ(f.Left().Width(), 64);
}

namespace {

// A BMP header of 20000 x 20000 pixels without its pixels: refused for its size.
std::string HugeBmpHeader() {
    std::string h(54, '\0');
    // Writes v with its lowest byte first, as BMP fields are stored: 20000 is 0x4E20 and becomes
    // 20 4E 00 00. The unsigned type keeps the shifts well defined.
    auto put32 = [&h](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    h[0] = 'B';
    h[1] = 'M';
    // The file size and the pixel offset are both 54, the 14 bytes of the file header plus the 40
    // of the info header, so the file ends where its pixels would begin. At 24 bits those pixels
    // would take 1,200,000,000 bytes.
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 20000);
    put32(22, 20000);
    h[26] = 1;
    h[28] = 24;
    return h;
}

// Sends the enter event and then the drop, the order Qt itself uses. Both calls are synchronous,
// so data can live on the stack, and a box raised by a failed open appears inside the second call:
// its answer must be set up before DropFile.
void DropFile(QWidget* window, const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

} // namespace

// A file that cannot be read changes nothing, whichever way it comes: the adjusted picture,
// the sliders and the current file stay, and the box names the file and says why.
TEST(PrincipalOpen, AFailedOpenKeepsThePictureAndSaysWhy) {
    struct TCase {
        const char* Name;
        std::optional<std::string> Bytes; // none: the file does not exist
        // The start of the reason expected in the box. A %1 in it stands for the file's full path.
        QString Why;
    };
    // An empty string and no string are different cases: empty.png is written with no bytes, while
    // missing.jpg is never written.
    const TCase cases[] = {
        {"damaged.jpg", std::string("\xFF\xD8\xFF\xE0 not a JPEG"),
         QStringLiteral("Image JPEG illisible (")},
        {"empty.png", std::string(), QStringLiteral("Le fichier est vide.")},
        {"document.pdf", std::string("%PDF-1.4\n%%EOF\n"),
         QStringLiteral("Lumivel ne lit pas les fichiers \u00AB .pdf \u00BB.")},
        {"huge.bmp", HugeBmpHeader(), QStringLiteral("Image trop grande : 20000 \u00D7 20000")},
        {"missing.jpg", std::nullopt,
         QStringLiteral("Impossible d'ouvrir le fichier \u00AB %1 \u00BB : fichier introuvable.")},
    };
    enum TWay { wDialog, wDrop, wCommandLine };
    for (TWay way : {wDialog, wDrop, wCommandLine}) {
        for (const TCase& c : cases) {
            if (way == wDialog && !c.Bytes) continue; // the dialog takes existing files only
            SCOPED_TRACE(std::string(c.Name) + " way " + std::to_string(way));
            // A new window for each case and way, so nothing left by one failure can hide or cause
            // another.
            TShownPrincipal f;
            const QString good = GradientJpeg(64, 48);
            ASSERT_TRUE(f.Form->OpenPictureFile(good));
            // A value other than the initial 0, so a failed open that reset the sliders or the
            // adjustment would be noticed.
            f.Form->TrackBarLUMINOSITE->setValue(40);
            // The address is kept to show later that the very same graphic is still in place, not
            // an equal one read again.
            const TGraphic* before = f.Source().Graphic();
            const QImage shownBefore = PixelsOf(f.Left());
            const QString file = c.Bytes ? FileWith(QString::fromLatin1(c.Name), *c.Bytes)
                                         : TestFolder().filePath(QString::fromLatin1(c.Name));
            TBoxSeen box;
            if (way == wDialog) {
                // The box comes once the dialog has gone.
                bool dialogCame = false;
                AnswerNext<TPictureOpenDialog>(
                    [&box, file](TPictureOpenDialog* dialog) {
                        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                            ->setText(file);
                        // Set up inside the dialog's answer, just before accept. Set up any
                        // earlier, it would take the open dialog for the next modal window and
                        // close it, since AnswerBox closes anything that is not a message box.
                        AnswerBox(box, QMessageBox::Ok);
                        QMetaObject::invokeMethod(dialog, "accept");
                    },
                    5000, &dialogCame);
                f.Click(f.Form->Image8);
                EXPECT_TRUE(dialogCame);
            } else {
                // No dialog comes first on these two ways, so the box is the next modal window. It
                // blocks the call that raises it, hence the answer before the drop or the
                // arguments.
                AnswerBox(box, QMessageBox::Ok);
                if (way == wDrop)
                    DropFile(f.Form.get(), file);
                else
                    OpenPictureOfArguments(*f.Form, {QStringLiteral("lumivel"), file});
            }
            ASSERT_TRUE(box.Came);
            // Only the reason for missing.jpg contains %1. The others are used as they are,
            // because QString::arg warns when the text has no place marker.
            const QString expected =
                QStringLiteral("Le fichier \u00AB %1 \u00BB n'a pas pu \u00EAtre ouvert.\n\n")
                    .arg(file) +
                (c.Why.contains(QLatin1String("%1")) ? c.Why.arg(file) : c.Why);
            // Only the beginning is compared, as details may follow: the expected JPEG reason
            // stops at its opening bracket.
            EXPECT_TRUE(box.Text.startsWith(expected)) << box.Text.toStdString();
            EXPECT_EQ(box.Icon, QMessageBox::Warning);
            EXPECT_EQ(f.Source().Graphic(), before);
            EXPECT_EQ(PixelsOf(f.Left()), shownBefore);
            EXPECT_EQ(f.Form->TrackBarLUMINOSITE->value(), 40);
            EXPECT_EQ(f.Form->LabelLUMINOSITE->text(), QStringLiteral("40"));
            EXPECT_EQ(f.Form->CurrentFileName(), good);
        }
    }
}

TEST(PrincipalOpen, ADroppedPictureFileOpens) {
    TShownPrincipal f;
    const QString file = GradientJpeg(80, 60);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.Form.get(), &enter);
    // Qt drops only on a window that accepted the drag, but sendEvent does not enforce that. The
    // acceptance is therefore checked here, which is why this test does not use DropFile.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.Form.get(), &drop);
    EXPECT_EQ(f.Left().Width(), 80);
    EXPECT_EQ(f.Form->CurrentFileName(), file);
}

TEST(PrincipalSliders, EachSliderSetsItsPropertyAndItsValueLabel) {
    TShownPrincipal f;
    f.Form->OpenPictureFile(GradientJpeg(32, 32));
    TPrincipalForm& w = *f.Form;
    struct TCase {
        TExTrackBar* Slider;
        QLabel* Label;
        std::function<int()> Property;
    };
    for (const TCase& c :
         {TCase{w.TrackBarLUMINOSITE, w.LabelLUMINOSITE, [&] { return w.Image1->PicBrightness(); }},
          TCase{w.TrackBarCONTRASTE, w.LabelCONTRASTE, [&] { return w.Image1->PicContrast(); }},
          TCase{w.TrackBarSATURATION, w.LabelSATURATION,
                [&] { return w.Image1->PicSaturation(); }}}) {
        // Both ends and a value between them. Each differs from the one before, starting from 0,
        // because setValue with an unchanged value emits nothing and no pass would be counted.
        for (int value : {-255, 37, 255}) {
            // A new spy for each value starts at 0, so the count below is the number of
            // recomputations this one change caused.
            QSignalSpy passes(w.Image1, &TImageColorizer::OnAdjusted);
            c.Slider->setValue(value);
            EXPECT_EQ(c.Property(), value);
            EXPECT_EQ(c.Label->text(), QString::number(value));
            EXPECT_EQ(passes.count(), 1);
        }
    }
}

TEST(PrincipalSliders, FocusGivenToASliderGoesToThePanel) {
    TShownPrincipal f;
    // Only an active window has a focus widget; before that, focusWidget() could be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.Form.get()));
    for (TExTrackBar* s :
         {f.Form->TrackBarLUMINOSITE, f.Form->TrackBarCONTRASTE, f.Form->TrackBarSATURATION}) {
        // Otherwise the focus left on Panel1 by the slider before would satisfy the check without
        // any redirection.
        f.Form->Image1->setFocus(); // away from the panel first
        s->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), f.Form->Panel1) << s->objectName().toStdString();
    }
}

TEST(PrincipalReset, BringsChangedSlidersBackWithOnePassEach) {
    TShownPrincipal f;
    f.Form->OpenPictureFile(GradientJpeg(32, 32));
    f.Form->TrackBarLUMINOSITE->setValue(-255);
    f.Form->TrackBarSATURATION->setValue(100);
    // Made after the two changes above, so only the passes of the reset count. Contrast is still
    // at 0 and needs none, which makes two and not three.
    QSignalSpy passes(f.Form->Image1, &TImageColorizer::OnAdjusted);
    f.Click(f.Form->Image31);
    EXPECT_EQ(passes.count(), 2);
    for (QLabel* l : {f.Form->LabelLUMINOSITE, f.Form->LabelCONTRASTE, f.Form->LabelSATURATION})
        EXPECT_EQ(l->text(), QStringLiteral("0"));
    EXPECT_EQ(f.Form->Image1->PicBrightness(), 0);
    EXPECT_EQ(f.Form->Image1->PicSaturation(), 0);
    // With all three values at 0 the adjusted picture equals the source pixel for pixel.
    EXPECT_EQ(PixelsOf(f.Left()), PixelsOf(f.Source()));
}

TEST(PrincipalReset, AtZeroRecomputesNothing) {
    TShownPrincipal f;
    f.Form->OpenPictureFile(GradientJpeg(32, 32));
    QSignalSpy passes(f.Form->Image1, &TImageColorizer::OnAdjusted);
    // The key changes when an image is modified or replaced, even by equal pixels, so an equal key
    // shows that nothing was written again.
    const qint64 key = PixelsOf(f.Left()).cacheKey();
    f.Click(f.Form->Image31);
    EXPECT_EQ(passes.count(), 0);
    EXPECT_EQ(PixelsOf(f.Left()).cacheKey(), key);
}

TEST(PrincipalClear, EachPaneIsClearedAloneAndTheSlidersStay) {
    TShownPrincipal f;
    const QString file = GradientJpeg(32, 32);
    f.Form->OpenPictureFile(file);
    // The right pane needs a picture of its own, or clearing the left one could not be told from
    // clearing both.
    f.Form->Image2->Picture().AdoptGraphic(TBitmap(20, 20).Clone());
    f.Form->TrackBarCONTRASTE->setValue(30);

    f.Click(f.Form->Image6);
    EXPECT_EQ(f.Source().Graphic(), nullptr);
    EXPECT_EQ(f.Left().Graphic(), nullptr);
    EXPECT_FALSE(f.Form->Image2->Picture().Empty());
    EXPECT_EQ(f.Form->TrackBarCONTRASTE->value(), 30);
    EXPECT_EQ(f.Form->CurrentFileName(), file);

    // The left pane was emptied above and is filled again, so that clearing the right one can be
    // seen to leave it alone.
    f.Form->OpenPictureFile(file);
    f.Click(f.Form->Image17);
    EXPECT_EQ(f.Form->Image2->Picture().Graphic(), nullptr);
    EXPECT_FALSE(f.Left().Empty());
}

TEST(PrincipalQuit, RightClickAnywhereAsksTheQuestionAndNoKeepsRunning) {
    TShownPrincipal f;
    TPrincipalForm& w = *f.Form;
    const QString question =
        QStringLiteral("Voulez-vous vraiment quitter le programme ?           ");
    // The list type is spelled out because pointers to different widget classes do not deduce to
    // one type.
    for (QWidget* target : std::initializer_list<QWidget*>{&w, w.Image1, w.Image2, w.Image8,
                                                           w.Label5, w.Image3, w.TrackBarLUMINOSITE,
                                                           w.Panel1, w.AsUrlLabel3, w.Image15}) {
        const std::string name = target->objectName().toStdString();
        TBoxSeen box;
        AnswerBox(box, QMessageBox::No);
        // Sent straight to the widget, without a real mouse. Qt passes a context menu event that a
        // widget ignores on to its parent, so a click on a plain label can still reach the form.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(target, &event);
        ASSERT_TRUE(box.Came) << name;
        EXPECT_EQ(box.Text, question) << name;
        EXPECT_EQ(box.Icon, QMessageBox::Question) << name;
        EXPECT_EQ(box.Buttons.size(), 2) << name;
        // The captions are joined and searched because their order depends on the platform's
        // style.
        EXPECT_TRUE(box.Buttons.join(' ').contains(QStringLiteral("Oui"))) << name;
        EXPECT_TRUE(box.Buttons.join(' ').contains(QStringLiteral("Non"))) << name;
        EXPECT_EQ(f.Terminated, 0) << name;
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << name; // no menu
    }
}

TEST(PrincipalQuit, TheQuitButtonAsksAndYesTerminates) {
    TShownPrincipal f;
    TBoxSeen box;
    AnswerBox(box, QMessageBox::Yes);
    f.Click(f.Form->Image28);
    ASSERT_TRUE(box.Came);
    // Yes calls the hook once. The distance checked next is |dx| + |dy|, so 2 leaves one pixel of
    // rounding in each direction.
    EXPECT_EQ(f.Terminated, 1);
    // Centred over the main window.
    EXPECT_LE((box.Geometry.center() - f.Form->frameGeometry().center()).manhattanLength(), 2);
}

TEST(PrincipalQuit, YesEndsTheEventLoop) {
    // The plain fixture is used on purpose: TShownPrincipal replaces OnTerminate with a counter,
    // while here the form's own way of ending has to run.
    TPrincipalFixture f;
    f.Form->show();
    TBoxSeen box;
    // The timer fires only once the loop runs; quitting before that would have no effect on a loop
    // started later. The click then waits in the box until Yes is pressed, and the loop must
    // return 0.
    QTimer::singleShot(0, f.Form.get(), [&] {
        AnswerBox(box, QMessageBox::Yes);
        QTest::mouseClick(f.Form->Image28, Qt::LeftButton);
    });
    EXPECT_EQ(ExecEventLoop(), 0);
    EXPECT_TRUE(box.Came);
}

TEST(PrincipalHelp, TheHelpButtonAndTheLinkOpenTheHelpFile) {
    TShownPrincipal f;
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Lumivel.chm"));
    // Starting from no viewer, the 1 below can only come from the click.
    ASSERT_EQ(OpenHelpViewerCount(path), 0);
    f.Click(f.Form->Image33);
    EXPECT_EQ(OpenHelpViewerCount(path), 1);
    // Closed before the link is tried, so the viewer opened by the button cannot count for the
    // link.
    HtmlHelp(nullptr, path, THelpCommand::hhCloseAll, 0);
    ASSERT_EQ(OpenHelpViewerCount(path), 0);
    QTest::mouseClick(f.Form->AsUrlLabel3, Qt::LeftButton);
    EXPECT_EQ(OpenHelpViewerCount(path), 1);
    // Leaves no viewer open for whatever runs next in this process.
    HtmlHelp(nullptr, path, THelpCommand::hhCloseAll, 0);
}
