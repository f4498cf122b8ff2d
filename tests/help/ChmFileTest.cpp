// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include "RunProcess.h"
#include "WholeFile.h"
#include "controls/HelpContexts.h"
#include "help/ChmFile.h"

namespace {
// Checks TChmFile and ParseSitemap, mostly against the program's own compiled help file, whose
// path is built in through LUMIVEL_HELP_FILE. The tests that read that file open it afresh and
// stop at once if it does not open, since pages, context map, contents and index are all read
// through the opened object. Page names and counts are written out as literals, so adding or
// renaming a help page means changing them here. Other tests compile the sources a second time and
// compare bytes, offer files that must be refused, and parse a sitemap held in a string.
const QString kHelpFile = QStringLiteral(LUMIVEL_HELP_FILE);
}

TEST(ChmFile, ReadsTheProgramsHelpFile) {
    TChmFile f;
    ASSERT_TRUE(f.Open(kHelpFile));
    EXPECT_EQ(f.Title(), QStringLiteral("Aide de Lumivel"));
    EXPECT_EQ(f.DefaultTopic(), QStringLiteral("accueil.html"));
    auto page = f.Read(QStringLiteral("accueil.html"));
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(QString::fromUtf8(*page).contains(QStringLiteral("Bienvenue dans Lumivel")));
    // A page that is not there gives an empty optional, which a caller can tell from a page
    // without content.
    EXPECT_FALSE(f.Read(QStringLiteral("absent.html")).has_value());
}

TEST(ChmFile, EveryContextNumberNamesAPageOfTheFile) {
    TChmFile f;
    ASSERT_TRUE(f.Open(kHelpFile));
    const std::vector<TChmContext> map = f.ContextMap();
    // Stops here on a wrong size, because an empty map would let the loop below pass without
    // checking anything.
    ASSERT_EQ(map.size(), 6u);
    for (const TChmContext& entry : map) {
        // Stored as the page's own name, which any reader of the file can follow.
        EXPECT_FALSE(entry.Path.startsWith('/')) << entry.Path.toStdString();
        EXPECT_TRUE(entry.Path.endsWith(QStringLiteral(".html"))) << entry.Path.toStdString();
        EXPECT_TRUE(f.Contains(entry.Path)) << entry.Path.toStdString();
        // Looking the number up again must lead back to the same page, which fails if two entries
        // share a number but name different pages.
        EXPECT_EQ(f.TopicForContext(entry.Context), entry.Path);
    }
}

