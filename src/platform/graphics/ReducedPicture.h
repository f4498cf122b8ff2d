// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <string>

#include <QColor>
#include <QImage>

#include "graphics/Graphic.h"

// A picture file read for a small preview: its whole size, and what is needed to draw it
// small. A JPEG file is decoded at a reduced size, never whole; other pictures are read
// whole.
class TReducedPicture {
public:
    // The whole picture's size (upright for a turned JPEG).
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The picture stretched to width x height over the background: pixels are reduced by
    // averaging (no aliasing from an eighth-size photo), other graphics draw themselves with
    // smooth scaling.
    QImage Scaled(int width, int height, const QColor& background) const;

private:
    friend TReducedPicture ReadReducedPictureFile(const std::string&, int, int);

    int FWidth = 0;
    int FHeight = 0;
    QImage FPixels;
    std::unique_ptr<TGraphic> FGraphic;
};

// Reads a picture file for a preview whose long side is about longSide pixels, through the
// same checks as ReadPictureFile (its extension, a normal file of at most 1 GiB) and with
// the same errors, within the default decoding limits. A later page of a multi-page file
// (see PicturePages) is read whole. Safe to call on any thread.
TReducedPicture ReadReducedPictureFile(const std::string& fileName, int longSide, int page = 0);
