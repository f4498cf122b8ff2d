// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Multiplier.h"

TMultipleForm::TMultipleForm(QWidget* parent)
    : TSecondaryForm(parent, QStringLiteral("MultipleForm"), kClientWidth, kClientHeight,
                     QColor(94, 26, 31)) {}
