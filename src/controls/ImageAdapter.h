// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "controls/FittedPictureView.h"

// The fitting picture viewer: shows one picture of any format, by default centred and
// shrunk to fit with its proportions kept (105 x 105 pixels, zoom 100 %).
//
// The windows load into Picture() directly or clear its graphic; every change repaints.
class TImageAdapter : public TFittedPictureView {
    Q_OBJECT
public:
    explicit TImageAdapter(QWidget* parent = nullptr);

    TPicture& Picture() { return DisplayedPicture(); }
    const TPicture& Picture() const { return DisplayedPicture(); }
    // Stores a copy: the control never shares the caller's picture. nullptr clears.
    void SetPicture(const TPicture* value) { DisplayedPicture().Assign(value); }
};
