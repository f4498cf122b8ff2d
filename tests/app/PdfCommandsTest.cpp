// SPDX-License-Identifier: GPL-2.0-or-later
// Convert, save as PDF and export, on the pictures the window hands them: what the right
// pane shows, what the PDF holds (checked by qpdf, pdfinfo and pdftoppm), and what the
// user is told when something goes wrong.
#include <gtest/gtest.h>

#include <QTest>

#include "../report/ReportTestSupport.h"
#include "ConvertTestSupport.h"
#include "FileSizeLimit.h"
#include "TestApplication.h"
#include "app/CenteredDialog.h"
#include "app/PdfCommands.h"
#include "app/ProgramStart.h"
#include "graphics/JpegCodec.h"
#include "graphics/Picture.h"

namespace {

const fs::path kPhotos = fs::path(LUMIVEL_TESTDATA_DIR) / "report" / "photos";

// Each test gets its own folder, window, commands and pair of empty panes, so no file, picture or
// remembered file name passes from one test to the next.
class PdfCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFrenchTranslation(TestApplication());
        FWindow.setGeometry(100, 80, 770, 568);
        FWindow.show();
    }
    // Gives the full path as a QString for the commands; the checks on disk use FDir / name
    // directly.
    QString InDir(const std::string& name) const {
        return QString::fromStdString((FDir / name).string());
    }
    // Runs the command and tells whether any modal window came up meanwhile.
    bool ShowsAModal(const std::function<void()>& command) {
        // With no answer given, the watch rejects each dialog as it shows, so an unwanted one is
        // counted but cannot block the command. QDialog covers message boxes as well as file
        // dialogs.
        TShownWatch<QDialog> shown;
        command();
        // A dialog opened from a posted event would otherwise come only after the count was read.
        Settle();
        return shown.Seen() > 0;
    }

    TTempDir FDir{"pdf-commands"};
    QWidget FWindow;
    // Declared after the window it points to, so it is destroyed before that window.
    TPdfCommands FCommands{&FWindow};
    TPicture FAdjusted;
    TPicture FRightPane;
};

TEST_F(PdfCommandsTest, ConvertEncodesTheAdjustedPictureAtOnceAtQuality80InColour) {
    FAdjusted.AdoptGraphic(Pattern(320, 200, QColor(200, 30, 90)));
    int changes = 0;
    FRightPane.OnChange = [&](TPicture&) { ++changes; };
    FCommands.Convert(FAdjusted, FRightPane);
    auto* jpeg = dynamic_cast<TJPEGImage*>(FRightPane.Graphic());
    ASSERT_NE(jpeg, nullptr);
    // The new picture has to arrive in one step, without a separate notice for clearing the pane.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(jpeg->Width(), 320);
    EXPECT_EQ(jpeg->Height(), 200);
    EXPECT_EQ(jpeg->CompressionQuality(), 80);
    EXPECT_FALSE(jpeg->Grayscale());
    // The bytes are there already, and are libjpeg's baseline encoding of those pixels.
    const QImage& pixels = static_cast<TBitmap*>(FAdjusted.Graphic())->Image();
    // Byte equality also pins the quality and the colour mode: other settings would give other
    // bytes.
    EXPECT_EQ(jpeg->Data(), EncodeJpeg(pixels, 80, false));

    // An empty left pane: nothing happens, the right pane keeps its picture.
    FAdjusted.Clear();
    FCommands.Convert(FAdjusted, FRightPane);
    // Compares the object's address, so even an identical picture encoded again would fail.
    EXPECT_EQ(FRightPane.Graphic(), jpeg);
    EXPECT_EQ(changes, 1);
}

