// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class TPicture;
class TPrincipalForm;

// The question the left pane's print command asks (with its twelve trailing blanks).
inline const QString kPrintQuestion =
    QStringLiteral("Voulez-vous vraiment imprimer cette image ?            ");
// Said when the system has no printer that can take the job; nothing is printed then.
inline const QString kNoPrinterMessage = QStringLiteral("Aucune imprimante n'est disponible.");

// Puts a copy of picture into the print report's picture item (the main window's peer) and prints
// the report on the default printer. Without a usable printer, or when the printer refuses the job,
// the main window says so in its centred message box.
void PrintPicture(TPrincipalForm& form, const TPicture& picture);

// Whether the system has a default printer that can take a job: a command that asks before
// printing checks it first, so that the question never comes only to be told there is none.
bool PrinterAvailable();
