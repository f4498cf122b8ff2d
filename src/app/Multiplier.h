// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "app/SecondaryForm.h"

// The batch conversion window: a folder of pictures becomes one PDF.
class TMultipleForm : public TSecondaryForm {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 684;
    static constexpr int kClientHeight = 452;

    explicit TMultipleForm(QWidget* parent = nullptr);
};
