// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include <QImage>

// Which code sums the blocks. Every path gives the same pixels; Plain exists so tests can
// hold the vector code against it.
enum class TBoxReducePath { Best, Plain };

// Shrinks a 24-bit blue-green-red image by whole factors: each output pixel is the rounded
// average of a factorX x factorY block of input pixels (blocks at the right and bottom
// edges may be smaller and are averaged over what they hold). The result is 32-bit RGB,
// ceil(width / factorX) x ceil(height / factorY).
//
// Used before a smooth scaling of large photos: it reads each input pixel once with integer
// sums, where a general smooth scaler spends far longer per input pixel on 24-bit rows.
QImage BoxReduceBgr(const QImage& bgr, int factorX, int factorY,
                    TBoxReducePath path = TBoxReducePath::Best);

// The same reduction fed with the picture's rows as they become ready, a block row at a
// time: a picture that is being rewritten can be reduced while its new rows are still in
// the caches. Several threads may feed disjoint block rows at once.
class TBoxReduction {
public:
    // The reduction of a width x height picture (factors below 1 count as 1).
    TBoxReduction(int width, int height, int factorX, int factorY,
                  TBoxReducePath path = TBoxReducePath::Best);

    int FactorY() const { return FFactorY; }
    // Reduces the blocks of input rows [first, end) of a picture of 24-bit rows whose row 0
    // is at bits and whose rows lie stride bytes apart. first is a multiple of FactorY,
    // end one too or the height.
    void Reduce(const std::uint8_t* bits, std::ptrdiff_t stride, int first, int end) const;
    // The result, once every row has been reduced; null when it could not be allocated.
    const QImage& Result() const { return FOut; }

private:
    int FWidth;
    int FHeight;
    int FFactorX;
    int FFactorY;
    bool FVector;
    QImage FOut;
    // The output's pixels, taken once: threads must not call the image's own row access,
    // which counts detaches.
    std::uint8_t* FBits = nullptr;
    qsizetype FStride = 0;
};
