// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

#include <QUrl>

#include "app/Decorations.h"
#include "app/SecondaryForm.h"

class QLabel;
class TLabelBorder;
class TTextFader;

// A link in the about window: white text that is underlined in gold while the mouse is
// over it; a click opens its address through the desktop, and says so when nothing on the
// desktop could open it.
class TUrlLabel : public TLinkLabel {
    Q_OBJECT
public:
    TUrlLabel(QWidget* parent, const QString& name, const QString& text, const QUrl& url);
    const QUrl& Url() const { return FUrl; }

    // What opens the address: the desktop's launcher (true when it took the address).
    std::function<bool(const QUrl&)> Opener;

signals:
    void OnOpenFailed();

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
    // The program's name and version as the window shows them.
    static const QString kVersionText;

    // The licence's text, read from kLicenceUrl (a short notice when it cannot be read).
    static QString LicenceText();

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
    // The licence link found nothing on the desktop to open the licence: whoever shows the
    // help shows the licence's text instead.
    void LicenceRequested();

public slots:
    // Asks for the help (the address kHelpUrl); the address itself is not needed.
    void OpenHelp(const QUrl& url);
};
