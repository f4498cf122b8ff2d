// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

#include <QDate>
#include <QString>

#include "app/ElidedLabel.h"
#include "app/SecondaryForm.h"

class QLabel;
class TGraphic;
class TImageAdapter;

// The size in bytes of the file or folder entry at path (UTF-8), 0 when there is none.
// Sizes beyond 2 GiB come out whole.
std::int64_t FileSizeOf(const QString& path);
// The local date of the file's last change; an invalid date when the file cannot be read.
QDate FileDateOf(const QString& path);
// The format text of an extension with its dot (".bmp" gives "Bitmaps"), matched in its
// lower-case or upper-case form only: ".Jpg" has none. Empty when the table has no row.
QString FormatTextOf(const QString& extension);
// A date as the French short date format writes it: 05/03/2024.
QString FrenchShortDate(const QDate& date);

// The picture information window: one picture and seven facts about its file. The main
// window and the batch window fill it (FillFields) and show it modally; it keeps its texts
// between showings. A right-click closes it.
class TInformationForm : public TSecondaryForm {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 313;
    static constexpr int kClientHeight = 452;

    explicit TInformationForm(QWidget* parent = nullptr);

    TImageAdapter* Image1 = nullptr;
    QWidget* Panel1 = nullptr;
    // Captions.
    QLabel* Label15 = nullptr; // "Nom"
    QLabel* Label3 = nullptr;  // "Répertoire"
    QLabel* Label16 = nullptr; // "Format"
    QLabel* Label17 = nullptr; // "Date de modification"
    QLabel* Label18 = nullptr; // "Largeur"
    QLabel* Label20 = nullptr; // "Hauteur"
    QLabel* Label21 = nullptr; // "Taille"
    // Values: a text longer than its label is cut in the middle and shown whole as a hint.
    TElidedLabel* LabelNOM = nullptr;
    TElidedLabel* LabelREPERTOIRE = nullptr;
    TElidedLabel* LabelFORMAT = nullptr;
    TElidedLabel* LabelDATE = nullptr;
    TElidedLabel* LabelLARGEUR = nullptr;
    TElidedLabel* LabelHAUTEUR = nullptr;
    TElidedLabel* LabelTAILLE = nullptr;

    // Fills the picture and the fields for the file at path (UTF-8, full) and its picture:
    // name, folder, format (the extension itself in capitals when it has no row), date, width and
    // height in pixels, size in octets. An empty path (a picture that came from the clipboard)
    // gives empty name, folder, format and date and a size of 0 octets. False when the file's date
    // cannot be read: the picture and the fields before the date are filled then.
    bool FillFields(const QString& path, const TGraphic* picture);

    void PopupMenu1Popup();
};
