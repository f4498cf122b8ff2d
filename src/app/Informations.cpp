// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Informations.h"

#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

#include "app/Decorations.h"
#include "app/ElidedLabel.h"
#include "app/Fonts.h"
#include "controls/HelpContexts.h"
#include "controls/ImageAdapter.h"
#include "graphics/Graphic.h"
#include "graphics/PictureFormats.h"

// Gathers the facts about a picture file and shows them beside the picture. The free functions
// read size, date and format text and answer with 0, an invalid date or an empty string when they
// have nothing to give. The window's constructor builds its caption and value rows from one table,
// and FillFields later writes the results into the value labels.
std::int64_t FileSizeOf(const QString& path) {
    namespace fs = std::filesystem;
    if (path.isEmpty()) return 0;
    std::error_code error;
    const fs::path entry(path.toStdString());
    // The error-code overloads report a missing or unreachable entry without throwing.
    const fs::file_status status = fs::status(entry, error);
    if (error || !fs::exists(status)) return 0;
    if (!fs::is_regular_file(status)) return 0; // folders and devices have no size of their own
    const std::uintmax_t size = fs::file_size(entry, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

// The file is opened for reading first, so one that exists but cannot be read has no date either.
QDate FileDateOf(const QString& path) {
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Converted before the day is taken, as the local day can differ from the UTC one around
    // midnight.
    return file.fileTime(QFileDevice::FileModificationTime).toLocalTime().date();
}

QString FormatTextOf(const QString& extension) {
    for (const TStandardPictureFormat& format : StandardPictureFormats())
        for (const TFormatExtension& name : format.Extensions) {
            // Names not marked as listed are passed over, so their extensions get no text from
            // this row.
            if (!name.Listed) continue;
            const QString lower = QLatin1Char('.') + QString::fromLatin1(name.Name);
            if (extension == lower || extension == lower.toUpper())
                return QString::fromLatin1(format.InformationText);
        }
    return {};
}

QString FrenchShortDate(const QDate& date) {
    // The locale is named outright, so the result does not follow the user's own settings.
    return QLocale(QLocale::French, QLocale::France).toString(date, QLocale::ShortFormat);
}

TInformationForm::TInformationForm(QWidget* parent)
    : TSecondaryForm(parent, QStringLiteral("InformationForm"), kClientWidth, kClientHeight,
                     QColor(94, 26, 31)) {
    SetHelpContext(this, hcInformations);
    Image1 = new TImageAdapter(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 297, 297);
    Image1->SetCenter(true);
    Image1->SetProportional(true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 313, 313, 129);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    Panel1->setPalette(pal);
    Panel1->setAutoFillBackground(true);

    // One row of the panel. The double pointers name the members that the loop below fills with
    // the labels it makes.
    struct TLine {
        QLabel** Caption;
        const char* CaptionName;
        QString CaptionText;
        TElidedLabel** Value;
        const char* ValueName;
        int ValueLeft;
        QString InitialText;
    };
    const TLine lines[] = {
        {&Label15, "Label15", QStringLiteral("Nom"), &LabelNOM, "LabelNOM", 71,
         QStringLiteral("Nom")},
        {&Label3, "Label3", QStringLiteral("Répertoire"), &LabelREPERTOIRE, "LabelREPERTOIRE", 63,
         QStringLiteral("Répertoire")},
        {&Label16, "Label16", QStringLiteral("Format"), &LabelFORMAT, "LabelFORMAT", 73,
         QStringLiteral("Format")},
        {&Label17, "Label17", QStringLiteral("Date de modification"), &LabelDATE, "LabelDATE", 191,
         QStringLiteral("Date")},
        {&Label18, "Label18", QStringLiteral("Largeur"), &LabelLARGEUR, "LabelLARGEUR", 175,
         QStringLiteral("Largeur")},
        {&Label20, "Label20", QStringLiteral("Hauteur"), &LabelHAUTEUR, "LabelHAUTEUR", 175,
         QStringLiteral("Hauteur")},
        {&Label21, "Label21", QStringLiteral("Taille"), &LabelTAILLE, "LabelTAILLE", 151,
         QStringLiteral("Taille")},
    };
    int top = 8;
    for (const TLine& line : lines) {
        // Captions are transparent: only their text is drawn.
        *line.Caption = NewPanelLabel(Panel1, QString::fromLatin1(line.CaptionName),
                                      line.CaptionText, QRect(8, top, 0, 17), Qt::AlignLeft);
        (*line.Caption)->adjustSize();
        (*line.Caption)->resize((*line.Caption)->width(), 17);
        // Values are right-aligned in a fixed box whose right edge is at 304.
        *line.Value = NewPanelLabel<TElidedLabel>(
            Panel1, QString::fromLatin1(line.ValueName), line.InitialText,
            QRect(line.ValueLeft, top, 304 - line.ValueLeft, 17), Qt::AlignRight);
        // A little room between a caption and the value that fills its label.
        (*line.Value)->setContentsMargins(4, 0, 0, 0);
        // Tops run 8, 24 and so on to 104. The boxes are 17 high, so neighbours share one pixel
        // row and the last ends at 121, inside the panel's 129.
        top += 16;
    }
}

// The picture, name, folder, dimensions, size and format are set before the date is read, so they
// are in place even when the result is false.
bool TInformationForm::FillFields(const QString& path, const TGraphic* picture) {
    Image1->Picture().SetGraphic(picture);
    const QFileInfo file(path);
    LabelNOM->SetWholeText(path.isEmpty() ? QString() : file.fileName());
    LabelREPERTOIRE->SetWholeText(path.isEmpty() ? QString() : file.path());
    // Without a picture both dimensions read as 0 pixels.
    const int width = picture ? picture->Width() : 0;
    const int height = picture ? picture->Height() : 0;
    LabelHAUTEUR->setText(QString::number(height) + QStringLiteral(" pixels"));
    LabelLARGEUR->setText(QString::number(width) + QStringLiteral(" pixels"));
    LabelTAILLE->setText(QString::number(FileSizeOf(path)) + QStringLiteral(" octets"));
    if (path.isEmpty()) {
        LabelFORMAT->clear();
        LabelDATE->clear();
        return true;
    }
    // The search is limited to the file name, so a dot in a folder's name does not count.
    // "a.b.png" gives ".png", and a name without a dot gives an empty suffix.
    const QString suffix = file.fileName().contains(QLatin1Char('.'))
                               ? file.fileName().mid(file.fileName().lastIndexOf(QLatin1Char('.')))
                               : QString();
    // An extension without a text of its own shows itself, so that no earlier file's
    // format stays on the window.
    const QString format = FormatTextOf(suffix);
    // The leading dot is dropped for display: "scan.Jpg" matches neither case form in the table
    // and shows "JPG".
    LabelFORMAT->setText(format.isEmpty() ? suffix.mid(1).toUpper() : format);
    const QDate date = FileDateOf(path);
    if (!date.isValid()) return false;
    LabelDATE->setText(FrenchShortDate(date));
    return true;
}

void TInformationForm::PopupMenu1Popup() {
    reject();
}
