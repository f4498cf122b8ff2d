// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QUrl>

#include "app/Decorations.h"
#include "app/SecondaryForm.h"

class QLabel;
class TLabelBorder;
class TTextFader;

// A link in the about window: white text that is underlined in gold while the mouse is
// over it; a click opens its address through the desktop.
class TUrlLabel : public TLinkLabel {
    Q_OBJECT
public:
    TUrlLabel(QWidget* parent, const QString& name, const QString& text, const QUrl& url);
    const QUrl& Url() const { return FUrl; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QUrl FUrl;
};

// The about window: the program's picture, its credit, nine lines about what it does
// fading in turn, its name on a dark band, and two links (the licence text and the help).
class TProposForm : public TSecondaryForm {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 401;
    static constexpr int kClientHeight = 236;

    // The address of the help, which the program opens itself (the main window's help).
    static const QUrl kHelpUrl;
    // The licence's text as the system keeps it.
    static const QUrl kLicenceUrl;
    // The lines of the fader, in their order.
    static const QStringList kFaderLines;

    explicit TProposForm(QWidget* parent = nullptr);
    ~TProposForm() override;

    TArtwork* Image1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label2 = nullptr;
    TTextFader* TextFader1 = nullptr;
    TLabelBorder* LabelBorder1 = nullptr;
    TArtwork* Image3 = nullptr;
    QLabel* Label4 = nullptr;
    TUrlLabel* AsUrlLabel3 = nullptr;
    QLabel* Label1 = nullptr;
    TUrlLabel* AsUrlLabel2 = nullptr;
    TTitlebar* Titlebar2 = nullptr;

signals:
    // The help link was followed: whoever shows the help (the main window) opens it.
    void HelpRequested();

public slots:
    // Asks for the help (the address kHelpUrl); the address itself is not needed.
    void OpenHelp(const QUrl& url);
};
