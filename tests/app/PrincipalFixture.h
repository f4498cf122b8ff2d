// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMessageBox>

#include "ModalAnswer.h"
#include "TestApplication.h"
#include "WholeFile.h"
#include "app/Principal.h"
#include "app/ProgramStart.h"
#include "controls/ImageColorizer.h"
#include "graphics/JpegImage.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// The main window built as the program builds it, with French standard buttons.
struct TPrincipalFixture {
    QApplication& App = TestApplication();
    std::unique_ptr<TPrincipalForm> Form;

    TPrincipalFixture() {
        RegisterProgramServices();
        static const bool french = InstallFrenchTranslation(TestApplication());
        (void)french;
        Form = std::make_unique<TPrincipalForm>();
    }
    template <class T = QWidget> T* Child(const char* name) const {
        return Form->findChild<T*>(QString::fromLatin1(name));
    }
};

// A folder of this process for the tests' files: the open dialog lists it, and the shared
// temporary folder can hold many files that change all the time.
inline QDir TestFolder() {
    static const QString path = [] {
        const QString p = QDir::temp().filePath(
            QStringLiteral("principal-tests-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(p);
        return p;
    }();
    return QDir(path);
}

// A JPEG file of a gradient.
inline QString GradientJpeg(int width, int height) {
    const QString path =
        TestFolder().filePath(QStringLiteral("gradient-%1x%2.jpg").arg(width).arg(height));
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Image().setPixelColor(x, y, QColor(x % 256, y % 256, 128));
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    WriteWholeFile(path.toStdString(), jpeg.Data());
    return path;
}

// A file with the given bytes.
inline QString FileWith(const QString& name, const std::string& bytes) {
    const QString path = TestFolder().filePath(name);
    WriteWholeFile(path.toStdString(), bytes);
    return path;
}

// The text and buttons of the message box in front.
struct TBoxSeen {
    bool Came = false;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;
    QRect Geometry;
};

// Answers the next message box by clicking button, recording what it showed.
inline void AnswerBox(TBoxSeen& seen, QMessageBox::StandardButton button, int timeoutMs = 5000) {
    AnswerNextModal(
        [&seen, button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            seen.Text = box->text();
            seen.Icon = box->icon();
            seen.Geometry = box->frameGeometry();
            for (QAbstractButton* b : box->buttons())
                seen.Buttons << b->text();
            box->button(button) ? box->button(button)->click() : box->reject();
        },
        &seen.Came, timeoutMs);
}
