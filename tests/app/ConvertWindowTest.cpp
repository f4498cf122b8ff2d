// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's convert, save, export, copy, cut and paste buttons, clicked as a user
// would: what each pane, the clipboard and the written file hold afterwards.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QTest>

#include "../report/ReportTestSupport.h"
#include "ConvertTestSupport.h"
#include "Samples.h"
#include "TestApplication.h"
#include "app/PdfCommands.h"
#include "app/PictureButton.h"
#include "app/PictureOpenDialog.h"
#include "app/Principal.h"
#include "app/ProgramStart.h"
#include "controls/ExTrackBar.h"
#include "controls/ImageAdapter.h"
#include "controls/ImageColorizer.h"
#include "graphics/JpegCodec.h"
#include "graphics/JpegImage.h"

namespace {

// Each test clicks the buttons of a newly built main window and reads back the panes, the
// clipboard and the written PDF. The left pane keeps two pictures, the original and the one
// processed by the sliders, and its convert, copy and cut work from the processed one. Convert and
// save leave a JPEG in the right pane, where export and that pane's own copy, cut and paste find
// it. An answer to a dialog is set up before the click that brings the dialog, because the test
// reads what was recorded as soon as the click returns.
const fs::path kSamples = fs::path(LUMIVEL_SAMPLES_DIR);

// GoogleTest builds a new fixture for each test, so sliders, panes and current file start afresh.
// The clipboard belongs to the application and outlives the fixture, so a test that checks it must
// first put its own content there or clear it.
class ConvertWindowTest : public ::testing::Test {
protected:
    // The window already exists here, as a member; the services and the translation are in place
    // before it is first shown.
    void SetUp() override {
        RegisterProgramServices();
        InstallFrenchTranslation(TestApplication());
        FWindow.show();
    }
    // The point is in the button's own coordinates, so where the button sits in the window does
    // not matter.
    static void Click(TPictureButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(16, 16));
    }
    // Opens a 1600 x 1200 picture file named name in the test's folder.
    void OpenLargePicture(const std::string& name) {
        // An ASSERT in a helper only leaves the helper, so callers wrap this in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        const fs::path file = FDir / name;
        ASSERT_TRUE(Pattern(1600, 1200, QColor(40, 120, 200))
                        ->Image()
                        .save(QString::fromStdString(file.string()), "PNG"));
        FWindow.OpenPictureFile(QString::fromStdString(file.string()));
        ASSERT_EQ(FWindow.Image1->PictureProcessed().Width(), 1600);
    }
    // Refers to the pane's live picture without checking it: the left pane must hold one, and a
    // result needed after a cut or another paste has to be copied first.
    const QImage& Adjusted() const {
        return static_cast<const TBitmap*>(FWindow.Image1->PictureProcessed().Graphic())->Image();
    }
    TPicture& RightPane() { return FWindow.Image2->Picture(); }
    QClipboard& Clipboard() { return *QGuiApplication::clipboard(); }

    // Declared before the window, so it is destroyed after it and the folder object is there for
    // the window's whole life.
    TTempDir FDir{"convert-window"};
    TPrincipalForm FWindow;
};

TEST_F(ConvertWindowTest, ConvertPutsTheAdjustedPictureAsAQuality80JpegInTheRightPane) {
    Click(FWindow.Image20); // nothing to convert yet
    EXPECT_EQ(RightPane().Graphic(), nullptr);

    ASSERT_NO_FATAL_FAILURE(OpenLargePicture("plage.png"));
    // Moved before converting so that the processed picture differs from the original; otherwise
    // the byte comparison below could not tell which of the two was encoded.
    FWindow.TrackBarLUMINOSITE->setValue(60);
    Click(FWindow.Image20);
    auto* jpeg = dynamic_cast<TJPEGImage*>(RightPane().Graphic());
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->Width(), 1600);
    EXPECT_EQ(jpeg->Height(), 1200);
    EXPECT_EQ(jpeg->Data(), EncodeJpeg(Adjusted(), 80, false));
    // Pattern draws its bands on rows 0, 40, 80 and so on, so row 5 is plain ground and a
    // difference there comes from the slider.
    EXPECT_NE(Rgb(Adjusted()).pixel(5, 5),
              Rgb(FWindow.Image1->PictureOriginal().Bitmap().Image()).pixel(5, 5));
}

