// Files replaced together: a failure at any step leaves all old, a process
// stopped at any step is settled by the recovery to all old or all new, and
// work files nobody owns are removed.
#include "platform/file_set.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using fileset::Replacement;
using fileset::Step;

namespace {

class FileSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        dir_ = tmp_.path();
        for (const QString& n : names())
            QFile::remove(QDir(dir_).filePath(n));
        put("a", "old a");
        put("b", "old b");
        put("d", "old d");
    }
    void put(const QString& name, const QByteArray& bytes)
    {
        QFile f(QDir(dir_).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray get(const QString& name) const
    {
        QFile f(QDir(dir_).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    QStringList names() const
    {
        return QDir(dir_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // a and b replaced, c new, d removed: the journal first, then the
    // staged content.
    bool prepare(Replacement& set, QString* error = nullptr)
    {
        const QStringList fresh = {"a", "b", "c"};
        QStringList staged;
        for (const QString& n : fresh)
            staged << set.replace(n);
        set.remove(QStringLiteral("d"));
        if (!set.begin(error))
            return false;
        for (qsizetype i = 0; i < fresh.size(); ++i) {
            QFile f(staged[i]);
            if (!f.open(QIODevice::WriteOnly) || f.write("new " + fresh[i].toUtf8()) < 0)
                return false;
        }
        return true;
    }
    bool all_old() const
    {
        return get("a") == "old a" && get("b") == "old b" && get("c") == "<none>"
               && get("d") == "old d" && names() == QStringList({"a", "b", "d"});
    }
    bool all_new() const
    {
        return get("a") == "new a" && get("b") == "new b" && get("c") == "new c"
               && names() == QStringList({"a", "b", "c"});
    }
    QTemporaryDir tmp_;
    QString dir_;
};

struct Failure {
    Step step;
    int nth;  // which occurrence of the step fails
};

class FileSetFailure : public FileSetTest, public ::testing::WithParamInterface<Failure> {};

}  // namespace

TEST_F(FileSetTest, CommittedSetReplacesAddsAndRemovesWithNothingLeft)
{
    Replacement set(dir_);
    ASSERT_TRUE(prepare(set));
    QString error;
    ASSERT_TRUE(set.install(&error)) << qPrintable(error);
    ASSERT_TRUE(set.commit(&error)) << qPrintable(error);
    set.finish();
    EXPECT_TRUE(all_new()) << qPrintable(names().join(' '));
}

TEST_F(FileSetTest, ASetLeftUninstalledOrUncommittedPutsTheOldFilesBack)
{
    {
        Replacement set(dir_);
        ASSERT_TRUE(prepare(set));  // written, never installed
    }
    EXPECT_TRUE(all_old()) << qPrintable(names().join(' '));
    {
        Replacement set(dir_);
        ASSERT_TRUE(prepare(set));
        ASSERT_TRUE(set.install(nullptr));
        EXPECT_TRUE(get("c") == "new c");
    }  // installed, never committed
    EXPECT_TRUE(all_old()) << qPrintable(names().join(' '));
}

TEST_P(FileSetFailure, AFailedStepLeavesEveryFileOld)
{
    const Failure f = GetParam();
    Replacement set(dir_);
    int seen = 0;
    set.hook = [&](Step s, const QString&) { return !(s == f.step && ++seen == f.nth); };
    QString error;
    EXPECT_FALSE(prepare(set, &error) && set.install(&error) && set.commit(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(all_old()) << qPrintable(names().join(' '));
}

INSTANTIATE_TEST_SUITE_P(EachStep, FileSetFailure,
                         ::testing::Values(Failure{Step::Journal, 1}, Failure{Step::MoveAside, 1},
                                           Failure{Step::MoveAside, 3}, Failure{Step::MoveIn, 1},
                                           Failure{Step::MoveIn, 3}, Failure{Step::Commit, 1}));

TEST_F(FileSetTest, OnAFullDiskTheSetFailsAtItsJournalAndLeavesEveryFileOld)
{
    Replacement set(dir_);
    QString error;
    {
        FullDisk full;
        EXPECT_FALSE(prepare(set, &error));
    }
    EXPECT_EQ(error.toStdString(),
              QString("无法写入 %1/.~files.journal：文件超出系统允许的大小").arg(dir_).toStdString());
    set.roll_back();
    EXPECT_TRUE(all_old()) << qPrintable(names().join(' '));
}

TEST_F(FileSetTest, AFailedCleanUpKeepsTheNewFilesAndRecoveryFinishesIt)
{
    Replacement set(dir_);
    set.hook = [](Step s, const QString& name) { return !(s == Step::Finish && name == "b"); };
    ASSERT_TRUE(prepare(set));
    ASSERT_TRUE(set.install(nullptr) && set.commit(nullptr));
    set.finish();
    EXPECT_TRUE(names().contains(".~b.old"));
    const fileset::Recovered r = fileset::recover(dir_);
    EXPECT_EQ(r.forward, 1);
    EXPECT_TRUE(r.problems.isEmpty());
    EXPECT_TRUE(all_new()) << qPrintable(names().join(' '));
}

TEST_F(FileSetTest, AProcessStoppedAtAnyStepIsSettledByTheRecovery)
{
    // The child stops dead at step k; the recovery must then find the set
    // all old (before the commit) or all new (after it).
    int olds = 0, news = 0;
    for (int k = 1;; ++k) {
        SetUp();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Replacement set(dir_);
            int steps = 0;
            set.hook = [&](Step, const QString&) {
                if (++steps == k)
                    ::_exit(0);
                return true;
            };
            const bool ok = prepare(set) && set.install(nullptr) && set.commit(nullptr);
            if (ok)
                set.finish();
            ::_exit(ok ? 1 : 2);  // 1: the set ran through
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        const fileset::Recovered r = fileset::recover(dir_);
        EXPECT_TRUE(r.problems.isEmpty()) << k;
        const bool old = all_old(), fresh = all_new();
        EXPECT_TRUE(old || fresh) << "stopped at step " << k << ": " << qPrintable(names().join(' '));
        olds += old;
        news += fresh;
        if (WEXITSTATUS(status) == 1)
            break;
        ASSERT_EQ(WEXITSTATUS(status), 0);
        ASSERT_LT(k, 50);
    }
    EXPECT_GT(olds, 3);  // journal and moves
    EXPECT_GT(news, 2);  // commit and clean-up
}

TEST_F(FileSetTest, TheRecoveryFollowsTheJournalAndOnlyTheSweepListsTheFolder)
{
    // What a save killed while writing left: its journal names the file,
    // so the half-written staging copy and a writer's temporary of it go,
    // and so does a torn write of the journal itself.
    put(".~files.journal",
        R"({"format":1,"token":"7","commit":"journal","state":"prepared","files":[{"name":"a","action":"replace","had_old":true}]})");
    put(".~a.saving", "half");
    put(".~.~a.saving.saving", "half of the half");
    put(".~.~files.journal.saving", "{\"for");
    // Work files no journal names are not looked for on every save.
    put(".~z.saving", "nobody's");
    put(".~x.old", "stale");
    fileset::Recovered r = fileset::recover(dir_);
    EXPECT_EQ(r.back, 1);
    EXPECT_TRUE(r.problems.isEmpty());
    EXPECT_EQ(names(), QStringList({".~x.old", ".~z.saving", "a", "b", "d"}));
    EXPECT_EQ(get("a"), "old a");

    // The start-up sweep lists the folder: nobody's work files go, and so
    // do the temporaries an interrupted QSaveFile of an earlier version
    // left beside the program's files, but no file of the user's.
    for (const char* n : {"Layout5.lay.AbC123", "bg.vts.q7Rt2x", ".~wpA1.vts.saving.aZ09bY",
                          ".~0123.journal.Qq12Ww", "bg.vts.backup", "notes.txt.AbC123", ".~note.txt"})
        put(QString::fromLatin1(n), "x");
    r = fileset::recover(dir_, {}, fileset::Sweep::Yes);
    EXPECT_EQ(r.strays, 6);
    EXPECT_EQ(names(), QStringList({".~note.txt", "a", "b", "bg.vts.backup", "d", "notes.txt.AbC123"}));

    // A journal of an earlier version, under its own name, is settled by
    // the sweep too.
    put(".~0123.journal",
        R"({"format":1,"token":"1","commit":"journal","state":"committed","files":[{"name":"b","action":"replace","had_old":true}]})");
    put(".~b.saving", "new b");
    r = fileset::recover(dir_, {}, fileset::Sweep::Yes);
    EXPECT_EQ(r.forward, 1);
    EXPECT_EQ(get("b"), "new b");
    EXPECT_EQ(names(), QStringList({".~note.txt", "a", "b", "bg.vts.backup", "d", "notes.txt.AbC123"}));
}

TEST_F(FileSetTest, AJournalThatCannotBeReadIsKeptAsideAndLaterSetsGoOn)
{
    struct Row {
        const char* what;
        QByteArray journal;
    };
    const Row rows[] = {
        {"not json", "{not json"},
        {"a name outside the folder",
         R"({"format":1,"token":"1","commit":"journal","state":"prepared","files":[{"name":"../a","action":"replace","had_old":false}]})"},
    };
    for (const Row& row : rows) {
        SetUp();
        put(".~files.journal", row.journal);
        put(".~b.old", "maybe the only copy");
        fileset::Recovered r = fileset::recover(dir_, {}, fileset::Sweep::Yes);
        ASSERT_EQ(r.set_aside.size(), 1u) << row.what;
        const QString kept = r.set_aside[0].second;
        EXPECT_EQ(r.set_aside[0].first, QDir(dir_).filePath(".~files.journal")) << row.what;
        EXPECT_TRUE(QFileInfo(kept).fileName().startsWith(".~files.journal.")) << row.what;
        EXPECT_TRUE(kept.endsWith(".damaged")) << row.what;
        EXPECT_EQ(QFile(kept).size(), row.journal.size()) << row.what;
        ASSERT_EQ(r.problems.size(), 1) << row.what;
        EXPECT_EQ(r.problems[0].toStdString(),
                  QString("无法读取 %1：内容已损坏。它已改名为 %2 保留，它所涉及的文件保持原样；此后的保存照常进行。")
                      .arg(QDir(dir_).filePath(".~files.journal"), kept)
                      .toStdString())
            << row.what;
        // Nothing around it is touched, now or at a later sweep while it is kept.
        EXPECT_EQ(get(".~b.old"), "maybe the only copy") << row.what;
        EXPECT_EQ(get("a"), "old a") << row.what;
        r = fileset::recover(dir_, {}, fileset::Sweep::Yes);
        EXPECT_TRUE(r.problems.isEmpty()) << row.what;
        EXPECT_EQ(r.strays, 0) << row.what;
        EXPECT_EQ(get(".~b.old"), "maybe the only copy") << row.what;

        // The next set of the folder goes through.
        Replacement set(dir_);
        QString error;
        ASSERT_TRUE(prepare(set, &error)) << qPrintable(error);
        ASSERT_TRUE(set.install(&error) && set.commit(&error)) << qPrintable(error);
        set.finish();
        EXPECT_EQ(get("c"), "new c") << row.what;
        QFile::remove(kept);
        QFile::remove(QDir(dir_).filePath(".~b.old"));
        QFile::remove(QDir(dir_).filePath("c"));
    }
}

TEST_F(FileSetTest, AFolderHoldsOneSetAtATime)
{
    Replacement first(dir_);
    ASSERT_TRUE(prepare(first));
    Replacement second(dir_);
    second.replace("e");
    QString error;
    EXPECT_FALSE(second.begin(&error));
    EXPECT_EQ(error.toStdString(),
              QString("%1 中上次中断的保存尚未处理完，请重新启动程序后再试").arg(dir_).toStdString());
}
