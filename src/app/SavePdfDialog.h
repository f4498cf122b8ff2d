// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The main window's save dialog for PDF files: Qt's own file dialog, titled
// " Exporter l' image en PDF", with the one filter " Fichiers Acrobat Format (*.PDF)"
// (files *.pdf), the default suffix pdf, Qt's question before overwriting, and no places
// bar. It keeps its initial folder and file name between uses, as the window sets them.

#include <QPoint>
#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

class TSaveDialogPDF {
public:
    TSaveDialogPDF() = default;
    ~TSaveDialogPDF();
    TSaveDialogPDF(const TSaveDialogPDF&) = delete;
    TSaveDialogPDF& operator=(const TSaveDialogPDF&) = delete;

    static const QString kTitle;
    static const QString kFilterDescription;
    static const QString kFilterPattern;
    static const QString kDefaultSuffix;
    // Where the dialog's top-left corner goes, from the owner's outer top-left corner.
    static constexpr QPoint kOffset{135, 40};

    // The folder the dialog opens in; an empty one stands for the user's Pictures folder
    // (the home folder when there is none).
    QString InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    // The proposed name, or after Execute the full path chosen.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }

    // Proposes a PDF beside the file: its folder, and its name with the extension replaced
    // by ".pdf" ("/photos/plage.jpg" gives "/photos" and "plage.pdf"). A name that would
    // be only the extension (no file yet, or a file named like ".jpg") becomes "image.pdf",
    // which the dialog shows, rather than the hidden ".pdf".
    void PrepareFrom(const QString& path);

    // Shows the dialog modally over owner, placed at the owner's outer top-left corner plus
    // kOffset. True when the user chose a file; FileName is then its full path. On cancel
    // nothing changes. The dialog is made once, as a child of its owner, and kept.
    bool Execute(QWidget* owner);

    // The folder the dialog opens in for InitialDir.
    QString StartFolder() const;

private:
    void SetUp(QFileDialog& dialog) const;
    void Prepare(QFileDialog& dialog) const;

    QPointer<QFileDialog> FDialog;
    QString FInitialDir;
    QString FFileName;
};
