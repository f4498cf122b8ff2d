// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/HtmlHelp.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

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

THelpViewer* ViewerFor(QWidget* owner, const QString& fileName) {
    const QString key = Key(fileName);
    auto range = Viewers().equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second) return it->second;
    auto* viewer = new THelpViewer(fileName, owner);
    if (!viewer->IsValid()) {
        delete viewer;
        QMessageBox::warning(owner, QStringLiteral("Aide"),
                             QStringLiteral("Impossible d'ouvrir le fichier d'aide\n%1")
                                 .arg(QFileInfo(fileName).absoluteFilePath()));
        return nullptr;
    }
    Viewers().emplace(key, viewer);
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
    THelpViewer* viewer = ViewerFor(owner, fileName);
    if (!viewer) return nullptr;
    switch (command) {
    case THelpCommand::hhDisplayIndex:
        viewer->ShowIndex();
        break;
    case THelpCommand::hhHelpContext:
        viewer->ShowContext(static_cast<std::uint32_t>(data));
        break;
    default:
        viewer->ShowTopic(QString());
        break;
    }
    viewer->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        viewer->raise();
        viewer->activateWindow();
    }
    return viewer;
}

int OpenHelpViewerCount(const QString& fileName) {
    int count = 0;
    auto range = Viewers().equal_range(Key(fileName));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second) ++count;
    return count;
}
