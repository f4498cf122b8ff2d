// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>

#include <QTextBrowser>
#include <QWidget>

#include "help/ChmFile.h"

class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// Shows the pages of a compiled help file: back, forward and home buttons above; contents
// and index on the left, the page on the right. Links, pictures and style sheets are read
// from the file itself. The contents tree follows the page being read; the index has a
// search field that narrows the list to the entries holding what is typed (without regard
// to case or accents) and selects the first entry that begins with it; Enter opens it.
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
    // Shows a plain text in place of a page, with title as its heading.
    void ShowText(const QString& title, const QString& text);
    // The page shown now, as a path inside the file.
    QString CurrentTopic() const;

    QTabWidget* Tabs() const { return FTabs; }
    QTextBrowser* Browser() const { return FBrowser; }
    QTreeWidget* ContentsTree() const { return FContents; }
    QListWidget* IndexList() const { return FIndex; }
    QLineEdit* IndexSearch() const { return FSearch; }
    QToolButton* BackButton() const { return FBack; }
    QToolButton* ForwardButton() const { return FForward; }
    QToolButton* HomeButton() const { return FHome; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TPageBrowser;
    void BuildToolBar(QHBoxLayout* bar);
    QWidget* BuildIndexTab();
    void FillContents(QTreeWidgetItem* parent, const std::vector<TChmTopic>& topics);
    void FilterIndex(const QString& text);
    void OpenSelectedIndexEntry();
    void FollowInContents(const QUrl& url);

    QString FFileName;
    TChmFile FFile;
    QTabWidget* FTabs = nullptr;
    QTreeWidget* FContents = nullptr;
    QListWidget* FIndex = nullptr;
    QLineEdit* FSearch = nullptr;
    QTextBrowser* FBrowser = nullptr;
    QToolButton* FBack = nullptr;
    QToolButton* FForward = nullptr;
    QToolButton* FHome = nullptr;
};

// A text as the index search compares it: lower case, without accents.
QString SearchKey(const QString& text);
