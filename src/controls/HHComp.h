// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "controls/HelpContexts.h"

class QWidget;

// A window's key-down handler: sender, key (set to 0 to consume it), modifiers.
using TKeyDownHandler = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;

// The help launcher of a window: opens the program's help file at its index on request,
// and the topic of the focused control's help context when F1 is pressed. The help file
// lies beside the executable, whatever the current folder is.
//
// F1 works in every window of the program, not only in the owner: it opens the page of
// that window's active help context (HelpContexts.h), and the help window then belongs to
// that window. The owner's own key-down handler sees the owner's keys only.
class THHComp : public QObject {
    Q_OBJECT
public:
    explicit THHComp(QWidget* owner);
    ~THHComp() override;

    QString HelpFile() const { return FHelpFile; }
    void SetHelpFile(const QString& value) { FHelpFile = value; }
    // The executable's folder, a separator, then HelpFile; set by Loaded.
    QString HelpPath() const { return FHelpPath; }

    // Called once the owner window is built: keeps the owner's key-down handler, hooks
    // F1 before the window's controls see it, and resolves the help file's path.
    void Loaded(TKeyDownHandler ownerKeyDown = {});

    // Opens the help file at its index. The viewer belongs to the window shown modally
    // when there is one (so that it comes above it), else to the owner's window.
    void ShowHelp();
    // Shows a text under a title in the help viewer, which belongs to the same window.
    void ShowText(const QString& title, const QString& text);
    // The key-down handler installed on the owner window.
    void HelpKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);

    // The help context that F1 in the owner window uses now.
    int ActiveHelpContext() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* RequestOwner() const;

    QPointer<QWidget> FOwner;
    QString FHelpFile;
    QString FHelpPath;
    TKeyDownHandler FSavedKeyDown;
    bool FHooked = false;
};

// The help context that F1 uses in a window: the focused control's, else its parent's,
// else the window's own.
int HelpContextIn(const QWidget* window);
