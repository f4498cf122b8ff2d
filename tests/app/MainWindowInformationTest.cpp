// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's two commands that open the information and batch windows.
#include <gtest/gtest.h>

#include <QLabel>

#include "BatchTestSupport.h"
#include "TestApplication.h"
#include "app/Informations.h"
#include "app/Principal.h"
#include "app/ProgramStart.h"
#include "controls/ImageAdapter.h"
#include "controls/ImageColorizer.h"
#include "graphics/Bitmap.h"

namespace {

// Copies taken while the window is up, so they can be compared after it has closed. If it never
// comes, Shown stays false and the other fields stay empty or 0.
struct TShownFacts {
    bool Shown = false;
    QString Name, Folder, Width, Height, Size;
    int PictureWidth = 0;
};

// Runs the command and records what the information window showed.
TShownFacts InformationShownBy(TPrincipalForm& principal) {
    TShownFacts facts;
    // The watch is in place before the command runs. Its answer is queued to the window and runs
    // once the window's own event loop does, when the labels can be read.
    TShownWatch<TInformationForm> shown([&](TInformationForm* info) {
        facts.Shown = true;
        facts.Name = info->LabelNOM->text();
        facts.Folder = info->LabelREPERTOIRE->text();
        facts.Width = info->LabelLARGEUR->text();
        facts.Height = info->LabelHAUTEUR->text();
        facts.Size = info->LabelTAILLE->text();
        facts.PictureWidth = info->Image1->Picture().Width();
        // Comes last, after the labels are read, since the answer has to end the window for
        // Image29Click to return.
        info->PopupMenu1Popup();
    });
    principal.Image29Click();
    // Runs events still posted while the watch exists, so that a window shown late is recorded
    // too.
    Settle();
    return facts;
}

void Paste(TPrincipalForm& principal, int width, int height) {
    TBitmap pasted(width, height);
    // Sets the pane's picture directly, without the clipboard or a file, so no file facts come
    // with it.
    principal.Image1->PictureOriginal().SetGraphic(&pasted);
}

} // namespace

TEST(MainWindowInformation, ShowsTheLastOpenedFileWithTheSizeOfThePictureShownNow) {
    TestApplication();
    TProgramWindows windows;
    TPrincipalForm& principal = windows.Principal();
    // Nothing in the pane: nothing to show.
    EXPECT_FALSE(InformationShownBy(principal).Shown);

    TTempDir dir("main-information");
    const fs::path file = dir / "a.png";
    WritePicture(file, 64, 48, Qt::red);
    principal.OpenPictureFile(QString::fromStdString(file.string()));
    TShownFacts opened = InformationShownBy(principal);
    // Stops here if no window came, as the texts compared below would merely be empty.
    ASSERT_TRUE(opened.Shown);
    EXPECT_EQ(opened.Name, QStringLiteral("a.png"));
    EXPECT_EQ(opened.Folder, QString::fromStdString(dir.Path().string()));
    EXPECT_EQ(opened.Width, QStringLiteral("64 pixels"));
    EXPECT_EQ(opened.Height, QStringLiteral("48 pixels"));
    // The size is that of the PNG on disk in bytes, not of its 64 by 48 pixels in memory.
    EXPECT_EQ(opened.Size, QString::number(fs::file_size(file)) + QStringLiteral(" octets"));
    EXPECT_EQ(opened.PictureWidth, 64);

    // A pasted picture of another size keeps the file's facts.
    Paste(principal, 30, 20);
    TShownFacts pasted = InformationShownBy(principal);
    ASSERT_TRUE(pasted.Shown);
    EXPECT_EQ(pasted.Name, QStringLiteral("a.png"));
    // Name and size still come from a.png, while width and height follow the pane: 30 by 20 in
    // place of 64 by 48.
    EXPECT_EQ(pasted.Size, opened.Size);
    EXPECT_EQ(pasted.Width, QStringLiteral("30 pixels"));
    EXPECT_EQ(pasted.Height, QStringLiteral("20 pixels"));
}

TEST(MainWindowInformation, PastedPictureWithNoFileOpenedShowsItsSizeAndNoFile) {
    TestApplication();
    TProgramWindows windows;
    // The program windows are new here, so no file opened by another test can supply a name or a
    // folder.
    Paste(windows.Principal(), 30, 20);
    const TShownFacts facts = InformationShownBy(windows.Principal());
    ASSERT_TRUE(facts.Shown);
    // Qt treats a null and an empty string as equal, so either one passes.
    EXPECT_EQ(facts.Name, QString());
    EXPECT_EQ(facts.Folder, QString());
    EXPECT_EQ(facts.Width, QStringLiteral("30 pixels"));
    EXPECT_EQ(facts.Size, QStringLiteral("0 octets"));
}

TEST(MainWindowInformation, BatchButtonShowsTheBatchWindowModally) {
    TestApplication();
    TProgramWindows windows;
    bool shown = false;
    // Polls for the modal window from a timer, so it has to be armed before Image30Click blocks.
    // After 5000 ms it gives up and shown stays false.
    AnswerNext<TMultipleForm>(
        [&](TMultipleForm* batch) {
            // Compares addresses: the window has to be the program's one batch window and not a
            // second instance. Modality is read while it is still open.
            shown = batch == &windows.Batch() && batch->isModal();
            batch->PopupMenu1Popup();
        },
        5000);
    windows.Principal().Image30Click();
    EXPECT_TRUE(shown);
}
