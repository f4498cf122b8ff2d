// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/HelpViewer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
// Shows a compiled help file in a window, with contents and index tabs beside a text browser. List
// and tree entries carry their page path in kLocalRole; choosing one goes through ShowTopic, which
// builds a chm: URL for the browser, and the browser fetches the bytes from the open file in
// loadResource. The browser's sourceChanged signal comes back to FollowInContents, which keeps the
// contents tree in step with links and history too. The constructor's order matters: the file is
// opened first, the browser exists before the toolbar connects to it, and the first page is shown
// last.
constexpr int kLocalRole = Qt::UserRole + 1;
// The scheme of the help file's own pages: "guide.html" is shown as chm:/guide.html, and
// loadResource looks such names up in the file.
const QString kScheme = QStringLiteral("chm");

// Gives a path without leading slashes, the form the topics use. QUrl::path() leaves the fragment
// out, so chm:/guide.html#print gives "guide.html".
QString PathOf(const QUrl& url) {
    QString path = url.path();
    while (path.startsWith('/'))
        path.remove(0, 1);
    return path;
}

// The same form for a topic's stored path, which may carry a fragment: "/guide.html#print" gives
// "guide.html", so it can be compared with PathOf.
QString PageOf(const QString& local) {
    QString page = local.section('#', 0, 0);
    while (page.startsWith('/'))
        page.remove(0, 1);
    return page;
}
} // namespace

// A house: the style's own home icon is a folder on some desktops.
static QIcon HomeIcon(const QColor& ink) {
    QPixmap picture(32, 32);
    // A new pixmap has undefined contents, so it is cleared before painting.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0x4a, 0x7f, 0xc1));
    painter.drawPolygon(QPolygonF({QPointF(4, 16), QPointF(16, 4), QPointF(28, 16)}));
    painter.setBrush(QColor(0xf4, 0xe6, 0xe7));
    painter.drawRect(QRectF(8, 16, 16, 12));
    // The door comes last because it lies over the walls; both end at y = 28 (16 + 12 and 21 + 7).
    painter.setBrush(ink);
    painter.drawRect(QRectF(14, 21, 4, 7));
    return QIcon(picture);
}

QString SearchKey(const QString& text) {
    // Decomposition splits an accented letter into its base and a combining mark, and the loop
    // drops the mark and folds the case: "Été" becomes "ete". FilterIndex passes both the typed
    // text and the entry names through here, so accents and capitals make no difference.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) key.append(c.toCaseFolded());
    return key;
}

// A browser whose documents, pictures and style sheets come from the help file.
class THelpViewer::TPageBrowser : public QTextBrowser {
public:
    TPageBrowser(const TChmFile& file, QWidget* parent) : QTextBrowser(parent), FFile(file) {
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int type, const QUrl& name) override {
        // Names without a scheme are looked up in the help file as well. An object the file lacks
        // gives an empty result and is not searched for on disk.
        if (name.scheme() == kScheme || name.scheme().isEmpty()) {
            if (auto bytes = FFile.Read(PathOf(name))) {
                // Pages and style sheets go back as text decoded from UTF-8; everything else goes
                // back as raw bytes.
                if (type == QTextDocument::HtmlResource ||
                    type == QTextDocument::StyleSheetResource)
                    return QString::fromUtf8(*bytes);
                return *bytes; // pictures, decoded by the document
            }
            return {};
        }
        return QTextBrowser::loadResource(type, name);
    }

private:
    // A reference, as TChmFile cannot be copied: the viewer's open file serves the browser, so it
    // has to outlive any page loading.
    const TChmFile& FFile;
};

