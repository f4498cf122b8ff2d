// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QContextMenuEvent>
#include <QDateTime>
#include <QLabel>

#include "BatchTestSupport.h"
#include "TestApplication.h"
#include "app/ElidedLabel.h"
#include "app/Informations.h"
#include "controls/HelpContexts.h"
#include "controls/ImageAdapter.h"
#include "graphics/Bitmap.h"

// Fills the information window through FillFields and reads its labels back, and checks on their
// own the functions for format text and file size that need no window. Name, folder, format, date
// and file size come from the path, while width and height come from the picture passed along.
// FillFields returns false when the date of a named file cannot be read, yet still fills the
// labels. TestApplication has to run before a form is built, since Qt needs its application object
// before the first widget; tests without a form do without it.
TEST(InformationWindow, LabelsSitInThePanelWithTheirCaptionsAndFirstTexts) {
    TestApplication();
    TInformationForm form;
    EXPECT_EQ(form.size(), QSize(313, 452));
    EXPECT_EQ(HelpContextOf(&form), hcInformations);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(94, 26, 31));
    EXPECT_EQ(form.Image1->geometry(), QRect(8, 8, 297, 297));
    EXPECT_TRUE(form.Image1->Center());
    EXPECT_TRUE(form.Image1->Proportional());
    // Form and panel are both 313 wide, and the panel ends at 442 (313 + 129), 10 above the form's
    // lower edge.
    EXPECT_EQ(form.Panel1->geometry(), QRect(0, 313, 313, 129));
    // One row of the panel. Only the left edge of a value is listed, because each value ends at x
    // 304: a left of 71 gives a width of 233.
    struct TLine {
        QLabel* Caption;
        const char* CaptionText;
        QLabel* Value;
        int ValueLeft;
        const char* FirstText;
    };
    const TLine lines[] = {
        {form.Label15, "Nom", form.LabelNOM, 71, "Nom"},
        {form.Label3, "Répertoire", form.LabelREPERTOIRE, 63, "Répertoire"},
        {form.Label16, "Format", form.LabelFORMAT, 73, "Format"},
        {form.Label17, "Date de modification", form.LabelDATE, 191, "Date"},
        {form.Label18, "Largeur", form.LabelLARGEUR, 175, "Largeur"},
        {form.Label20, "Hauteur", form.LabelHAUTEUR, 175, "Hauteur"},
        {form.Label21, "Taille", form.LabelTAILLE, 151, "Taille"},
    };
    int top = 8;
    for (const TLine& line : lines) {
        EXPECT_EQ(line.Caption->parentWidget(), form.Panel1);
        EXPECT_EQ(line.Caption->pos(), QPoint(8, top));
        // Read as UTF-8 because of the accent in Répertoire.
        EXPECT_EQ(line.Caption->text(), QString::fromUtf8(line.CaptionText));
        EXPECT_EQ(line.Caption->height(), 17);
        EXPECT_EQ(line.Value->geometry(), QRect(line.ValueLeft, top, 304 - line.ValueLeft, 17));
        EXPECT_EQ(line.Value->text(), QString::fromUtf8(line.FirstText));
        // Tests the one flag, since the alignment can carry a vertical part too.
        EXPECT_TRUE(line.Value->alignment() & Qt::AlignRight);
        EXPECT_EQ(line.Value->font().pixelSize(), 11);
        EXPECT_EQ(line.Value->palette().color(QPalette::WindowText), QColor(Qt::black));
        // Rows advance by 16 while labels are 17 high, so neighbours overlap by one pixel. The
        // tops run from 8 to 104, and the last row ends at 121, inside the panel's 129.
        top += 16;
    }
}