TEST_F(ConvertWindowTest, SaveOf1600By1200PictureWritesItsPageAndShowsTheJpeg) {
    ASSERT_NO_FATAL_FAILURE(OpenLargePicture("plage.png"));
    TSaveDialogSeen seen;
    AnswerSaveDialog(QStringLiteral("plage.pdf"), &seen);
    Click(FWindow.Image23);
    ASSERT_TRUE(seen.Came);
    EXPECT_EQ(seen.Proposed, QStringLiteral("plage.pdf"));
    EXPECT_EQ(seen.Folder.toStdString(), FDir.Path().string());
    // The dialog opens 135 to the right of and 40 below the outer corner of the main window, frame
    // included.
    EXPECT_EQ(seen.TopLeft, FWindow.frameGeometry().topLeft() + QPoint(135, 40));

    const fs::path pdf = FDir / "plage.pdf";
    ASSERT_TRUE(PassesReaders(pdf, 1));
    const std::string file = ReadWholeFile(pdf);
    EXPECT_NE(file.find("/Width 1600\r\n/Height 1200\r\n"), std::string::npos);
    // The rectangle spans 640 by 480 (717 - 77 and 797 - 317), which is 1600 x 1200 divided by
    // 2.5, so the proportions are kept.
    EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, 1), {77, 317, 717, 797}));
    auto* shown = dynamic_cast<TJPEGImage*>(RightPane().Graphic());
    ASSERT_NE(shown, nullptr);
    const std::vector<std::uint8_t>& data = shown->Data();
    // Finding the bytes of the pane's JPEG exactly once shows that the file embeds that very
    // encoding, neither encoded anew nor stored twice. Building the string from iterators keeps
    // zero bytes inside the data.
    EXPECT_EQ(Count(file, std::string(data.begin(), data.end())), 1u);
    EXPECT_EQ(FWindow.PdfCommands().Layout.PReport1.FileName(), pdf.string());
}

TEST_F(ConvertWindowTest, CancelledSaveKeepsTheRightPaneAndTheExistingPdf) {
    ASSERT_NO_FATAL_FAILURE(OpenLargePicture("plage.png"));
    auto earlier = std::make_unique<TJPEGImage>();
    earlier->Assign(*Pattern(30, 20, Qt::green));
    // Ownership moves to the pane and leaves earlier null, so the pointer to compare is read back
    // from the pane.
    RightPane().AdoptGraphic(std::move(earlier));
    const TGraphic* before = RightPane().Graphic();
    // Lies under the name the dialog would propose, so a save that wrote before being confirmed
    // would overwrite this text.
    WriteWholeFile(FDir / "plage.pdf", "%PDF-1.2 earlier\r\n");
    TSaveDialogSeen seen;
    // An empty name makes the answer reject the dialog, after it has filled in seen.
    AnswerSaveDialog(QString(), &seen);
    Click(FWindow.Image23);
    EXPECT_TRUE(seen.Came);
    EXPECT_EQ(RightPane().Graphic(), before);
    EXPECT_EQ(ReadWholeFile(FDir / "plage.pdf"), "%PDF-1.2 earlier\r\n");
}

TEST_F(ConvertWindowTest, PastedPictureWithNoFileOpenedIsProposedAsAVisibleName) {
    Clipboard().setImage(Pattern(50, 40, Qt::red)->Image());
    Click(FWindow.Image5);
    ASSERT_FALSE(FWindow.Image1->PictureProcessed().Empty());
    TSaveDialogSeen seen;
    AnswerSaveDialog(QString(), &seen);
    Click(FWindow.Image23);
    EXPECT_EQ(seen.Proposed, QStringLiteral("image.pdf"));
    EXPECT_EQ(seen.Folder, InitialPictureFolder());
    EXPECT_TRUE(FWindow.CurrentFileName().isEmpty());
}

