// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/HelpViewer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

namespace {
constexpr int kLocalRole = Qt::UserRole + 1;
const QString kScheme = QStringLiteral("chm");

QString PathOf(const QUrl& url) {
    QString path = url.path();
    while (path.startsWith('/')) path.remove(0, 1);
    return path;
}
} // namespace

// A browser whose documents, pictures and style sheets come from the help file.
class THelpViewer::TPageBrowser : public QTextBrowser {
public:
    TPageBrowser(const TChmFile& file, QWidget* parent) : QTextBrowser(parent), FFile(file) {
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == kScheme || name.scheme().isEmpty()) {
            if (auto bytes = FFile.Read(PathOf(name))) {
                if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
                    return QString::fromUtf8(*bytes);
                return *bytes;
            }
            return {};
        }
        return QTextBrowser::loadResource(type, name);
    }

private:
    const TChmFile& FFile;
};

THelpViewer::THelpViewer(const QString& fileName, QWidget* parent)
    : QWidget(parent, Qt::Window), FFileName(fileName) {
    setAttribute(Qt::WA_DeleteOnClose);
    FFile.Open(fileName);
    setWindowTitle(FFile.Title().isEmpty() ? QFileInfo(fileName).fileName() : FFile.Title());
    resize(860, 600);

    auto* split = new QSplitter(this);
    FTabs = new QTabWidget(split);
    FContents = new QTreeWidget(FTabs);
    FContents->setHeaderHidden(true);
    FIndex = new QListWidget(FTabs);
    FTabs->addTab(FContents, QStringLiteral("Sommaire"));
    FTabs->addTab(FIndex, QStringLiteral("Index"));
    FBrowser = new TPageBrowser(FFile, split);
    split->addWidget(FTabs);
    split->addWidget(FBrowser);
    split->setStretchFactor(1, 3);
    split->setSizes({240, 620});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    FillContents(nullptr, FFile.Contents());
    FContents->expandAll();
    for (const TChmTopic& t : FFile.Index()) {
        auto* item = new QListWidgetItem(t.Name, FIndex);
        item->setData(kLocalRole, t.Local);
    }

    connect(FContents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ShowTopic(item->data(0, kLocalRole).toString()); });
    connect(FContents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ShowTopic(item->data(0, kLocalRole).toString()); });
    connect(FIndex, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowTopic(item->data(kLocalRole).toString()); });
    connect(FIndex, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowTopic(item->data(kLocalRole).toString()); });

    ShowTopic(FFile.DefaultTopic());
}

THelpViewer::~THelpViewer() = default;

void THelpViewer::FillContents(QTreeWidgetItem* parent, const std::vector<TChmTopic>& topics) {
    for (const TChmTopic& t : topics) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FContents);
        item->setText(0, t.Name);
        item->setData(0, kLocalRole, t.Local);
        FillContents(item, t.Children);
    }
}

void THelpViewer::ShowIndex() { FTabs->setCurrentWidget(FIndex); }

void THelpViewer::ShowContents() { FTabs->setCurrentWidget(FContents); }

void THelpViewer::ShowTopic(const QString& path) {
    QString page = path;
    QString fragment;
    if (qsizetype hash = page.indexOf('#'); hash >= 0) {
        fragment = page.mid(hash + 1);
        page.truncate(hash);
    }
    while (page.startsWith('/')) page.remove(0, 1);
    if (page.isEmpty() || !FFile.Contains(page)) page = FFile.DefaultTopic();
    QUrl url;
    url.setScheme(kScheme);
    url.setPath(QLatin1Char('/') + page);
    if (!fragment.isEmpty()) url.setFragment(fragment);
    FBrowser->setSource(url);
}

QString THelpViewer::CurrentTopic() const { return PathOf(FBrowser->source()); }
