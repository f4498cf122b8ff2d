// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Informations.h"

TInformationForm::TInformationForm(QWidget* parent)
    : TSecondaryForm(parent, QStringLiteral("InformationForm"), kClientWidth, kClientHeight,
                     QColor(94, 26, 31)) {}