TEST_F(PdfCommandsTest, SavedPictureOf1600By1200FillsTheItemWidthAtItsFullSize) {
    FAdjusted.AdoptGraphic(Pattern(1600, 1200, QColor(30, 90, 200)));
    TSaveDialogSeen seen;
    // Armed before SaveAsPdf, which does not return while its dialog is open.
    AnswerSaveDialog(QStringLiteral("plage.pdf"), &seen);
    FCommands.SaveAsPdf(FAdjusted, FRightPane, InDir("plage.jpg"));
    // The proposal is the opened picture's name with its extension changed, in that picture's
    // folder.
    EXPECT_EQ(seen.Proposed, QStringLiteral("plage.pdf"));
    EXPECT_EQ(seen.Folder.toStdString(), FDir.Path().string());
    // The dialog object keeps the chosen name, and a later export proposes it.
    EXPECT_EQ(FCommands.SaveDialogPDF.FileName(), InDir("plage.pdf"));

    const fs::path pdf = FDir / "plage.pdf";
    ASSERT_TRUE(PassesReaders(pdf, 1));
    const std::string file = ReadWholeFile(pdf);
    // 640 / 1600 = 0.4, so 1200 rows become 480 units. The picture starts 77 from the left and 326
    // from the bottom of the page.
    EXPECT_NE(file.find("q\n640 0 0 480 77 326 cm\n/PRJpegImage1 Do\nQ\n"), std::string::npos);
    // Only the drawing matrix scales the picture; the stored image keeps all its pixels.
    EXPECT_NE(file.find("/Width 1600\r\n/Height 1200\r\n"), std::string::npos);
    EXPECT_NE(file.find("/Author ()\r\n"), std::string::npos);
    EXPECT_NE(file.find("/Creator (Lumivel)\r\n"), std::string::npos);
    // The rectangle counts from the top: 717 - 77 = 640 wide and 797 - 317 = 480 high. 317 + 480 +
    // 326 gives a page height of 1123.
    EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, 1), {77, 317, 717, 797}));

    // The right pane shows the very JPEG that went into the file.
    auto* shown = dynamic_cast<TJPEGImage*>(FRightPane.Graphic());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Width(), 1600);
    EXPECT_EQ(shown->CompressionQuality(), 80);
    const std::vector<std::uint8_t>& data = shown->Data();
    // The encoded bytes occur once and whole, so the picture was neither encoded again nor stored
    // twice.
    EXPECT_EQ(Count(file, std::string(data.begin(), data.end())), 1u);
    // The report has to be closed after the save, or it would still count as printing.
    EXPECT_FALSE(FCommands.Layout.PReport1.Printing());
}

TEST_F(PdfCommandsTest, CancelledSaveChangesNothing) {
    FAdjusted.AdoptGraphic(Pattern(64, 48, Qt::red));
    FRightPane.AdoptGraphic(SolidJpeg(30, 20, Qt::green));
    const TGraphic* before = FRightPane.Graphic();
    // An earlier file under the proposed name would show any write made in spite of the cancel.
    WriteWholeFile(FDir / "plage.pdf", "%PDF-1.2 earlier\r\n");
    AnswerSaveDialog(QString());
    FCommands.SaveAsPdf(FAdjusted, FRightPane, InDir("plage.jpg"));
    EXPECT_EQ(FRightPane.Graphic(), before);
    EXPECT_EQ(ReadWholeFile(FDir / "plage.pdf"), "%PDF-1.2 earlier\r\n");
    // No temporary file may stay behind either.
    EXPECT_EQ(FolderEntries(FDir.Path()), std::vector<std::string>{"plage.pdf"});
    // The report's picture item is still empty, so cancelling has to take effect before the layout
    // is filled.
    EXPECT_TRUE(FCommands.Layout.PRJpegImage1.Picture()->Empty());
}

TEST_F(PdfCommandsTest, NothingToSaveShowsNoDialog) {
    // Both panes are empty in a new fixture, so each command has to return before it opens its
    // dialog.
    EXPECT_FALSE(ShowsAModal([&] { FCommands.SaveAsPdf(FAdjusted, FRightPane, InDir("a.jpg")); }));
    EXPECT_FALSE(ShowsAModal([&] { FCommands.ExportPicture(FRightPane); }));
    EXPECT_TRUE(FolderEntries(FDir.Path()).empty());
}

TEST_F(PdfCommandsTest, SavingTwiceToTheSameNameReplacesTheFile) {
    const fs::path pdf = FDir / "plage.pdf";
    FAdjusted.AdoptGraphic(std::make_unique<TBitmap>(Pattern(400, 300, Qt::red)->Image()));
    // Goes straight to writing, without the save dialog, to put the first file in place.
    FCommands.SaveConfirmed(FAdjusted, FRightPane, InDir("plage.pdf"));
    // A picture narrower than the item is not enlarged: 597 - 197 = 400 and 707 - 407 = 300. It is
    // centred on (397, 557), the same centre as the 1600 by 1200 picture has.
    ASSERT_TRUE(PictureFillsRect(RenderPage(pdf, 1), {197, 407, 597, 707}));

    // Size and colour both differ from the first picture, so remains of the old page would show.
    FAdjusted.AdoptGraphic(std::make_unique<TBitmap>(300, 200));
    static_cast<TBitmap*>(FAdjusted.Graphic())->Image().fill(QColor(20, 20, 220));
    AnswerSaveDialog(QStringLiteral("plage.pdf"));
    QString question;
    AnswerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Any modal window that is not a message box is closed, so the test fails on the empty
        // question instead of hanging.
        if (!box) return modal->close(), void();
        question = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    FCommands.SaveAsPdf(FAdjusted, FRightPane, InDir("plage.jpg"));
    EXPECT_TRUE(question.contains(QStringLiteral("plage.pdf")));
    ASSERT_TRUE(PassesReaders(pdf, 1));
    // Centred on the same point as before, now 300 by 200: 397 - 150 = 247 and 557 - 100 = 457.
    EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, 1), {247, 457, 547, 657}, QColor(20, 20, 220)));
}