// A window of the dialog kind, so that the window system keeps it above the window it
// belongs to (plain windows get no such hint), with the buttons of a main window.
THelpViewer::THelpViewer(const QString& fileName, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      FFileName(fileName) {
    // Closing the window deletes the viewer, so it must be created with new, and a pointer to it
    // is no longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    FFile.Open(fileName);
    setWindowTitle(FFile.Title().isEmpty() ? QFileInfo(fileName).fileName() : FFile.Title());
    resize(900, 640);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);

    auto* split = new QSplitter(this);
    layout->addWidget(split, 1);
    FTabs = new QTabWidget(split);
    FContents = new QTreeWidget(FTabs);
    FContents->setHeaderHidden(true);
    FTabs->addTab(FContents, QStringLiteral("Sommaire"));
    // The index has to be the second tab, because ShowIndex selects it by position. Building it
    // also creates FSearch and FIndex, which the connections below use.
    FTabs->addTab(BuildIndexTab(), QStringLiteral("Index"));
    FBrowser = new TPageBrowser(FFile, split);
    split->addWidget(FTabs);
    split->addWidget(FBrowser);
    // Extra width goes to the browser, as the tabs keep a stretch factor of 0. The starting sizes,
    // 240 + 660, fill the 900 pixels set above.
    split->setStretchFactor(1, 3);
    split->setSizes({240, 660});
    BuildToolBar(bar);

    FillContents(nullptr, FFile.Contents());
    FContents->expandAll();

    auto showItem = [this](QTreeWidgetItem* item) {
        ShowTopic(item->data(0, kLocalRole).toString());
    };
    connect(FContents, &QTreeWidget::itemActivated, this, showItem);
    connect(FContents, &QTreeWidget::itemClicked, this, showItem);
    // Connected before the first ShowTopic, so that the opening page is selected in the contents
    // too.
    connect(FBrowser, &QTextBrowser::sourceChanged, this, &THelpViewer::FollowInContents);

    // Choosing the index puts the cursor in its search field; Escape closes the viewer.
    connect(FTabs, &QTabWidget::currentChanged, this, [this](int) {
        // The search field's parent is the index tab itself, which is how that tab is recognised
        // here.
        if (FTabs->currentWidget() == FSearch->parentWidget()) FSearch->setFocus();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    ShowTopic(FFile.DefaultTopic());
}

THelpViewer::~THelpViewer() = default;

void THelpViewer::BuildToolBar(QHBoxLayout* bar) {
    auto button = [this, bar](const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    FBack = button(QStringLiteral("Précédente"), QStyle::SP_ArrowBack);
    FForward = button(QStringLiteral("Suivante"), QStyle::SP_ArrowForward);
    FHome = button(QStringLiteral("Accueil"), QStyle::SP_ArrowUp);
    // Replaces the stand-by arrow set by the lambda; the outline takes the button text colour so
    // that it suits the palette.
    FHome->setIcon(HomeIcon(palette().color(QPalette::ButtonText)));
    FBack->setToolTip(QStringLiteral("Revenir à la page précédente"));
    FForward->setToolTip(QStringLiteral("Aller à la page suivante"));
    FHome->setToolTip(QStringLiteral("Revenir à la page d’accueil de l’aide"));
    bar->addStretch(1);
    // There is no history yet. The browser's two availability signals switch these buttons from
    // here on.
    FBack->setEnabled(false);
    FForward->setEnabled(false);
    connect(FBack, &QToolButton::clicked, FBrowser, &QTextBrowser::backward);
    connect(FForward, &QToolButton::clicked, FBrowser, &QTextBrowser::forward);
    connect(FHome, &QToolButton::clicked, this, [this] { ShowTopic(FFile.DefaultTopic()); });
    connect(FBrowser, &QTextBrowser::backwardAvailable, FBack, &QToolButton::setEnabled);
    connect(FBrowser, &QTextBrowser::forwardAvailable, FForward, &QToolButton::setEnabled);
}

QWidget* THelpViewer::BuildIndexTab() {
    auto* tab = new QWidget(FTabs);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 4, 4, 4);
    FSearch = new QLineEdit(tab);
    FSearch->setPlaceholderText(QStringLiteral("Mot à rechercher"));
    FSearch->setClearButtonEnabled(true);
    FIndex = new QListWidget(tab);
    column->addWidget(FSearch);
    column->addWidget(FIndex, 1);
    for (const TChmTopic& t : FFile.Index()) {
        // Giving the list as parent appends the item, so the entries keep the order of the file's
        // index.
        auto* item = new QListWidgetItem(t.Name, FIndex);
        item->setData(kLocalRole, t.Local);
    }
    // Lets the viewer see the search field's keys before the field does; eventFilter uses this for
    // the arrows.
    FSearch->installEventFilter(this);
    connect(FSearch, &QLineEdit::textChanged, this, &THelpViewer::FilterIndex);
    connect(FSearch, &QLineEdit::returnPressed, this, &THelpViewer::OpenSelectedIndexEntry);
    auto showItem = [this](QListWidgetItem* item) { ShowTopic(item->data(kLocalRole).toString()); };
    connect(FIndex, &QListWidget::itemActivated, this, showItem);
    connect(FIndex, &QListWidget::itemClicked, this, showItem);
    return tab;
}

// Adds the topics under parent, or at the top level when it is null, and calls itself for each
// one's children. The item constructors append, so the order is kept and the tree owns the items.
void THelpViewer::FillContents(QTreeWidgetItem* parent, const std::vector<TChmTopic>& topics) {
    for (const TChmTopic& t : topics) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FContents);
        item->setText(0, t.Name);
        item->setData(0, kLocalRole, t.Local);
        FillContents(item, t.Children);
    }
}