// Extensions are passed with their dot. Mixed case, an unknown extension and an empty one all give
// an empty text, which FillFields then replaces with the extension in capitals, if there is one.
TEST(InformationWindow, FormatTextsMatchTheLowerOrUpperCaseExtensionOnly) {
    struct TCase {
        const char* Extension;
        const char* Text;
    };
    const TCase cases[] = {
        {".bmp", "Bitmaps"},
        {".BMP", "Bitmaps"},
        {".emf", "Enhanced Metafiles"},
        {".gif", "Compuserve Graphical"},
        {".jpg", "File Interchange Format"},
        {".JPG", "File Interchange Format"},
        {".jpeg", "File Interchange Format"},
        {".JPE", "File Interchange Format"},
        {".Jpg", ""},
        {".pcd", "Kodak Photo CD"},
        {".PCX", "Paintbrush"},
        {".png", "Portable Network Graphics"},
        {".psd", "Adobe Photoshop"},
        {".psp", "Paintshop"},
        {".tga", "Truevision Targa"},
        {".TIF", "Tagged Image Files"},
        {".tiff", "Tagged Image Files"},
        {".wmf", "Windows Metafiles"},
        {".txt", ""},
        {"", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatTextOf(QString::fromLatin1(c.Extension)), QString::fromLatin1(c.Text))
            << c.Extension;
}

TEST(InformationWindow, FillingShowsTheFileFacts) {
    TestApplication();
    TTempDir dir("information");
    const fs::path file = dir / "photo.png";
    // These bytes are no real PNG: the format shown comes from the extension alone, and 2048 is
    // simply the length written.
    WriteWholeFile(file, std::string(2048, 'x'));
    QFile touched(QString::fromStdString(file.string()));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Set after the content, because writing would change the time again, and through an open
    // file, as setFileTime requires. The fifth of March tells day and month apart in 05/03/2024.
    ASSERT_TRUE(touched.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30)),
                                    QFileDevice::FileModificationTime));
    touched.close();
    // Declared before the form, so it outlives it; FillFields is given its address.
    TBitmap picture(640, 480);

    TInformationForm form;
    EXPECT_TRUE(form.FillFields(QString::fromStdString(file.string()), &picture));
    EXPECT_EQ(form.LabelNOM->text(), QStringLiteral("photo.png"));
    EXPECT_EQ(form.LabelREPERTOIRE->text(), QString::fromStdString(dir.Path().string()));
    EXPECT_EQ(form.LabelFORMAT->text(), QStringLiteral("Portable Network Graphics"));
    EXPECT_EQ(form.LabelDATE->text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(form.LabelLARGEUR->text(), QStringLiteral("640 pixels"));
    EXPECT_EQ(form.LabelHAUTEUR->text(), QStringLiteral("480 pixels"));
    EXPECT_EQ(form.LabelTAILLE->text(), QStringLiteral("2048 octets"));
    // Besides the texts, FillFields puts the picture itself into the form's pane.
    EXPECT_EQ(form.Image1->Picture().Width(), 640);

    // An extension without a row shows itself in capitals, never the previous file's format;
    // a name without extension shows none.
    const struct {
        const char* Name;
        const char* Format;
    } others[] = {{"photo.Jpg", "JPG"}, {"scan.pspimage", "PSPIMAGE"}, {"README", ""}};
    for (const auto& c : others) {
        const fs::path other = dir / c.Name;
        WriteWholeFile(other, "abc");
        EXPECT_TRUE(form.FillFields(QString::fromStdString(other.string()), &picture));
        EXPECT_EQ(form.LabelFORMAT->text(), QString::fromLatin1(c.Format)) << c.Name;
        EXPECT_EQ(form.LabelNOM->text(), QString::fromLatin1(c.Name));
        EXPECT_EQ(form.LabelTAILLE->text(), QStringLiteral("3 octets"));
    }

    // A file gone: its date cannot be read.
    EXPECT_FALSE(form.FillFields(QString::fromStdString((dir / "gone.png").string()), &picture));
    // The file before had 3 octets, so the size was written again despite the false result.
    EXPECT_EQ(form.LabelTAILLE->text(), QStringLiteral("0 octets"));
}