TEST_F(PdfCommandsTest, SaveAndExportNeverWriteOverTheOpenedPicture) {
    const fs::path photo = FDir / "plage.jpg";
    WriteWholeFile(photo, "the user's photo");
    // The link has another name and the expected extension but leads to the photo, so comparing
    // path texts alone would miss it.
    fs::create_symlink(photo, FDir / "lien.pdf");
    FAdjusted.AdoptGraphic(Pattern(60, 40, Qt::red));
    for (const char* target : {"plage.jpg", "lien.pdf"}) {
        QString text;
        QMessageBox::Icon kind = QMessageBox::NoIcon;
        AnswerMessage(&text, &kind);
        // The last argument is the path of the opened picture, which the target must not reach
        // directly or through the link.
        FCommands.SaveConfirmed(FAdjusted, FRightPane, InDir(target), InDir("plage.jpg"));
        // Two sentences, each name held to its guillemets so that no line starts with one.
        EXPECT_EQ(text, QStringLiteral("Le fichier \u00AB\u00A0%1\u00A0\u00BB n'a pas pu \u00EAtre "
                                       "enregistr\u00E9.\n\nLe PDF remplacerait l'image "
                                       "elle-m\u00EAme \u00AB\u00A0%2\u00A0\u00BB.")
                            .arg(InDir(target), InDir("plage.jpg")))
            << target << ": " << text.toStdString();
        EXPECT_EQ(kind, QMessageBox::Warning);
        EXPECT_EQ(ReadWholeFile(photo), "the user's photo") << target;
    }
    // The export of the right pane is refused the same way.
    ASSERT_NE(dynamic_cast<TJPEGImage*>(FRightPane.Graphic()), nullptr);
    QString text;
    AnswerMessage(&text, nullptr);
    // WritePdf reports the refusal by returning false, besides showing the message.
    EXPECT_FALSE(FCommands.WritePdf(*dynamic_cast<TJPEGImage*>(FRightPane.Graphic()),
                                    InDir("plage.jpg"), InDir("plage.jpg")));
    EXPECT_TRUE(text.contains(QStringLiteral("remplacerait l'image"))) << text.toStdString();
    EXPECT_EQ(ReadWholeFile(photo), "the user's photo");
    // The link has to survive as well, and no partly written file may remain.
    EXPECT_EQ(FolderEntries(FDir.Path()), (std::vector<std::string>{"lien.pdf", "plage.jpg"}));
}

