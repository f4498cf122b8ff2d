// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Propos.h"

TProposForm::TProposForm(QWidget* parent)
    : TSecondaryForm(parent, QStringLiteral("ProposForm"), kClientWidth, kClientHeight,
                     QColor(148, 39, 48)) {}
