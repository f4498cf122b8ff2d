// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <QTemporaryFile>

#include "help/ChmFile.h"

namespace {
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
    EXPECT_FALSE(f.Read(QStringLiteral("absent.html")).has_value());
}

TEST(ChmFile, MapsContextNumbersToPages) {
    TChmFile f;
    ASSERT_TRUE(f.Open(kHelpFile));
    struct {
        std::uint32_t context;
        const char* page;
    } cases[] = {{1, "principal.html"}, {2, "multiplier.html"}, {3, "informations.html"},
                 {4, "agrandir.html"},  {5, "apropos.html"},    {6, "impression.html"},
                 {0, ""},               {999, ""}};
    for (const auto& c : cases) EXPECT_EQ(f.TopicForContext(c.context), QString(c.page)) << c.context;
}

TEST(ChmFile, ContentsAndIndexKeepTheirOrderAndNesting) {
    TChmFile f;
    ASSERT_TRUE(f.Open(kHelpFile));
    auto contents = f.Contents();
    ASSERT_EQ(contents.size(), 6u);
    EXPECT_EQ(contents[0].Local, QStringLiteral("accueil.html"));
    EXPECT_EQ(contents[1].Name, QStringLiteral("La fenêtre principale"));
    ASSERT_EQ(contents[1].Children.size(), 3u);
    EXPECT_EQ(contents[1].Children[0].Local, QStringLiteral("pdf.html"));
    auto index = f.Index();
    ASSERT_FALSE(index.empty());
    EXPECT_EQ(index.front().Name, QStringLiteral("Accueil"));
    for (const auto& entry : index) EXPECT_TRUE(f.Contains(entry.Local)) << entry.Local.toStdString();
}

TEST(ChmFile, RefusesWhatIsNotAHelpFile) {
    QTemporaryFile junk;
    ASSERT_TRUE(junk.open());
    junk.write("ITSF but not really a compiled help file");
    junk.close();
    TChmFile f;
    EXPECT_FALSE(f.Open(junk.fileName()));
    EXPECT_FALSE(f.Open(QStringLiteral("/nonexistent/Lumivel.chm")));
    EXPECT_TRUE(f.Contents().empty());
}

TEST(ChmFile, SitemapNestsSubListsUnderTheirEntry) {
    const char* html = R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="A">
        <param name="Local" value="a.html"></OBJECT>
        <UL><LI><OBJECT type="text/sitemap"><param name="Name" value="A1"><param name="Local" value="a1.html"></OBJECT></UL>
        <LI><OBJECT type="text/sitemap"><param name="Name" value="B"><param name="Local" value="b.html"></OBJECT></UL>)";
    auto topics = ParseSitemap(QByteArray(html));
    ASSERT_EQ(topics.size(), 2u);
    ASSERT_EQ(topics[0].Children.size(), 1u);
    EXPECT_EQ(topics[0].Children[0].Local, QStringLiteral("a1.html"));
    EXPECT_EQ(topics[1].Name, QStringLiteral("B"));
}
