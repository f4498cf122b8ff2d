// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QVariant>
#include <QWidget>

// The help contexts of the program's windows. Each number is mapped to the window's page
// in the help file (the [MAP] and [ALIAS] sections of resources/help/Lumivel.hhp, which
// must list the same numbers). F1 in a window opens the page of the focused control's
// context, else of its parent's, else of the window's own.
//
// A window sets its own context once, when it is built:
//     SetHelpContext(this, hcMultiplier);
enum THelpContext : int {
    hcNone = 0,         // no page of its own: the help opens at its home page
    hcPrincipal = 1,    // the main window (principal.html)
    hcMultiplier = 2,   // the batch window (multiplier.html)
    hcInformations = 3, // the picture information window (informations.html)
    hcAgrandir = 4,     // the zoom window (agrandir.html)
    hcApropos = 5,      // the about window (apropos.html)
    hcImpression = 6,   // printing either pane (impression.html)
};

// A widget's help context is its "helpContext" property (absent: hcNone).
inline void SetHelpContext(QWidget* widget, int context) {
    if (widget) widget->setProperty("helpContext", context);
}

inline int HelpContextOf(const QWidget* widget) {
    return widget ? widget->property("helpContext").toInt() : hcNone;
}
