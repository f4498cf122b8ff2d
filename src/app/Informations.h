// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "app/SecondaryForm.h"

// The picture information window: one picture and seven facts about its file.
class TInformationForm : public TSecondaryForm {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 313;
    static constexpr int kClientHeight = 452;

    explicit TInformationForm(QWidget* parent = nullptr);
};
