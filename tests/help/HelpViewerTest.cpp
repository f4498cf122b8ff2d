// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include "TestApplication.h"

// Tests of THelpViewer on the help file that LUMIVEL_HELP_FILE names: index search, history
// buttons, contents tree, pictures and tabs. Each test that builds a viewer calls
// TestApplication() first, then sends keys and clicks through QTest or calls the viewer directly,
// and reads the outcome from its widgets and from CurrentTopic(). PrintTo stands at global scope
// beside QString so that GoogleTest finds it by argument lookup and prints readable text when a
// comparison fails.
void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
#include "help/HelpViewer.h"

namespace {

// QStringLiteral works at compile time, so the macro has to expand to a string literal, quotes
// included.
const QString kHelpFile = QStringLiteral(LUMIVEL_HELP_FILE);

// Goes by each row's hidden flag, because count() still includes the rows that a filter hides. The
// texts come back in list order.
std::vector<QString> ShownEntries(const QListWidget* list) {
    std::vector<QString> shown;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden()) shown.push_back(list->item(i)->text());
    return shown;
}

} // namespace

// Folding keeps spaces and drops both case and accents: "À PROPOS" gives "a propos".
TEST(HelpViewer, SearchKeyIgnoresCaseAndAccents) {
    EXPECT_EQ(SearchKey(QStringLiteral("Luminosité")), QStringLiteral("luminosite"));
    EXPECT_EQ(SearchKey(QStringLiteral("À PROPOS")), QStringLiteral("a propos"));
    EXPECT_EQ(SearchKey(QStringLiteral("Rafraîchir")), QStringLiteral("rafraichir"));
}

TEST(HelpViewer, IndexSearchFiltersAndJumpsAsOneTypes) {
    TestApplication();
    THelpViewer viewer(kHelpFile);
    ASSERT_TRUE(viewer.IsValid());
    viewer.ShowIndex();
    QListWidget* list = viewer.IndexList();
    const int all = list->count();
    // With more than ten entries, a search has something to leave out, which the count comparison
    // below relies on.
    ASSERT_GT(all, 10);

    // keyClicks sends one key at a time, so the list is filtered for "c" and then for "co", as it
    // is for a reader typing.
    QTest::keyClicks(viewer.IndexSearch(), QStringLiteral("co"));
    // Every entry holding "co", the first one beginning with it selected.
    for (const QString& name : ShownEntries(list))
        EXPECT_TRUE(SearchKey(name).contains(QStringLiteral("co"))) << name.toStdString();
    // Stops here on null, since the next line dereferences the item. It also rules out an empty
    // list, on which the loop above would pass without checking anything.
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_TRUE(SearchKey(list->currentItem()->text()).startsWith(QStringLiteral("co")));
    EXPECT_LT(int(ShownEntries(list).size()), all);

    // Typed without its accent, a word still finds its entry; Enter opens its page.
    viewer.IndexSearch()->clear();
    QTest::keyClicks(viewer.IndexSearch(), QStringLiteral("luminosite"));
    // Comparing the whole vector proves two things at once: the accented entry is found, and no
    // other entry is left showing.
    EXPECT_EQ(ShownEntries(list), std::vector<QString>{QStringLiteral("Luminosité")});
    ASSERT_NE(list->currentItem(), nullptr);
    QTest::keyClick(viewer.IndexSearch(), Qt::Key_Return);
    EXPECT_EQ(viewer.CurrentTopic(), QStringLiteral("principal.html"));

    // Nothing found: nothing selected, Enter stays on the page.
    viewer.IndexSearch()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(ShownEntries(list).empty());
    EXPECT_EQ(list->currentItem(), nullptr);
    QTest::keyClick(viewer.IndexSearch(), Qt::Key_Return);
    // principal.html is still the page opened by the earlier Enter, so this Enter went nowhere.
    EXPECT_EQ(viewer.CurrentTopic(), QStringLiteral("principal.html"));

    viewer.IndexSearch()->clear();
    EXPECT_EQ(int(ShownEntries(list).size()), all);
}

// The index tab is not opened first: keys sent straight to the field filter the list and move its
// selection all the same.
TEST(HelpViewer, DownAndUpInTheSearchFieldMoveThroughTheEntriesShown) {
    TestApplication();
    THelpViewer viewer(kHelpFile);
    QTest::keyClicks(viewer.IndexSearch(), QStringLiteral("co"));
    const std::vector<QString> shown = ShownEntries(viewer.IndexList());
    // Makes sure that Down has an entry to go to, and that the currentItem() calls below have a
    // list to select from.
    ASSERT_GE(shown.size(), 3u);
    const QString first = viewer.IndexList()->currentItem()->text();
    QTest::keyClick(viewer.IndexSearch(), Qt::Key_Down);
    const QString second = viewer.IndexList()->currentItem()->text();
    EXPECT_NE(second, first);
    // Down has to step over the rows hidden by the filter; landing on one would leave the reader
    // with no visible selection.
    EXPECT_FALSE(viewer.IndexList()->currentItem()->isHidden());
    QTest::keyClick(viewer.IndexSearch(), Qt::Key_Up);
    EXPECT_EQ(viewer.IndexList()->currentItem()->text(), first);
}

