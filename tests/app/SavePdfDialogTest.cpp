// SPDX-License-Identifier: GPL-2.0-or-later
// The PDF save dialog: the name it proposes, how it looks and where it stands, cancel,
// the default suffix and Qt's question before overwriting.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "../report/ReportTestSupport.h"
#include "ConvertTestSupport.h"
#include "TestApplication.h"
#include "app/ProgramStart.h"
#include "app/SavePdfDialog.h"
#include "controls/HelpContexts.h"

namespace {

TEST(SaveDialogPreparation, ProposesThePdfBesideTheFileAndAVisibleNameWithoutOne) {
    struct TCase {
        const char* Path;
        const char* Folder;
        const char* Name;
    };
    // Just the last extension is replaced, so archive.tar.gz keeps its ".tar". The folder is
    // expected without a closing slash, except for the root.
    const TCase cases[] = {
        {"/photos/plage.jpg", "/photos", "plage.pdf"},
        {"/photos/archive.tar.gz", "/photos", "archive.tar.pdf"},
        {"/photos/sans extension", "/photos", "sans extension.pdf"},
        {"/photos/Été.PNG", "/photos", "Été.pdf"},
        {"/plage.jpg", "/", "plage.pdf"},
        // The export prepares from the dialog's own name, which may carry no folder.
        {"plage.pdf", "", "plage.pdf"},
        // No file opened yet, or one named only by its extension: not the hidden ".pdf".
        {"", "", "image.pdf"},
        {"/photos/.jpg", "/photos", "image.pdf"},
    };
    for (const TCase& c : cases) {
        // Every row gets a new dialog, so no folder or name is carried over from the row before.
        TSaveDialogPDF dialog;
        // The paths are UTF-8 literals, and toStdString gives UTF-8 back, so "Été" compares
        // correctly.
        dialog.PrepareFrom(QString::fromUtf8(c.Path));
        EXPECT_EQ(dialog.InitialDir().toStdString(), c.Folder) << c.Path;
        EXPECT_EQ(dialog.FileName().toStdString(), c.Name) << c.Path;
    }
}

TEST(SaveDialogPreparation, WithoutAFolderTheDialogOpensInPicturesOrHome) {
    TSaveDialogPDF dialog;
    dialog.PrepareFrom(QString());
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The Pictures folder differs between machines and may not exist, so the expected value is
    // worked out here in the same way.
    EXPECT_EQ(dialog.StartFolder(), QDir(pictures).exists() ? pictures : QDir::homePath());
    // A folder that does not exist must be passed over, while the existing one set afterwards is
    // used as it is.
    dialog.SetInitialDir(QStringLiteral("/no/such/folder"));
    EXPECT_NE(dialog.StartFolder(), QStringLiteral("/no/such/folder"));
    dialog.SetInitialDir(QDir::tempPath());
    EXPECT_EQ(dialog.StartFolder(), QDir::tempPath());
}

class SaveDialogTest : public ::testing::Test {
protected:
    // The translation is needed for the French overwrite question, and the owner gets a fixed
    // place and is shown because the dialog is positioned from its frame.
    void SetUp() override {
        InstallFrenchTranslation(TestApplication());
        FOwner.setGeometry(200, 150, 770, 568);
        FOwner.show();
        FDialog.SetInitialDir(QString::fromStdString(FDir.Path().string()));
        FDialog.SetFileName(QStringLiteral("plage.pdf"));
    }
    // Shows the dialog, hands it to answer, and returns what Execute returned.
    bool Execute(const std::function<void(QFileDialog&)>& answer) {
        bool shown = false;
        // Arranged before Execute, which does not return until the dialog is closed. The answer
        // must therefore accept or reject the dialog.
        AnswerNextModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                if (!dialog) {
                    ADD_FAILURE() << "not the file dialog";
                    // A different modal window is closed as well as reported; left open, it would
                    // block Execute for good.
                    modal->close();
                    return;
                }
                answer(*dialog);
            },
            &shown);
        bool result = FDialog.Execute(&FOwner);
        // Catches an Execute that returned without opening anything, in which case the checks
        // inside answer would never have run.
        EXPECT_TRUE(shown);
        return result;
    }
    static void Choose(QFileDialog& dialog, const QString& name) {
        TypeFileName(dialog, name);
        // accept is protected in QFileDialog, so it is invoked by name. Within one thread the call
        // is direct: it returns after any overwrite question has been answered.
        QMetaObject::invokeMethod(&dialog, "accept");
    }

    // Declared first and so destroyed last, after the dialog that points into the folder.
    TTempDir FDir{"save-dialog"};
    QWidget FOwner;
    TSaveDialogPDF FDialog;
};

