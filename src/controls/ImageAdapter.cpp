// SPDX-License-Identifier: GPL-2.0-or-later
#include "controls/ImageAdapter.h"

// Switches on centring and proportional shrinking for the base view.
TImageAdapter::TImageAdapter(QWidget* parent) : TFittedPictureView(parent) {
    SetCenter(true);
    SetProportional(true);
}
