// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QWidget>

#include "controls/PaintRect.h"
#include "controls/ScaledPicture.h"
#include "graphics/Picture.h"

// A control that shows one picture fitted into its bounds: at natural size, centred,
// stretched, shrunk to fit with its proportions kept, or zoomed. It holds the picture it
// paints and reacts to every change of it or of a painting property.
//
// The viewer (TImageAdapter) and the adjustable picture control share all of this; each
// decides how its displayed picture is filled and which painting properties it starts
// with (here all off, zoom 100 % on both axes, 105 x 105 pixels).
class TFittedPictureView : public QWidget {
    Q_OBJECT
public:
    explicit TFittedPictureView(QWidget* parent = nullptr);
    ~TFittedPictureView() override;

    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // Read by the progress relay only: repaint while the picture is still arriving.
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool value) { FIncrementalDisplay = value; }
    // While on, the control takes the size of its picture.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    // Percentages; with ZoomEven set, writing either one writes both.
    int ZoomX() const { return FZoomX; }
    void SetZoomX(int value);
    int ZoomY() const { return FZoomY; }
    void SetZoomY(int value);
    bool ZoomEven() const { return FZoomEven; }
    void SetZoomEven(bool value);

    // Where the picture is drawn, in client coordinates (may reach outside the client area).
    TRect PaintRect() const;
    // The reaction to any change of the picture or of a painting property.
    void PictureChanged();
    // Hands a changed picture palette to the window. Palettes matter only on displays of
    // 256 colours or fewer; on the true-colour displays Qt draws on there is nothing to
    // hand over, so this always answers false.
    bool RealizePaletteChange();
    // Whether the control covers its whole area itself, so nothing is painted below it.
    bool Opaque() const { return testAttribute(Qt::WA_OpaquePaintEvent); }
    // True only while the control paints.
    bool Drawing() const { return FDrawing; }
    // Whether the copy that paints draw is ready for the control as it stands, so that the
    // next paint only draws it.
    bool CopyReady() const { return FScaled.Valid(); }

    QSize sizeHint() const override;

signals:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseExit();
    // The displayed picture's progress, relayed with the picture as sender.
    void OnProgress(TPicture* sender, TProgressStage stage, int percentDone, bool redrawNow,
                    const QRect& rect, const QString& message);

protected:
    // The picture this control paints.
    TPicture& DisplayedPicture() { return FPicture; }
    const TPicture& DisplayedPicture() const { return FPicture; }

    // Relays the displayed picture's progress, repainting at once when asked to.
    virtual void ReportProgress(TProgressStage stage, int percentDone, bool redrawNow,
                                const QRect& rect, const QString& message);
    // The size the control wants while AutoSize is on; false refuses a resize.
    virtual bool CanAutoSize(int& newWidth, int& newHeight) const;

    // For a rewrite of every pixel of the displayed bitmap about to start: the reduction the
    // next paint would make of it, to be fed the new rows as they are written (null when
    // that paint would not reduce). After the rewrite, once the change is reported
    // (PictureChanged), AdoptFedCopy makes the fed result the copy that paints draw.
    TBoxReduction* PrepareFedCopy();
    void AdoptFedCopy() { FScaled.AdoptFed(); }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetOpaque(bool value) { setAttribute(Qt::WA_OpaquePaintEvent, value); }
    void AdjustSize();

    TPicture FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FIncrementalDisplay = false;
    bool FTransparent = false;
    bool FDrawing = false;
    bool FProportional = false;
    bool FZoomEven = true;
    int FZoomY = 100;
    int FZoomX = 100;
    bool FAutoSize = false;
    // Set by a left press inside the control; a release then makes a click.
    bool FClicked = false;
    TScaledPicture FScaled;
};