TEST(InformationWindow, LongNamesAreCutInTheMiddleAndShownWholeAsHints) {
    TestApplication();
    TTempDir dir("information");
    // Both the folder and the file name must be far wider than their labels, which are 241 and 233
    // pixels wide with an 11 pixel font.
    const fs::path folder = dir / std::string(60, 'd') / "vacances au bord de la mer en juillet";
    fs::create_directories(folder);
    const fs::path file = folder / "une photo au nom vraiment beaucoup trop long pour sa ligne.png";
    WriteWholeFile(file, "abc");
    TBitmap picture(8, 8);
    TInformationForm form;
    ASSERT_TRUE(form.FillFields(QString::fromStdString(file.string()), &picture));
    for (TElidedLabel* label : {form.LabelNOM, form.LabelREPERTOIRE}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // The label's text stays whole and only what it paints is shortened, so code that reads
        // text() still gets the full name.
        const QString whole = label->text();
        const QString shown = label->ShownText();
        EXPECT_EQ(label->toolTip(), whole);
        // U+2026 is the ellipsis character that marks the cut.
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        // Both ends are kept, the cut is in the middle, and what is shown fits its label
        // without running into the caption.
        EXPECT_EQ(shown.front(), whole.front());
        EXPECT_EQ(shown.back(), whole.back());
        // Measured with the label's own font, so the check holds whichever font is installed.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
        EXPECT_GT(label->contentsRect().left() + label->x(), 0);
    }
    // Names that fit are shown as they are, without a hint.
    ASSERT_FALSE(form.FillFields(QString::fromStdString((dir / "a.png").string()), &picture));
    EXPECT_EQ(form.LabelNOM->ShownText(), QStringLiteral("a.png"));
    // The long name before it had set a hint on this label, which must now be cleared.
    EXPECT_EQ(form.LabelNOM->toolTip(), QString());
}

// An empty path counts as success, unlike a named file that is gone: there is no date to read, so
// the file texts stay empty and the size is 0 while the picture's own measures are shown.
TEST(InformationWindow, PastedPictureShowsItsSizeWithEmptyFileFacts) {
    TestApplication();
    TInformationForm form;
    TBitmap pasted(300, 200);
    EXPECT_TRUE(form.FillFields(QString(), &pasted));
    EXPECT_EQ(form.LabelNOM->text(), QString());
    EXPECT_EQ(form.LabelREPERTOIRE->text(), QString());
    EXPECT_EQ(form.LabelFORMAT->text(), QString());
    EXPECT_EQ(form.LabelDATE->text(), QString());
    EXPECT_EQ(form.LabelLARGEUR->text(), QStringLiteral("300 pixels"));
    EXPECT_EQ(form.LabelHAUTEUR->text(), QStringLiteral("200 pixels"));
    EXPECT_EQ(form.LabelTAILLE->text(), QStringLiteral("0 octets"));
}

TEST(InformationWindow, FileSizesBeyondTwoGibibytesStayWhole) {
    TTempDir dir("information-size");
    const fs::path big = dir / "big.tif";
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // The LL makes the product 64 bits wide. 3 GiB is 3221225472, above the signed 32-bit limit of
    // 2147483647; cut to 32 bits it would turn into -1073741824.
    ASSERT_EQ(::ftruncate(fd, 3LL * 1024 * 1024 * 1024), 0); // sparse: no disk used
    ::close(fd);
    EXPECT_EQ(FileSizeOf(QString::fromStdString(big.string())), 3221225472LL);
    EXPECT_EQ(FileSizeOf(QString::fromStdString((dir / "none").string())), 0);
    // A directory, like a missing file and an empty path, counts as size 0 instead of the size the
    // file system gives its entry.
    EXPECT_EQ(FileSizeOf(QString::fromStdString(dir.Path().string())), 0);
    EXPECT_EQ(FileSizeOf(QString()), 0);
}

TEST(InformationWindow, RightClickClosesIt) {
    TestApplication();
    TInformationForm form;
    bool closed = false;
    // Has to be set up before ShowModal, which blocks until the window closes; the handler runs
    // meanwhile, and closed, captured by reference, is still alive then.
    AnswerNext<TInformationForm>(
        [&](TInformationForm* shown) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 400),
                                    shown->mapToGlobal(QPoint(50, 400)));
            // The event goes to the panel, not the form, so a right click on the form's contents
            // must close it too. sendEvent returns once the event is handled, so visibility can be
            // read on the next line.
            QApplication::sendEvent(shown->Panel1, &event);
            closed = !shown->isVisible();
        },
        5000);
    form.ShowModal();
    // Stays false if the handler never ran, so a window that closed for another reason does not
    // pass.
    EXPECT_TRUE(closed);
}
