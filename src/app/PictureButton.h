// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QWidget>

class QShortcut;

// A command of the windows: a 32 x 32 picture that reacts to a left click, with a hand
// cursor. Its hint is kept in every case and shown as a tooltip only when ShowHint is on.
// The hint's text is its accessible name; a command is reached with Tab and pressed with
// Space or Enter, and may have a keyboard shortcut, which the tooltip names.
class TPictureButton : public QWidget {
    Q_OBJECT
public:
    // iconPath: an SVG of the program's resources (":/icons/….svg"), drawn crisp at any
    // device pixel ratio.
    TPictureButton(QWidget* parent, const QString& name, int left, int top, const QString& iconPath,
                   const QString& hint, bool showHint);

    QString Hint() const { return FHint; }
    bool ShowHint() const { return FShowHint; }
    QString IconPath() const { return FIconPath; }

    // A key that presses the button anywhere in its window.
    void SetShortcut(const QKeySequence& keys);
    QKeySequence Shortcut() const;
    // A picture without a command: no keyboard focus.
    void SetDecorative();

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UpdateToolTip();

    QString FIconPath;
    QIcon FIcon;
    QString FHint;
    bool FShowHint;
    bool FPressed = false;
    // The focus came from the keyboard: the button shows where it is.
    bool FKeyboardFocus = false;
    QShortcut* FShortcut = nullptr;
};