TEST_F(ConvertWindowTest, CopyOfTheLeftPaneAfterAGifOrAMetafileGivesTheAdjustedBitmap) {
    NEED_SAMPLES(kSamples);
    // Set once, before any file is opened: the setting has to carry over to each picture loaded in
    // the loop.
    FWindow.TrackBarCONTRASTE->setValue(-80);
    for (const fs::path& file :
         {kSamples / "gif" / "valid" / "hopper.gif", kSamples / "wmf" / "valid" / "formula2.wmf",
          kSamples / "emf" / "valid" / "test-012.emf"}) {
        FWindow.OpenPictureFile(QString::fromStdString(file.string()));
        ASSERT_FALSE(FWindow.Image1->PictureProcessed().Empty()) << file;
        // Without this, the picture copied in the previous round could satisfy the checks of this
        // one.
        Clipboard().clear();
        Click(FWindow.Image32);
        ASSERT_TRUE(Clipboard().mimeData()->hasImage()) << file;
        EXPECT_EQ(Rgb(Clipboard().image()), Rgb(Adjusted())) << file;
    }
}

TEST_F(ConvertWindowTest, CutOfTheLeftPaneKeepsTheSliders) {
    ASSERT_NO_FATAL_FAILURE(OpenLargePicture("plage.png"));
    FWindow.TrackBarSATURATION->setValue(-120);
    FWindow.TrackBarLUMINOSITE->setValue(30);
    // Taken before the cut, which empties the pane and leaves Adjusted nothing to refer to.
    const QImage adjusted = Rgb(Adjusted());
    Click(FWindow.Image4);
    EXPECT_EQ(Rgb(Clipboard().image()), adjusted);
    EXPECT_TRUE(FWindow.Image1->PictureOriginal().Empty());
    EXPECT_TRUE(FWindow.Image1->PictureProcessed().Empty());
    EXPECT_EQ(FWindow.TrackBarSATURATION->value(), -120);
    EXPECT_EQ(FWindow.LabelSATURATION->text(), QStringLiteral("-120"));
    EXPECT_EQ(FWindow.Image1->PicBrightness(), 30);
    // Cutting an empty pane leaves the clipboard empty.
    Click(FWindow.Image4);
    // The first cut left a picture on the clipboard, so this passes only if the second one clears
    // it. The mime data may be null, hence the test before it is used.
    EXPECT_FALSE(Clipboard().mimeData() && Clipboard().mimeData()->hasImage());
}