TEST(HelpViewer, BackForwardAndHomeButtons) {
    TestApplication();
    THelpViewer viewer(kHelpFile);
    EXPECT_EQ(viewer.CurrentTopic(), QStringLiteral("accueil.html"));
    EXPECT_FALSE(viewer.BackButton()->isEnabled());
    EXPECT_FALSE(viewer.ForwardButton()->isEnabled());
    viewer.ShowTopic(QStringLiteral("principal.html"));
    viewer.ShowTopic(QStringLiteral("pdf.html"));
    EXPECT_TRUE(viewer.BackButton()->isEnabled());

    QTest::mouseClick(viewer.BackButton(), Qt::LeftButton);
    EXPECT_EQ(viewer.CurrentTopic(), QStringLiteral("principal.html"));
    EXPECT_TRUE(viewer.ForwardButton()->isEnabled());
    QTest::mouseClick(viewer.ForwardButton(), Qt::LeftButton);
    EXPECT_EQ(viewer.CurrentTopic(), QStringLiteral("pdf.html"));
    EXPECT_FALSE(viewer.ForwardButton()->isEnabled());
    // Home counts as a visit like any other: it adds accueil.html after pdf.html, so the Back that
    // follows returns to pdf.html and not to principal.html.
    QTest::mouseClick(viewer.HomeButton(), Qt::LeftButton);
    EXPECT_EQ(viewer.CurrentTopic(), QStringLiteral("accueil.html"));
    QTest::mouseClick(viewer.BackButton(), Qt::LeftButton);
    EXPECT_EQ(viewer.CurrentTopic(), QStringLiteral("pdf.html"));
}

TEST(HelpViewer, TheContentsTreeShowsThePageBeingRead) {
    TestApplication();
    THelpViewer viewer(kHelpFile);
    // Everything starts closed, so a parent found expanded in the loop was opened by showing one
    // of its pages.
    viewer.ContentsTree()->collapseAll();
    struct {
        const char* page;
        const char* parentPage; // "" at the top level
    } cases[] = {{"pdf.html", "principal.html"},
                 {"multiplier.html", ""},
                 {"impression.html", "principal.html"},
                 {"accueil.html", ""}};
    for (const auto& c : cases) {
        viewer.ShowTopic(QString::fromUtf8(c.page));
        QTreeWidgetItem* item = viewer.ContentsTree()->currentItem();
        ASSERT_NE(item, nullptr) << c.page;
        EXPECT_EQ(item->data(0, Qt::UserRole + 1).toString(), QString::fromUtf8(c.page));
        // An empty string starts with its terminating zero, which makes this test false for
        // top-level pages.
        if (*c.parentPage) {
            ASSERT_NE(item->parent(), nullptr);
            EXPECT_TRUE(item->parent()->isExpanded()) << c.page;
        } else {
            EXPECT_EQ(item->parent(), nullptr);
        }
    }
    // A link followed inside the page moves the tree too.
    viewer.ShowTopic(QStringLiteral("accueil.html"));
    // Sets the source on the browser itself, bypassing ShowTopic, so the tree has to follow the
    // browser's own page changes.
    viewer.Browser()->setSource(QUrl(QStringLiteral("chm:/informations.html")));
    EXPECT_EQ(viewer.ContentsTree()->currentItem()->data(0, Qt::UserRole + 1).toString(),
              QStringLiteral("informations.html"));
}

TEST(HelpViewer, ShowsTheWindowsPictureFromTheFile) {
    TestApplication();
    THelpViewer viewer(kHelpFile);
    viewer.ShowTopic(QStringLiteral("principal.html"));
    const QVariant picture = viewer.Browser()->loadResource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("chm:/images/principal.png")));
    // fromData recognises the picture format from the bytes and gives a null image when they do
    // not decode.
    const QImage image = QImage::fromData(picture.toByteArray());
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 300);
    // The checks above show that the file holds the picture; this one shows that the page refers
    // to it.
    EXPECT_TRUE(viewer.Browser()->toHtml().contains(QStringLiteral("images/principal.png")));
}

TEST(HelpViewer, TheIndexTabTakesTheKeyboardToItsSearchFieldAndEscapeCloses) {
    TestApplication();
    auto* viewer = new THelpViewer(kHelpFile);
    // Becomes null by itself when the viewer is destroyed, so the end of the test can ask whether
    // it still exists without touching freed memory.
    QPointer<THelpViewer> alive(viewer);
    ASSERT_TRUE(viewer->IsValid());
    viewer->show();
    viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    // Focus starts on the tree, so finding it in the search field later proves that the tab click
    // moved it.
    viewer->ContentsTree()->setFocus();
    ASSERT_EQ(viewer->focusWidget(), viewer->ContentsTree());
    QTabBar* bar = viewer->Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(viewer->Tabs()->currentIndex(), 1);
    EXPECT_EQ(viewer->focusWidget(), viewer->IndexSearch());
    // The viewer closes itself on Escape (and is deleted on closing).
    QTest::keyClick(viewer->IndexSearch(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    // Deletes nothing if the viewer is already gone, because data() is then null; otherwise frees
    // one that was hidden but not yet deleted.
    delete alive.data();
}
