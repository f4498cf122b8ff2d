// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The panes' pictures on the desktop clipboard. A picture goes there as an image, which
// Qt offers to other programs as image/png, image/bmp and its other image types; what
// comes back is any image another program (or this one) put there.

#include <QImage>

class TGraphic;
class TPicture;

// The image a picture is copied as: a bitmap's own pixels (an indexed bitmap with its
// palette), a JPEG picture's decoded pixels, any other graphic drawn onto white at its
// size. A null image for an empty picture or one whose pixels cannot be had.
QImage ClipboardImageOf(const TGraphic& graphic);

// Empties the clipboard and puts the picture on it as an image; an empty picture (or
// none) leaves the clipboard empty.
void CopyPictureToClipboard(const TPicture& picture);

// Empties the picture, then makes it a bitmap of the clipboard's image when there is one
// that a bitmap can hold (an indexed image keeps its palette), its see-through parts laid
// on white. Text, or nothing, leaves
// the picture empty. Each of the two steps raises the picture's change notification.
void PasteClipboardInto(TPicture& picture);
