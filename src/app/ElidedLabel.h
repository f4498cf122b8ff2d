// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QLabel>

// A one-line label for texts that may be longer than it: a text that does not fit is shown
// cut in the middle, with "…" where the cut is, and the whole text becomes the label's hint.
// text() keeps the whole text.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // Sets the whole text, and the hint when it does not fit.
    void SetWholeText(const QString& text);
    // The text as the label shows it.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateHint();
};