TEST_F(ConvertWindowTest, PasteIntoTheLeftPaneIsAdjustedAndKeepsTheCurrentFile) {
    ASSERT_NO_FATAL_FAILURE(OpenLargePicture("plage.png"));
    const QString file = FWindow.CurrentFileName();
    FWindow.TrackBarLUMINOSITE->setValue(-50);
    // The temporary bitmap dies at the end of this statement; pasted is a QImage of its own and
    // keeps the pixels.
    const QImage pasted = Pattern(64, 48, QColor(200, 200, 200))->Image();
    Clipboard().setImage(pasted);
    Click(FWindow.Image5);
    // The original pane picture must hold the pasted pixels untouched even though the slider is at
    // -50; only the processed one is darkened.
    EXPECT_EQ(Rgb(FWindow.Image1->PictureOriginal().Bitmap().Image()), Rgb(pasted));
    EXPECT_EQ(FWindow.Image1->PictureOriginal().Bitmap().PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_LT(qRed(Rgb(Adjusted()).pixel(3, 3)), 200); // darkened by the slider
    EXPECT_EQ(FWindow.CurrentFileName(), file);

    // Text only: the pane empties.
    Clipboard().setText(QStringLiteral("rien"));
    Click(FWindow.Image5);
    EXPECT_TRUE(FWindow.Image1->PictureOriginal().Empty());
}

TEST_F(ConvertWindowTest, RightPaneCopiesCutsAndPastes) {
    ASSERT_NO_FATAL_FAILURE(OpenLargePicture("plage.png"));
    Click(FWindow.Image20);
    // The cast relies on the convert click having just put a JPEG in the pane; its decoded pixels
    // are the reference for the rest of the test.
    const QImage shown = Rgb(static_cast<TJPEGImage*>(RightPane().Graphic())->Bitmap().Image());
    Click(FWindow.Image9);
    EXPECT_EQ(Rgb(Clipboard().image()), shown);
    Click(FWindow.Image7);
    EXPECT_EQ(Rgb(Clipboard().image()), shown);
    // The copy already put the same pixels on the clipboard, so the emptied pane is what tells a
    // cut from a copy.
    EXPECT_EQ(RightPane().Graphic(), nullptr);

    Click(FWindow.Image10);
    // The picture left as a JPEG but comes back as a plain bitmap, because the clipboard carries
    // pixels.
    auto* pasted = dynamic_cast<TBitmap*>(RightPane().Graphic());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(Rgb(pasted->Image()), shown);

    Clipboard().setText(QStringLiteral("rien"));
    Click(FWindow.Image10);
    EXPECT_EQ(RightPane().Graphic(), nullptr);
}

TEST_F(ConvertWindowTest, SeeThroughPartsOfAPastedPictureAreOnWhiteInBothPanes) {
    // Left half opaque blue, right half clear; the indexed form has a clear colour too.
    QImage clear(40, 20, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            clear.setPixelColor(x, y, QColor(0, 0, 255));
    QImage indexed(40, 20, QImage::Format_Indexed8);
    // Entry 1 is red with zero alpha: if the alpha were dropped, the right half would come out red
    // instead of white. The table has to be set before setPixel, which takes an index into it for
    // this format.
    indexed.setColorTable({qRgba(0, 0, 255, 255), qRgba(200, 0, 0, 0)});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            indexed.setPixel(x, y, x < 20 ? 0 : 1);
    FWindow.show();
    for (const QImage& image : {clear, indexed}) {
        for (TPictureButton* paste : {FWindow.Image5, FWindow.Image10}) {
            SCOPED_TRACE(paste->objectName().toStdString() + " " + std::to_string(image.format()));
            Clipboard().setImage(image);
            Click(paste);
            const TGraphic* pasted = paste == FWindow.Image5
                                         ? FWindow.Image1->PictureProcessed().Graphic()
                                         : RightPane().Graphic();
            ASSERT_NE(pasted, nullptr);
            const QImage pixels = static_cast<const TBitmap*>(pasted)->Image();
            // Column 30 lies in the clear half and column 5 in the opaque one, the border being at
            // 20.
            EXPECT_EQ(pixels.pixelColor(30, 10), QColor(Qt::white));
            EXPECT_EQ(pixels.pixelColor(5, 10), QColor(0, 0, 255));
            // The pane shows white there, not the window behind it.
            QWidget* pane = paste == FWindow.Image5 ? static_cast<QWidget*>(FWindow.Image1)
                                                    : static_cast<QWidget*>(FWindow.Image2);
            const QImage shown = pane->grab().toImage();
            EXPECT_EQ(shown.pixelColor(160 + 8, 160), QColor(Qt::white));
        }
    }
}

TEST_F(ConvertWindowTest, ExportWritesTheRightPaneOnlyWhenItHoldsAPicture) {
    {
        // The inner block ends the watch before the save dialogs further down appear.
        TShownWatch<QDialog> shown;
        Click(FWindow.Image16);
        Settle();
        EXPECT_EQ(shown.Seen(), 0);
    }

    ASSERT_NO_FATAL_FAILURE(OpenLargePicture("plage.png"));
    AnswerSaveDialog(QStringLiteral("plage.pdf"));
    Click(FWindow.Image23);
    // The export proposes the name the save dialog took last.
    TSaveDialogSeen seen;
    // A second name, so that the export writes a file of its own and the proposed plage.pdf can
    // only come from the earlier save.
    AnswerSaveDialog(QStringLiteral("copie.pdf"), &seen);
    Click(FWindow.Image16);
    EXPECT_EQ(seen.Proposed, QStringLiteral("plage.pdf"));
    EXPECT_EQ(seen.TopLeft, FWindow.frameGeometry().topLeft() + QPoint(135, 40));
    ASSERT_TRUE(PassesReaders(FDir / "copie.pdf", 1));
    // The save has just left a JPEG in the right pane, which the cast relies on. The reference
    // stays good because nothing replaces that picture before it is compared.
    const std::vector<std::uint8_t>& data = static_cast<TJPEGImage*>(RightPane().Graphic())->Data();
    EXPECT_EQ(Count(ReadWholeFile(FDir / "copie.pdf"), std::string(data.begin(), data.end())), 1u);
}

} // namespace
