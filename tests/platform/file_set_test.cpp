// Files replaced together: a failure at any step leaves all old, a process
// stopped at any step is settled by the recovery to all old or all new, and
// work files nobody owns are removed.
#include "platform/file_set.h"

#include <QDir>
#include <QFile>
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
    // a and b replaced, c new, d removed.
    bool prepare(Replacement& set)
    {
        for (const char* n : {"a", "b", "c"}) {
            QFile f(set.replace(QString::fromLatin1(n)));
            if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray("new ") + n) < 0)
                return false;
        }
        set.remove(QStringLiteral("d"));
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
    ASSERT_TRUE(prepare(set));
    QString error;
    EXPECT_FALSE(set.install(&error) && set.commit(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(all_old()) << qPrintable(names().join(' '));
}

INSTANTIATE_TEST_SUITE_P(EachStep, FileSetFailure,
                         ::testing::Values(Failure{Step::Journal, 1}, Failure{Step::MoveAside, 1},
                                           Failure{Step::MoveAside, 3}, Failure{Step::MoveIn, 1},
                                           Failure{Step::MoveIn, 3}, Failure{Step::Commit, 1}));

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

TEST_F(FileSetTest, RecoveryRemovesWorkFilesNobodyOwnsButNotWhatItCannotJudge)
{
    put(".~a.saving", "half");
    put(".~x.old", "stale");
    put(".~note.txt", "not ours");
    fileset::Recovered r = fileset::recover(dir_);
    EXPECT_EQ(r.strays, 2);
    EXPECT_EQ(names(), QStringList({".~note.txt", "a", "b", "d"}));

    // A journal that cannot be read: nothing around it is touched.
    put(".~0123.journal", "{not json");
    put(".~b.old", "maybe the only copy");
    r = fileset::recover(dir_);
    EXPECT_EQ(r.problems.size(), 1);
    EXPECT_EQ(r.strays, 0);
    EXPECT_TRUE(names().contains(".~b.old"));

    // A journal that names a path outside its folder is not followed.
    QFile::remove(QDir(dir_).filePath(".~0123.journal"));
    put(".~1.journal",
        R"({"format":1,"token":"1","commit":"journal","state":"prepared","files":[{"name":"../a","action":"replace","had_old":false}]})");
    r = fileset::recover(dir_);
    EXPECT_EQ(r.problems.size(), 1);
    EXPECT_EQ(get("a"), "old a");
}