TEST_F(PdfCommandsTest, FailedWriteNamesTheFileAndKeepsTheEarlierOne) {
    const fs::path pdf = FDir / "plage.pdf";
    WriteWholeFile(pdf, "%PDF-1.2 earlier\r\n");
    FAdjusted.AdoptGraphic(Pattern(200, 100, Qt::blue));
    QString text;
    QMessageBox::Icon kind = QMessageBox::NoIcon;
    AnswerMessage(&text, &kind);
    // Files may not grow past 512 bytes, as on a full disk.
    WithFileSizeLimit(512,
                      [&] { FCommands.SaveConfirmed(FAdjusted, FRightPane, InDir("plage.pdf")); });

    // Only the beginning is compared, since the reason for the failure follows it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Le fichier \u00AB\u00A0%1\u00A0\u00BB n'a pas pu "
                                               "\u00EAtre enregistr\u00E9.")
                                    .arg(InDir("plage.pdf"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Erreur d'écriture")));
    EXPECT_EQ(kind, QMessageBox::Warning);
    // Writing straight into plage.pdf would have destroyed these bytes, so the new ones have to go
    // elsewhere until they are complete.
    EXPECT_EQ(ReadWholeFile(pdf), "%PDF-1.2 earlier\r\n");
    // Whatever was written before the failure has to be removed again.
    EXPECT_EQ(FolderEntries(FDir.Path()), std::vector<std::string>{"plage.pdf"});
    // The right pane shows the new picture; the report holds no document.
    ASSERT_NE(dynamic_cast<TJPEGImage*>(FRightPane.Graphic()), nullptr);
    EXPECT_EQ(FRightPane.Width(), 200);
    // A failed write still has to end the report's document, leaving the commands ready for
    // another save.
    EXPECT_FALSE(FCommands.Layout.PReport1.Printing());
}

TEST_F(PdfCommandsTest, ExportWritesAJpegPicturesBytesUnchangedUnderTheLastName) {
    const std::string photo = ReadWholeFile(kPhotos / "handwritten-notes.jpg");
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->LoadFromData(reinterpret_cast<const std::uint8_t*>(photo.data()), photo.size());
    FRightPane.AdoptGraphic(std::move(jpeg));
    // Stands for an earlier save: export has no picture path to go by and proposes this name.
    FCommands.SaveDialogPDF.SetFileName(InDir("plage.pdf"));

    TSaveDialogSeen seen;
    AnswerSaveDialog(QStringLiteral("notes.pdf"), &seen);
    FCommands.ExportPicture(FRightPane);
    EXPECT_EQ(seen.Proposed, QStringLiteral("plage.pdf"));
    EXPECT_EQ(seen.Folder.toStdString(), FDir.Path().string());
    ASSERT_TRUE(PassesReaders(FDir / "notes.pdf", 1));
    // The whole photo file is found once in the PDF, so a JPEG is passed through without being
    // decoded and encoded again.
    EXPECT_EQ(Count(ReadWholeFile(FDir / "notes.pdf"), photo), 1u);
    // The name chosen for an export replaces the one remembered before.
    EXPECT_EQ(FCommands.SaveDialogPDF.FileName(), InDir("notes.pdf"));
}

TEST_F(PdfCommandsTest, ExportOfAPastedBitmapEncodesItAtQuality80) {
    auto bitmap = Pattern(300, 400, QColor(240, 200, 10));
    // Encoded before the move below, after which bitmap is null.
    const std::vector<std::uint8_t> expected = EncodeJpeg(bitmap->Image(), 80, false);
    FRightPane.AdoptGraphic(std::move(bitmap));
    FCommands.SaveDialogPDF.SetFileName(InDir("collé.pdf"));
    AnswerSaveDialog(QStringLiteral("collé.pdf"));
    FCommands.ExportPicture(FRightPane);
    const fs::path pdf = FDir / "collé.pdf";
    ASSERT_TRUE(PassesReaders(pdf, 1));
    EXPECT_EQ(Count(ReadWholeFile(pdf), std::string(expected.begin(), expected.end())), 1u);
    // At 300 by 400 the picture fits unscaled: 547 - 247 = 300 and 757 - 357 = 400, again centred
    // on (397, 557).
    EXPECT_TRUE(PictureFillsRect(RenderPage(pdf, 1), {247, 357, 547, 757}));
    // The right pane keeps its bitmap.
    EXPECT_NE(dynamic_cast<TBitmap*>(FRightPane.Graphic()), nullptr);
}

TEST_F(PdfCommandsTest, ExportOfAPictureNoJpegCanHoldSaysTheFormatIsNotValid) {
    // JPEG frames stop at 65500 pixels a side.
    FRightPane.AdoptGraphic(std::make_unique<TBitmap>(65501, 2));
    FCommands.SaveDialogPDF.SetFileName(InDir("large.pdf"));
    AnswerSaveDialog(QStringLiteral("large.pdf"));
    QString text;
    QMessageBox::Icon kind = QMessageBox::NoIcon;
    AnswerMessage(&text, &kind);
    FCommands.ExportPicture(FRightPane);
    EXPECT_EQ(text, QStringLiteral("Le format de l' image n' est pas valide !"));
    // This case has its own message and the information icon, where a failed write shows a
    // warning.
    EXPECT_EQ(kind, QMessageBox::Information);
    // The encoding fails before any file is created, so the folder stays empty.
    EXPECT_TRUE(FolderEntries(FDir.Path()).empty());
}

TEST_F(PdfCommandsTest, FailuresOfACommandAreShownWithTheirText) {
    QString text;
    QMessageBox::Icon kind = QMessageBox::NoIcon;
    AnswerMessage(&text, &kind);
    // The exception must not leave RunWindowCommand: it is turned into a critical message box that
    // carries the exception's text.
    RunWindowCommand(&FWindow, [] { throw EInvalidOperation("something went wrong"); });
    EXPECT_EQ(text, QStringLiteral("something went wrong"));
    EXPECT_EQ(kind, QMessageBox::Critical);
}

TEST(LumivelPdfCommand, SharesTheLayoutsInformationTexts) {
    TTempDir dir("lumivel-pdf-info");
    const fs::path pdf = dir / "notes.pdf";
    // Runs the command line program as its own process, with the picture first and the PDF to
    // write second.
    TRun run = RunProgram(LUMIVEL_PDF_EXECUTABLE,
                          {(kPhotos / "handwritten-notes.jpg").string(), pdf.string()});
    // On failure the program's error output is printed with the exit code.
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string file = ReadWholeFile(pdf);
    // The same author and creator entries are expected in a PDF saved from the window.
    EXPECT_NE(file.find("/Author ()\r\n"), std::string::npos);
    EXPECT_NE(file.find("/Creator (Lumivel)\r\n"), std::string::npos);
}

} // namespace
