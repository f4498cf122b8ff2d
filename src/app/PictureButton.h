// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QIcon>
#include <QWidget>

// A command of the windows: a 32 x 32 picture that reacts to a left click, with a hand
// cursor. Its hint is kept in every case and shown as a tooltip only when ShowHint is on.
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

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString FIconPath;
    QIcon FIcon;
    QString FHint;
    bool FShowHint;
    bool FPressed = false;
};
