// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>

#include <QTextBrowser>
#include <QWidget>

#include "help/ChmFile.h"

class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Shows the pages of a compiled help file: contents and index on the left, the page on
// the right. Links, pictures and style sheets are read from the file itself.
class THelpViewer : public QWidget {
    Q_OBJECT
public:
    // Opens the file; IsValid() tells whether it could be read.
    explicit THelpViewer(const QString& fileName, QWidget* parent = nullptr);
    ~THelpViewer() override;

    bool IsValid() const { return FFile.IsOpen(); }
    QString FileName() const { return FFileName; }

    void ShowIndex();
    void ShowContents();
    // Shows a page of the file; an unknown page shows the default topic.
    void ShowTopic(const QString& path);
    // Shows the page mapped to a context number; one without a page shows the default topic.
    void ShowContext(std::uint32_t context) { ShowTopic(FFile.TopicForContext(context)); }
    // The page shown now, as a path inside the file.
    QString CurrentTopic() const;
    QTabWidget* Tabs() const { return FTabs; }
    QTextBrowser* Browser() const { return FBrowser; }

private:
    class TPageBrowser;
    void FillContents(QTreeWidgetItem* parent, const std::vector<TChmTopic>& topics);

    QString FFileName;
    TChmFile FFile;
    QTabWidget* FTabs = nullptr;
    QTreeWidget* FContents = nullptr;
    QListWidget* FIndex = nullptr;
    QTextBrowser* FBrowser = nullptr;
};
