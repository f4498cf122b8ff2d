// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/HtmlHelp.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <map>

#include "help/HelpViewer.h"

namespace {

QString Key(const QString& fileName) {
    QFileInfo info(fileName);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

std::multimap<QString, QPointer<THelpViewer>>& Viewers() {
    static std::multimap<QString, QPointer<THelpViewer>> viewers;
    return viewers;
}

// Places the viewer over the middle of its owner (or of the screen), inside the screen.
void CentreOver(THelpViewer* viewer, QWidget* owner) {
    QScreen* screen = owner ? owner->screen() : viewer->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect over = owner ? owner->frameGeometry() : area;
    if (area.isValid() && !viewer->isVisible()) {
        // Never larger than the screen.
        viewer->resize(std::min(viewer->width(), area.width() * 9 / 10),
                       std::min(viewer->height(), area.height() * 9 / 10));
    }
    if (viewer->layout()) viewer->layout()->activate(); // its size as it will be shown
    QRect frame(QPoint(0, 0), viewer->frameGeometry().size());
    frame.moveCenter(over.center());
    if (area.isValid()) {
        frame.moveLeft(
            std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
        frame.moveTop(
            std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    }
    viewer->move(frame.topLeft());
}

// The viewer of a file belongs to the window that asked for it last: it stays above that
// window (and is not blocked while that window is modal), and it is centred over the
// window the first time it is shown for it.
THelpViewer* ViewerFor(QWidget* owner, const QString& fileName, bool& place) {
    const QString key = Key(fileName);
    if (owner) owner = owner->window();
    auto range = Viewers().equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        THelpViewer* viewer = it->second;
        if (!viewer) continue;
        if (owner && viewer->parentWidget() != owner) {
            viewer->setParent(owner, viewer->windowFlags());
            place = true;
        }
        return viewer;
    }
    auto* viewer = new THelpViewer(fileName, owner);
    if (!viewer->IsValid()) {
        delete viewer;
        QMessageBox::warning(owner, QStringLiteral("Aide"),
                             QStringLiteral("Impossible d'ouvrir le fichier d'aide\n%1")
                                 .arg(QFileInfo(fileName).absoluteFilePath()));
        return nullptr;
    }
    place = true;
    Viewers().emplace(key, viewer);
    return viewer;
}

// The viewer of the file for owner, filled, shown, placed and raised.
THelpViewer* Present(QWidget* owner, const QString& fileName,
                     const std::function<void(THelpViewer&)>& fill) {
    bool place = false;
    THelpViewer* viewer = ViewerFor(owner, fileName, place);
    if (!viewer) return nullptr;
    QWidget* over = owner ? owner->window() : nullptr;
    if (place) CentreOver(viewer, over);
    fill(*viewer);
    viewer->show();
    if (place) CentreOver(viewer, over); // again, now that the frame's size is known
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        viewer->raise();
        viewer->activateWindow();
    }
    return viewer;
}

} // namespace

THelpViewer* HtmlHelp(QWidget* owner, const QString& fileName, THelpCommand command,
                      std::uintptr_t data) {
    if (command == THelpCommand::hhCloseAll) {
        auto range = Viewers().equal_range(Key(fileName));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second) delete it->second.data();
        Viewers().erase(range.first, range.second);
        return nullptr;
    }
    return Present(owner, fileName, [command, data](THelpViewer& viewer) {
        switch (command) {
        case THelpCommand::hhDisplayIndex:
            viewer.ShowIndex();
            break;
        case THelpCommand::hhHelpContext:
            viewer.ShowContext(static_cast<std::uint32_t>(data));
            break;
        default:
            viewer.ShowTopic(QString());
            break;
        }
    });
}

THelpViewer* ShowHelpText(QWidget* owner, const QString& fileName, const QString& title,
                          const QString& text) {
    return Present(owner, fileName,
                   [&title, &text](THelpViewer& viewer) { viewer.ShowText(title, text); });
}

int OpenHelpViewerCount(const QString& fileName) {
    int count = 0;
    auto range = Viewers().equal_range(Key(fileName));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second) ++count;
    return count;
}
