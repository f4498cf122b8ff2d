// SPDX-License-Identifier: GPL-2.0-or-later
// The program's locale, in a process started with LANG=C: the program sets it up before its
// application object, as it does at start, and Qt's file dialog shows sizes and dates the
// French way.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/ProgramStart.h"

namespace {

int argc = 1;
char name[] = "lumivel_locale_tests";
char* argv[] = {name, nullptr};

} // namespace

TEST(ProgramLocale, FrenchUnitsAndDatesWhateverTheSessionSays) {
    ASSERT_EQ(qgetenv("LANG"), QByteArray("C")); // as the test is started
    EXPECT_EQ(QLocale().language(), QLocale::French);
    EXPECT_EQ(QLocale::system().language(), QLocale::French);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(2915000));
    file.close();

    // The model behind the file dialog's list and its size and date columns.
    QFileSystemModel model;
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = model.setRootPath(folder.path());
    ASSERT_TRUE(loaded.wait(5000));
    ASSERT_EQ(model.rowCount(root), 1);
    const QString size = model.index(0, 1, root).data().toString();
    const QLocale french(QLocale::French, QLocale::France);
    EXPECT_EQ(size, french.formattedDataSize(2915000));
    EXPECT_NE(size, QLocale::c().formattedDataSize(2915000));
    const QString date = model.index(0, 3, root).data().toString();
    EXPECT_EQ(date, french.toString(QFileInfo(path).lastModified(), QLocale::ShortFormat));
}

int main(int count, char** arguments) {
    ::testing::InitGoogleTest(&count, arguments);
    // As the program starts: the locale first, then the application object.
    UseFrenchLocale();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
