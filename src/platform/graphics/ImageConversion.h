// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Pixel format conversions that never wait for another thread. Qt splits large conversions
// into parts for a pool of worker threads and waits for them; when memory is short a
// worker may fail to start and the wait never ends. These convert in strips small enough
// for Qt to do each on the calling thread. A failed allocation throws EOutOfMemory.

#include <QImage>

// The image in a format without a palette (or Format_Mono from Format_MonoLSB); the image
// itself when it already has that format.
QImage ConvertedImage(const QImage& image, QImage::Format format);

// The image laid over white as blue-green-red (Format_BGR888): opaque pixels keep their
// colour, see-through ones are mixed with white by their alpha. A BGR888 image is returned
// as it is.
QImage FlattenedOnWhite(const QImage& image);
