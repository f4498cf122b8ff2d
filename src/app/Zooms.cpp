// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Zooms.h"

#include "controls/HelpContexts.h"
#include "controls/ImageAdapter.h"

// Builds the zoom window around a single viewer, which gets no picture here. At 738 x 538 it
// leaves an 8-pixel edge on all sides of the 754 x 554 client area.
TViewForm::TViewForm(QWidget* parent)
    : TSecondaryForm(parent, QStringLiteral("ViewForm"), kClientWidth, kClientHeight,
                     QColor(94, 26, 31)) {
    SetHelpContext(this, hcAgrandir);
    Image1 = new TImageAdapter(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 738, 538);
    Image1->SetCenter(true);
    Image1->SetProportional(true);
}