TEST(ChmFile, TheWindowsHelpContextsOpenTheirPages) {
    TChmFile f;
    ASSERT_TRUE(f.Open(kHelpFile));
    struct {
        THelpContext context;
        const char* page;
    } cases[] = {{hcPrincipal, "principal.html"},
                 {hcMultiplier, "multiplier.html"},
                 {hcInformations, "informations.html"},
                 {hcAgrandir, "agrandir.html"},
                 {hcApropos, "apropos.html"},
                 {hcImpression, "impression.html"},
                 {hcNone, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(f.TopicForContext(c.context), QString(c.page)) << c.page;
    // A number outside the map gets the same empty answer as hcNone, not an error.
    EXPECT_EQ(f.TopicForContext(999), QString());
}

// Every link, picture and style sheet of every page names a file of the help file.
TEST(ChmFile, EveryLinkPictureAndStyleSheetOfThePagesResolves) {
    TChmFile f;
    ASSERT_TRUE(f.Open(kHelpFile));
    // Group 2 is the address between double quotes; single-quoted or unquoted attributes are not
    // matched. The raw string needs its own delimiter because the pattern itself holds a
    // parenthesis followed by a quote, which would end a plain one.
    static const QRegularExpression reference(QStringLiteral(R"re(\b(href|src)\s*=\s*"([^"]*)")re"),
                                              QRegularExpression::CaseInsensitiveOption);
    int pages = 0, pictures = 0, sheets = 0;
    for (const QString& path : f.Objects()) {
        if (!path.endsWith(QStringLiteral(".html"))) continue;
        ++pages;
        // An unreadable page becomes empty text, so it adds no style sheet and the totals at the
        // end no longer agree.
        const QString html = QString::fromUtf8(f.Read(path).value_or(QByteArray()));
        // Relative links resolve against the page's own folder: images/a.png in accueil.html
        // becomes chm:/images/a.png.
        const QUrl base(QStringLiteral("chm:/") + path);
        for (auto it = reference.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(2);
            // A bare fragment points into the same page and names no file.
            if (target.startsWith('#')) continue;
            const QUrl url = base.resolved(QUrl(target));
            if (url.scheme() != QStringLiteral("chm")) continue; // the licence's address
            // Drops the leading slash, as the file's names have none: /images/a.png becomes
            // images/a.png. QUrl keeps a fragment apart from the path, so pdf.html#x is looked up
            // as pdf.html.
            const QString file = url.path().mid(1);
            EXPECT_TRUE(f.Contains(file)) << path.toStdString() << " -> " << target.toStdString();
            if (file.endsWith(QStringLiteral(".png"))) {
                ++pictures;
                // Bytes that Qt cannot decode give a null image, so this proves a usable picture
                // and not just a name that exists.
                EXPECT_FALSE(QImage::fromData(f.Read(file).value_or(QByteArray())).isNull())
                    << file.toStdString();
            }
            sheets += file.endsWith(QStringLiteral(".css"));
        }
    }
    // The counts keep the loops from passing because they found nothing to check.
    EXPECT_EQ(pages, 10);
    EXPECT_GE(pictures, 5);
    EXPECT_EQ(sheets, pages);
}

TEST(ChmFile, EachWindowsPageShowsAPictureOfTheWindow) {
    TChmFile f;
    ASSERT_TRUE(f.Open(kHelpFile));
    struct {
        const char* page;
        const char* picture;
    } cases[] = {{"principal.html", "images/principal.png"},
                 {"multiplier.html", "images/multiplier.png"},
                 {"informations.html", "images/informations.png"},
                 {"agrandir.html", "images/agrandir.png"},
                 {"apropos.html", "images/apropos.png"}};
    for (const auto& c : cases) {
        const QString html =
            QString::fromUtf8(f.Read(QString::fromUtf8(c.page)).value_or(QByteArray()));
        // The match is on exact text: src has to be the first attribute, with the path written
        // relative to the page.
        EXPECT_TRUE(
            html.contains(QStringLiteral("<img src=\"%1\"").arg(QString::fromUtf8(c.picture))))
            << c.page;
        // A missing or undecodable picture gives a null image of width 0, which the width check
        // then reports.
        const QImage picture =
            QImage::fromData(f.Read(QString::fromUtf8(c.picture)).value_or(QByteArray()));
        EXPECT_GE(picture.width(), 300) << c.picture; // the whole window, not an icon
    }
}

// The same sources compiled in another folder give the same bytes.
TEST(ChmFile, CompilingInAnotherFolderGivesTheSameBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stage = dir.filePath(QStringLiteral("another/folder"));
    ASSERT_TRUE(QDir().mkpath(stage));
    QDirIterator it(QStringLiteral(LUMIVEL_HELP_SOURCES), QDir::Files,
                    QDirIterator::Subdirectories);
    const QDir sources(QStringLiteral(LUMIVEL_HELP_SOURCES));
    while (it.hasNext()) {
        const QString from = it.next();
        // Keeps the subfolders, so that relative references in the project still hold:
        // images/a.png is copied to another/folder/images/a.png.
        const QString to = QDir(stage).filePath(sources.relativeFilePath(from));
        // QFile::copy does not create folders, so the target's folder must exist first; mkpath
        // also succeeds when it is already there.
        QDir().mkpath(QFileInfo(to).path());
        ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    }
    // The project is given by its bare name and found through the working folder, which is also
    // where the result is read from below.
    const TProcessResult compiler =
        RunProcess({LUMIVEL_HELP_COMPILER, "Lumivel.hhp"},
                   {.WorkingFolder = stage.toStdString(), .TimeoutSeconds = 60});
    ASSERT_FALSE(compiler.TimedOut);
    ASSERT_EQ(compiler.ExitCode, 0) << compiler.Err;
    const std::string a = ReadWholeFile(kHelpFile.toStdString()),
                      b = ReadWholeFile(
                          QDir(stage).filePath(QStringLiteral("Lumivel.chm")).toStdString());
    // Two empty results would compare equal, so a minimum size is asked for first.
    EXPECT_GT(a.size(), 1000u);
    // Compared as a bool so that a failure prints the two sizes instead of the binary contents.
    EXPECT_TRUE(a == b) << a.size() << " and " << b.size() << " bytes";
}

TEST(ChmFile, ContentsAndIndexKeepTheirOrderAndNesting) {
    TChmFile f;
    ASSERT_TRUE(f.Open(kHelpFile));
    auto contents = f.Contents();
    ASSERT_EQ(contents.size(), 7u);
    EXPECT_EQ(contents[0].Local, QStringLiteral("accueil.html"));
    EXPECT_EQ(contents[1].Name, QStringLiteral("La fenêtre principale"));
    ASSERT_EQ(contents[1].Children.size(), 3u);
    EXPECT_EQ(contents[1].Children[0].Local, QStringLiteral("pdf.html"));
    auto index = f.Index();
    // Calling front() on an empty index would be undefined, hence the assertion that ends the
    // test.
    ASSERT_FALSE(index.empty());
    EXPECT_EQ(index.front().Name, QStringLiteral("Accueil"));
    for (const auto& entry : index)
        EXPECT_TRUE(f.Contains(entry.Local)) << entry.Local.toStdString();
}

TEST(ChmFile, RefusesWhatIsNotAHelpFile) {
    QTemporaryFile junk;
    ASSERT_TRUE(junk.open());
    // The text begins with ITSF, the signature of a real CHM file, so those four letters alone
    // must not be enough to be accepted.
    junk.write("ITSF but not really a compiled help file");
    // Closing flushes the text to disk before Open reads it by name; the file itself lasts as long
    // as junk does.
    junk.close();
    TChmFile f;
    EXPECT_FALSE(f.Open(junk.fileName()));
    EXPECT_FALSE(f.Open(QStringLiteral("/nonexistent/Lumivel.chm")));
    EXPECT_TRUE(f.Contents().empty());
}

TEST(ChmFile, SitemapNestsSubListsUnderTheirEntry) {
    // The LI elements are never closed, as is usual in sitemaps. The inner UL comes after A's
    // OBJECT and before the next LI, and that position alone makes A1 a child of A.
    const char* html = R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="A">
        <param name="Local" value="a.html"></OBJECT>
        <UL><LI><OBJECT type="text/sitemap"><param name="Name" value="A1"><param name="Local" value="a1.html"></OBJECT></UL>
        <LI><OBJECT type="text/sitemap"><param name="Name" value="B"><param name="Local" value="b.html"></OBJECT></UL>)";
    auto topics = ParseSitemap(QByteArray(html));
    // Two entries at the top, A and B; a parser that ignored the nesting would give three.
    ASSERT_EQ(topics.size(), 2u);
    ASSERT_EQ(topics[0].Children.size(), 1u);
    EXPECT_EQ(topics[0].Children[0].Local, QStringLiteral("a1.html"));
    EXPECT_EQ(topics[1].Name, QStringLiteral("B"));
}
