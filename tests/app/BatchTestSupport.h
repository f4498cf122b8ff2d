// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the batch and information window tests share: folders of pictures made on the
// spot, choosing a folder through the window's own dialog, and waiting for thumbnails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "../report/ReportTestSupport.h"
#include "ModalAnswer.h"
#include "app/Informations.h"
#include "app/Multiplier.h"
#include "app/MultiplierThumbnails.h"
#include "app/ProgramStart.h"
#include "graphics/JpegCodec.h"

// A picture file of one colour (PNG or JPEG by the name's extension; any other extension
// is written as PNG data).
inline void WritePicture(const fs::path& path, int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(colour);
    const std::string ext = path.extension().string();
    if (ext == ".jpg" || ext == ".JPG" || ext == ".jpeg" || ext == ".jpe") {
        const std::vector<std::uint8_t> bytes = EncodeJpeg(image, 95, false);
        WriteWholeFile(path, bytes);
    } else {
        ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    }
}

// A batch window wired to its information window as the program wires them, shown, and a
// fresh folder for its pictures.
class TBatchWindowFixture : public ::testing::Test {
protected:
    explicit TBatchWindowFixture(const std::string& tag) : Dir(tag) {}
    void SetUp() override {
        ConnectBatchToInformation(Form, Info);
        Form.show();
    }
    // The colour of picture i of a test folder: neighbours far apart.
    static QColor Colour(int i) { return QColor::fromHsv((i * 67) % 360, 255, 220); }

    TInformationForm Info;
    TMultipleForm Form;
    TTempDir Dir;
};

// Answers the window's folder dialog with folder (or cancels it when folder is empty),
// records what the dialog was like, and waits for the thumbnails.
struct TFolderDialogSeen {
    bool Came = false;
    QString Title;
    QFileDialog::FileMode Mode = QFileDialog::AnyFile;
    QFileDialog::Options Options;
    QRect Geometry;
};

inline TFolderDialogSeen ChooseFolder(TMultipleForm& form, const fs::path& folder);

// What a message box that came up said.
struct TBoxSeen {
    bool Came = false;
    QString Text;
    QString Title;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QRect Geometry;
};

// Answers the next message box with the button, recording it; then runs next, if any.
inline void AnswerBox(TBoxSeen& seen, QMessageBox::StandardButton button,
                      std::function<void()> next = {}, int timeoutMs = 20000) {
    AnswerNext<QMessageBox>(
        [&seen, button, next](QMessageBox* box) {
            seen.Came = true;
            seen.Text = box->text();
            seen.Title = box->windowTitle();
            seen.Icon = box->icon();
            seen.Geometry = box->frameGeometry();
            box->button(button)->click();
            if (next) next();
        },
        timeoutMs);
}

inline TFolderDialogSeen ChooseFolder(TMultipleForm& form, const fs::path& folder) {
    TFolderDialogSeen seen;
    const QString chosen = QString::fromStdString(folder.string());
    AnswerNext<QFileDialog>(
        [&seen, chosen](QFileDialog* dialog) {
            seen.Came = true;
            seen.Title = dialog->windowTitle();
            seen.Mode = dialog->fileMode();
            seen.Options = dialog->options();
            seen.Geometry = dialog->frameGeometry();
            if (chosen.isEmpty()) {
                dialog->reject();
            } else {
                dialog->setDirectory(chosen);
                static_cast<QDialog*>(dialog)->accept(); // as its Choose button does
            }
        },
        5000);
    form.Image3Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.PendingThumbnails() == 0; }, 20000));
    return seen;
}