TEST_F(SaveDialogTest, ShowsTheTitleFilterAndProposedNameAtItsPlace) {
    bool cancelled = !Execute([&](QFileDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral(" Exporter l' image en PDF"));
        // The lookups by object name below find the child widgets of Qt's own dialog; a native
        // dialog would not offer them.
        EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 1);
        EXPECT_EQ(types->itemText(0), QStringLiteral(" Fichiers Acrobat Format (*.PDF)"));
        EXPECT_EQ(d.nameFilters().size(), 1);
        // The type list shows the pattern in capitals, while the filter itself ends with the
        // lower-case one.
        EXPECT_TRUE(d.nameFilters().first().endsWith(QStringLiteral("(*.pdf)")));
        EXPECT_EQ(d.defaultSuffix(), QStringLiteral("pdf"));
        EXPECT_EQ(HelpContextOf(&d), hcPrincipal);
        EXPECT_EQ(d.directory().absolutePath().toStdString(), FDir.Path().string());
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                  QStringLiteral("plage.pdf"));
        EXPECT_FALSE(d.findChild<QWidget*>(QStringLiteral("sidebar"))->isVisible());
        // Frame is compared with frame, so window decorations do not disturb the offset. With an
        // undecorated owner at (200, 150) the dialog stands at (335, 190).
        EXPECT_EQ(d.frameGeometry().topLeft(), FOwner.frameGeometry().topLeft() + QPoint(135, 40));
        d.reject();
    });
    EXPECT_TRUE(cancelled);
    // Cancel keeps what was prepared.
    EXPECT_EQ(FDialog.FileName(), QStringLiteral("plage.pdf"));
}

TEST_F(SaveDialogTest, NameTypedWithoutExtensionGetsPdf) {
    EXPECT_TRUE(Execute([](QFileDialog& d) { Choose(d, QStringLiteral("vacances")); }));
    // After acceptance FileName holds the full path, where before it was the bare proposed name.
    EXPECT_EQ(FDialog.FileName().toStdString(), (FDir / "vacances.pdf").string());
}

TEST_F(SaveDialogTest, ExistingFileIsReplacedOnlyAfterQtsFrenchQuestion) {
    WriteWholeFile(FDir / "plage.pdf", "earlier");
    QString question;
    auto answerQuestion = [&](QMessageBox::StandardButton button) {
        // Called from inside the file dialog's own handler and before Choose, since accept blocks
        // on the question box until it is answered.
        AnswerNextModal([&question, button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // The comma expression closes the unexpected window and gives the return a void value,
            // as the lambda returns nothing.
            if (!box) return modal->close(), void();
            question = box->text();
            box->button(button)->click();
        });
    };
    // No: the dialog stays open, and is then cancelled.
    EXPECT_FALSE(Execute([&](QFileDialog& d) {
        answerQuestion(QMessageBox::No);
        Choose(d, QStringLiteral("plage.pdf"));
        // Answering No must return to the dialog and not close it; it is then rejected so that
        // Execute can return.
        EXPECT_TRUE(d.isVisible());
        d.reject();
    }));
    EXPECT_TRUE(question.contains(QStringLiteral("existe d\u00E9j\u00E0")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("plage.pdf")));
    // Yes: the name is taken.
    question.clear();
    EXPECT_TRUE(Execute([&](QFileDialog& d) {
        answerQuestion(QMessageBox::Yes);
        Choose(d, QStringLiteral("plage.pdf"));
    }));
    // The text was cleared before the second round, so it proves that the question was asked
    // again.
    EXPECT_FALSE(question.isEmpty());
    EXPECT_EQ(FDialog.FileName().toStdString(), (FDir / "plage.pdf").string());
    // Accepting chooses a name and nothing more: the old contents are still there.
    EXPECT_EQ(ReadWholeFile(FDir / "plage.pdf"), "earlier");
}

} // namespace
