// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "app/SecondaryForm.h"

// The about window.
class TProposForm : public TSecondaryForm {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 401;
    static constexpr int kClientHeight = 236;

    explicit TProposForm(QWidget* parent = nullptr);
};
