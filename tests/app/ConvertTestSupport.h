// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the convert, save and clipboard tests share: pictures with something to see in
// them, and answers to the save dialog and to message boxes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "ModalAnswer.h"
#include "graphics/Bitmap.h"

// Colour bands over a plain ground.
inline std::unique_ptr<TBitmap> Pattern(int width, int height, const QColor& colour) {
    auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf24bit);
    bitmap->Image().fill(colour);
    for (int y = 0; y < height; y += 40)
        for (int x = 0; x < width; ++x)
            bitmap->Image().setPixelColor(x, y, QColor(x * 255 / width, 128, 64));
    return bitmap;
}

inline QImage Rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// How often part occurs in text.
inline std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Types name into the dialog's name box. A file the list shows selected would win over the
// typed name; the list lets go of it only while the name box has the focus, which a window
// of the offscreen platform may not have yet: the selection is dropped first.
inline void TypeFileName(QFileDialog& dialog, const QString& name) {
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
        if (view->selectionModel()) view->selectionModel()->clear();
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
}

// What the save dialog was like when it came.
struct TSaveDialogSeen {
    bool Came = false;
    QString Proposed; // the name in its name box
    QString Folder;
    QPoint TopLeft; // its outer top-left corner
};

// Answers the next save dialog by typing name and confirming, or cancels it when name is
// empty; seen (which must outlive the answer) records the dialog.
inline void AnswerSaveDialog(const QString& name, TSaveDialogSeen* seen = nullptr) {
    AnswerNextModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) return modal->close(), void();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (seen) {
            seen->Came = true;
            seen->Proposed = edit->text();
            seen->Folder = dialog->directory().absolutePath();
            seen->TopLeft = dialog->frameGeometry().topLeft();
        }
        if (name.isEmpty()) return dialog->reject();
        TypeFileName(*dialog, name);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Answers the next message box with the button and keeps its text and kind.
inline void AnswerMessage(QString* text, QMessageBox::Icon* kind = nullptr,
                          QMessageBox::StandardButton button = QMessageBox::Ok) {
    AnswerNextModal([=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return modal->close(), void();
        *text = box->text();
        if (kind) *kind = box->icon();
        box->button(button)->click();
    });
}
