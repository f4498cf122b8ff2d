// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Zooms.h"

TViewForm::TViewForm(QWidget* parent)
    : TSecondaryForm(parent, QStringLiteral("ViewForm"), kClientWidth, kClientHeight,
                     QColor(94, 26, 31)) {}
