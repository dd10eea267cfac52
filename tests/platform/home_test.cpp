/*
 * Checks how the home folder is chosen, how it is filled on first start, and which user texts may
 * become file names. The choice goes from the given path to GENTEST_HOME, then XDG_DATA_HOME, then
 * the user's own data folder. Filling happens in temporary folders, so no real home is touched.
 */
#include "platform/home.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Home, ResolveOrder)
{
    const QByteArray old_home = qgetenv("GENTEST_HOME"), old_data = qgetenv("XDG_DATA_HOME");
    qputenv("GENTEST_HOME", "/srv/a");
    qputenv("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(home::resolve("/srv/b"), "/srv/b");
    EXPECT_EQ(home::resolve(""), "/srv/a");
    qunsetenv("GENTEST_HOME");
    EXPECT_EQ(home::resolve(""), "/srv/data/gentest");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(home::resolve(""), QDir::home().filePath(".local/share/gentest"));
    qputenv("GENTEST_HOME", old_home);
    qputenv("XDG_DATA_HOME", old_data);
    // Putting back a null value leaves the variable set but empty, so one that was unset before
    // has to be removed again.
    if (old_home.isNull()) qunsetenv("GENTEST_HOME");
    if (old_data.isNull()) qunsetenv("XDG_DATA_HOME");
}

TEST(Home, FirstStartCopiesTheFactoryFilesOnlyIntoAnEmptyHome)
{
    QTemporaryDir tmp;
    const QString h = tmp.filePath("home");
    QString error;
    ASSERT_TRUE(home::prepare(h, testing_support::factory_dir(), &error)) << qPrintable(error);
    EXPECT_TRUE(QFile::exists(QDir(h).filePath("fdj97.mdb")));
    // Nothing of the staging is left behind.
    EXPECT_TRUE(QDir(h).entryList({".factory-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());

    // A home in use is left as it is.
    QFile mark(QDir(h).filePath("qx97.keep"));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    // The marker file keeps the home from being empty, so the second call must succeed without
    // bringing the removed database back.
    QFile::remove(QDir(h).filePath("fdj97.mdb"));
    ASSERT_TRUE(home::prepare(h, testing_support::factory_dir(), &error));
    EXPECT_FALSE(QFile::exists(QDir(h).filePath("fdj97.mdb")));
}

TEST(Home, AHomeThatCannotBeCreatedNamesTheFolder)
{
    QTemporaryDir tmp;
    QFile blocker(tmp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The parent is a regular file, so no folder can be made below it, whatever the user's
    // permissions.
    const QString h = tmp.filePath("file/home");
    QString error;
    EXPECT_FALSE(home::prepare(h, testing_support::factory_dir(), &error));
    EXPECT_TRUE(error.contains(h)) << qPrintable(error);
}

TEST(Home, UserTextInFileNames)
{
    for (const char* bad : {"", "a/b", "..", "a..b", "../x", "a\\b", "x\ny", "tab\tx"})
        EXPECT_FALSE(home::is_safe_name(QString::fromUtf8(bad))) << bad;
    // A zero character would end a C string, so this name is built apart from the list above.
    EXPECT_FALSE(home::is_safe_name(QString(QChar(0)) + "a"));
    for (const char* good : {"A12", "a'b", "编号-01", "x.y", "ab c"})
        EXPECT_TRUE(home::is_safe_name(QString::fromUtf8(good))) << good;
    // An unsafe name yields an empty path, which callers can test for.
    EXPECT_TRUE(home::file_in("/h", "a/b").isEmpty());
    EXPECT_EQ(home::file_in("/h", "ab"), "/h/ab");
}
