// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "app/SecondaryForm.h"

class TImageAdapter;

// The zoom window: a copy of the adjusted picture, centred and kept in proportion in a
// 738 x 538 viewer. The copy is made by the main window's zoom command each time; what the
// main window does later does not reach it.
class TViewForm : public TSecondaryForm {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 754;
    static constexpr int kClientHeight = 554;

    explicit TViewForm(QWidget* parent = nullptr);

    TImageAdapter* Image1 = nullptr;
};
