// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QWidget>

// The main window: two square panes, the sliders and the command buttons.
class TFormPrincipal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 770;
    static constexpr int kClientHeight = 568;

    explicit TFormPrincipal(QWidget* parent = nullptr);
};
