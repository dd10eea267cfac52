#include "platform/home.h"
#include "records/database.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Program {
    QProcess p;
    explicit Program(const QString& home, const QString& config)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config);
        p.setProcessEnvironment(env);
        p.start(testing_support::bin_dir() + "/gentest", {"--home", home});
    }
    ~Program()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

bool wait_for_file(const QString& f, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (QFile::exists(f))
            return true;
        testing_support::pump(50);
    }
    return false;
}

}  // namespace

TEST(Entry, OneCopyPerHome)
{
    QTemporaryDir tmp;
    const QString home_a = tmp.filePath("a"), home_b = tmp.filePath("b"), cfg = tmp.filePath("cfg");
    Program first(home_a, cfg);
    ASSERT_TRUE(first.p.waitForStarted(5000));
    ASSERT_TRUE(wait_for_file(QDir(home_a).filePath(".gentest.lock"), 20000));
    EXPECT_TRUE(QFile::exists(QDir(home_a).filePath("fdj97.mdb")));

    Program second(home_a, cfg);
    ASSERT_TRUE(second.p.waitForFinished(10000)) << "a second copy on the same home must end";
    EXPECT_EQ(second.p.exitCode(), 0);

    Program other(home_b, cfg);
    EXPECT_FALSE(other.p.waitForFinished(2000)) << "another home starts its own copy";
    EXPECT_EQ(first.p.state(), QProcess::Running);
}

TEST(Entry, UnwritableHomeIsReportedAndTheProgramEnds)
{
    QTemporaryDir tmp;
    QFile blocker(tmp.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", tmp.filePath("cfg"));
    p.setProcessEnvironment(env);
    // The message box of a failed start waits for a click: close it from outside.
    p.start(testing_support::bin_dir() + "/gentest", {"--home", tmp.filePath("file/home")});
    ASSERT_TRUE(p.waitForStarted(5000));
    p.waitForFinished(3000);
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        p.waitForFinished(5000);
    }
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(tmp.filePath("file/home")));
    EXPECT_NE(p.exitCode(), 0);
}

TEST(Entry, NullTitleInTheSettingsRowEndsTheProgramWithTheReason)
{
    QTemporaryDir tmp;
    const QString home = tmp.filePath("home");
    QString error;
    ASSERT_TRUE(home::prepare(home, testing_support::factory_dir(), &error));
    {
        Database db;
        ASSERT_TRUE(db.open(QDir(home).filePath("fdj97.mdb"), nullptr));
        ASSERT_TRUE(db.exec("UPDATE sys SET title = NULL"));
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", tmp.filePath("cfg"));
    p.setProcessEnvironment(env);
    p.start(testing_support::bin_dir() + "/gentest", {"--home", home});
    ASSERT_TRUE(p.waitForStarted(5000));
    // The error's message box waits for a click: close it from outside.
    p.waitForFinished(3000);
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        p.waitForFinished(5000);
    }
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("title"));
    EXPECT_NE(p.exitCode(), 0);
}
