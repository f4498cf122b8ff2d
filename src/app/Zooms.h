// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "app/SecondaryForm.h"

// The zoom window: the adjusted picture, large.
class TViewForm : public TSecondaryForm {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 754;
    static constexpr int kClientHeight = 554;

    explicit TViewForm(QWidget* parent = nullptr);
};
