// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// A window's key-down handler: sender, key (set to 0 to consume it), modifiers.
using TKeyDownHandler = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;

// The help launcher of a window: opens the program's help file at its index on request,
// and the topic of the focused control's help context when F1 is pressed. The help file
// lies beside the executable, whatever the current folder is.
//
// Help contexts are the integer property "helpContext" of widgets (0 or absent: none).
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

    // Opens the help file at its index.
    void ShowHelp();
    // The key-down handler installed on the owner window.
    void HelpKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);

    // The help context that F1 uses now, by the focused control, its parent, the window.
    int ActiveHelpContext() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FOwner;
    QString FHelpFile;
    QString FHelpPath;
    TKeyDownHandler FSavedKeyDown;
    bool FHooked = false;
};

// The help context of a widget (its "helpContext" property), 0 when none.
int HelpContextOf(const QWidget* widget);