// Hides the entries that do not contain the text and selects the best of the rest: the first that
// begins with it, else the first that contains it. With "imp", both "Format d'impression" and
// "Imprimer" stay visible, but "Imprimer" is selected.
void THelpViewer::FilterIndex(const QString& text) {
    const QString wanted = SearchKey(text.trimmed());
    QListWidgetItem* first = nullptr;
    QListWidgetItem* beginning = nullptr;
    for (int i = 0; i < FIndex->count(); ++i) {
        QListWidgetItem* item = FIndex->item(i);
        const QString name = SearchKey(item->text());
        const bool shown = wanted.isEmpty() || name.contains(wanted);
        item->setHidden(!shown);
        if (!shown) continue;
        if (!first) first = item;
        if (!beginning && !wanted.isEmpty() && name.startsWith(wanted)) beginning = item;
    }
    QListWidgetItem* best = beginning ? beginning : first;
    // An empty field selects nothing, yet the list still scrolls back to its first entry. Without
    // a match the selection is cleared, so Return opens nothing.
    FIndex->setCurrentItem(wanted.isEmpty() ? nullptr : best);
    if (best) FIndex->scrollToItem(best, QAbstractItemView::PositionAtTop);
}

void THelpViewer::OpenSelectedIndexEntry() {
    QListWidgetItem* item = FIndex->currentItem();
    if (item && !item->isHidden()) ShowTopic(item->data(kLocalRole).toString());
}

// Up and down in the search field move through the entries shown.
bool THelpViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            // The row is -1 when nothing is selected: Down then starts at row 0, while Up starts
            // at -2 and finds nothing.
            int row = FIndex->currentRow();
            // Hidden rows are stepped over: from row 0 with row 1 hidden, Down selects row 2. With
            // no visible row left in that direction the selection stays.
            for (int r = row + step; r >= 0 && r < FIndex->count(); r += step) {
                if (!FIndex->item(r)->isHidden()) {
                    FIndex->setCurrentRow(r);
                    break;
                }
            }
            // The key is consumed even when the selection did not move, so the search field never
            // acts on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Selects the contents entry of the page about to be shown (the browser tells before its
// source changes), opening the branches above it.
void THelpViewer::FollowInContents(const QUrl& url) {
    const QString page = PathOf(url);
    QTreeWidgetItemIterator it(FContents);
    for (; *it; ++it) {
        // Fragments are ignored on both sides, so when several entries point into one page, the
        // first in tree order is selected.
        if (PageOf((*it)->data(0, kLocalRole).toString()) != page) continue;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            p->setExpanded(true);
        // This does not load the page again: ShowTopic is connected to clicks and activation, not
        // to changes of the current item.
        FContents->setCurrentItem(*it);
        FContents->scrollToItem(*it);
        return;
    }
    // A page the contents do not list leaves no entry selected, rather than the previous page's.
    FContents->setCurrentItem(nullptr);
}

void THelpViewer::ShowIndex() {
    FTabs->setCurrentIndex(1);
    // Needed even with the currentChanged handler, which is not called when the index is already
    // the current tab.
    FSearch->setFocus(); // ready for the word to look up
}

void THelpViewer::ShowContents() {
    FTabs->setCurrentWidget(FContents);
}

// Takes a path with or without leading slashes and fragment: "/guide.html#print" opens
// chm:/guide.html#print. An empty path, or a page the file does not hold, leads to the default
// page.
void THelpViewer::ShowTopic(const QString& path) {
    QString page = path;
    QString fragment;
    // The fragment is split off first, because the file is asked for the page alone.
    if (qsizetype hash = page.indexOf('#'); hash >= 0) {
        fragment = page.mid(hash + 1);
        page.truncate(hash);
    }
    while (page.startsWith('/'))
        page.remove(0, 1);
    if (page.isEmpty() || !FFile.Contains(page)) page = FFile.DefaultTopic();
    QUrl url;
    url.setScheme(kScheme);
    url.setPath(QLatin1Char('/') + page);
    if (!fragment.isEmpty()) url.setFragment(fragment);
    // Setting the source makes the browser load the page through loadResource and signal
    // FollowInContents.
    FBrowser->setSource(url);
}

void THelpViewer::ShowText(const QString& title, const QString& text) {
    // Both strings are escaped so that markup in them shows as plain text, and the two-argument
    // arg() fills both places in one pass, so a "%2" inside the title is not replaced.
    FBrowser->setHtml(QStringLiteral("<h1>%1</h1><pre>%2</pre>")
                          .arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
    // setHtml does not change the browser's source, so FollowInContents is not called and the
    // selection is cleared here.
    FContents->setCurrentItem(nullptr);
}

// The page's path without leading slash or fragment. After ShowText it is still the page shown
// before, as the source has not changed.
QString THelpViewer::CurrentTopic() const {
    return PathOf(FBrowser->source());
}
