// Files replaced together: a failure at any step leaves all old, a process
// stopped at any step is settled by the recovery to all old or all new, and
// work files nobody owns are removed.
#include "platform/file_set.h"
#include "platform/durable_file.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <sys/stat.h>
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

namespace {

// Everything in the folder, folders, links and pipes included.
QStringList everything(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

struct Odd {
    const char* what;
    const char* named;
    std::function<bool(const QString& path)> make;
};

// What a user may leave under a file's name: a folder holding a file, a
// link to a file of the user's elsewhere, a pipe.
std::vector<Odd> odd_things(const QString& elsewhere)
{
    return {
        {"folder", "文件夹",
         [](const QString& p) {
             if (!QDir().mkdir(p))
                 return false;
             QFile f(QDir(p).filePath("inside"));
             return f.open(QIODevice::WriteOnly) && f.write("the user's") > 0;
         }},
        {"link", "符号链接", [elsewhere](const QString& p) { return QFile::link(elsewhere, p); }},
        {"pipe", "命名管道", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
    };
}

void take_away(const QString& p)
{
    if (QFileInfo(p).isDir() && !QFileInfo(p).isSymLink())
        QDir(p).removeRecursively();
    else
        ::unlink(QFile::encodeName(p).constData());
}

}  // namespace

// Each row: something that is not a regular file under one of the names a
// set would replace, remove or use for its work. The set is refused at its
// start naming it, before anything is written, and the thing is left as it is.
TEST_F(FileSetTest, OnlyRegularFilesAreReplacedOrRemoved)
{
    QTemporaryDir outside;
    const QString elsewhere = QDir(outside.path()).filePath("mine");
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("mine") > 0);
    }
    // a and b replaced, c new, d removed (prepare()); then the work names.
    for (const Odd& odd : odd_things(elsewhere)) {
        for (const char* name : {"a", "c", "d", ".~a.saving", ".~.~c.saving.saving", ".~b.old"}) {
            const std::string row = std::string(odd.what) + " at " + name;
            const QString at = QDir(dir_).filePath(name);
            SetUp();
            QFile::remove(at);
            ASSERT_TRUE(odd.make(at)) << row;
            const durable::Kind kind = durable::kind_of(at);
            const QStringList before = everything(dir_);
            {
                Replacement set(dir_);
                QString error;
                EXPECT_FALSE(prepare(set, &error)) << row;
                EXPECT_EQ(error.toStdString(),
                          QString("%1 是一个%2，不是普通文件，请将它移走后重试").arg(at, odd.named).toStdString())
                    << row;
                EXPECT_FALSE(set.install(&error)) << row;
            }
            EXPECT_EQ(everything(dir_), before) << row;
            EXPECT_EQ(durable::kind_of(at), kind) << row;
            EXPECT_EQ(get("b"), "old b") << row;
            EXPECT_EQ(get(elsewhere), "mine") << row;
            EXPECT_TRUE(fileset::recover(dir_).problems.isEmpty()) << row;
            take_away(at);
        }
    }
}

// Each row: a journal a crash left (earlier versions moved a folder aside
// like a file) with something that is not a regular file under one of its
// names. The recovery settles the set all the same, removes and overwrites
// nothing of the user's, names once what it renamed out of the way, and the
// next set of the folder goes through.
TEST_F(FileSetTest, TheRecoverySettlesASetWhateverStandsUnderItsNames)
{
    QTemporaryDir outside;
    const QString elsewhere = QDir(outside.path()).filePath("mine");
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("mine") > 0);
    }
    auto journal = [](const char* state, const char* name, bool had_old) {
        return QString(R"({"format":1,"token":"7","commit":"journal","state":"%1","files":[{"name":"%2","action":"replace","had_old":%3}]})")
            .arg(state, name, had_old ? "true" : "false")
            .toUtf8();
    };
    struct Row {
        const char* what;
        QByteArray journal;
        std::vector<std::pair<QString, QByteArray>> files;  // regular files the crash left
        QString odd;       // where the odd thing stands
        QString kept_as;   // the name it is kept under ("" : not moved)
        QString then_at;   // where it is afterwards
        QByteArray a;      // what "a" then holds ("" : the odd thing stands there)
    };
    const Row rows[] = {
        {"committed, the old copy moved aside", journal("committed", "a", true), {{"a", "new a"}}, ".~a.old",
         "a.kept-", "a.kept-", "new a"},
        {"committed, the new file not yet in", journal("committed", "a", true), {{".~a.saving", "new a"}}, "a",
         "a.kept-", "a.kept-", "new a"},
        {"not committed, the old copy moved aside", journal("prepared", "a", true), {{"a", "new a"}}, ".~a.old",
         "", "a", ""},
        {"not committed, put there by someone else", journal("prepared", "a", false), {}, "a", "", "a", ""},
        {"the journal itself", "", {}, ".~files.journal", ".~files.journal.", ".~files.journal.", "old a"},
        {"the journal's temporary", "", {}, ".~.~files.journal.saving", "files.journal.kept-",
         "files.journal.kept-", "old a"},
    };
    for (const Odd& odd : odd_things(elsewhere)) {
        for (const Row& r : rows) {
            const std::string row = std::string(odd.what) + ", " + r.what;
            SetUp();
            if (!r.journal.isEmpty())
                put(".~files.journal", r.journal);
            for (const auto& [name, bytes] : r.files)
                put(name, bytes);
            const QString at = QDir(dir_).filePath(r.odd);
            QFile::remove(at);
            ASSERT_TRUE(odd.make(at)) << row;
            const durable::Kind kind = durable::kind_of(at);

            fileset::Recovered rec = fileset::recover(dir_);
            // Where it is now.
            QString now;
            for (const QString& n : everything(dir_))
                if (r.then_at == "a" ? n == "a" : n.startsWith(r.then_at))
                    now = n;
            ASSERT_FALSE(now.isEmpty()) << row << ": " << qPrintable(everything(dir_).join(' '));
            const QString now_path = QDir(dir_).filePath(now);
            EXPECT_EQ(durable::kind_of(now_path), kind) << row;
            if (kind == durable::Kind::Folder)
                EXPECT_EQ(get(now + "/inside"), "the user's") << row;
            EXPECT_EQ(get(elsewhere), "mine") << row;
            // What was renamed out of a set's way is told as kept, the set
            // settled; a journal that is no file tells nothing of its set
            // and is told as a problem.
            const bool journal_itself = r.odd == fileset::journal_name();
            const QStringList& told = journal_itself ? rec.problems : rec.kept;
            EXPECT_TRUE((journal_itself ? rec.kept : rec.problems).isEmpty())
                << row << ": " << qPrintable((rec.problems + rec.kept).join('\n'));
            if (r.kept_as.isEmpty()) {
                EXPECT_TRUE(told.isEmpty()) << row << ": " << qPrintable(told.join('\n'));
            } else {
                ASSERT_EQ(told.size(), 1) << row;
                EXPECT_TRUE(told[0].contains(at + " ") || told[0].contains(at + "："))
                    << row << ": " << qPrintable(told[0]);
                EXPECT_TRUE(told[0].contains(now_path)) << row << ": " << qPrintable(told[0]);
            }
            if (!r.a.isEmpty())
                EXPECT_EQ(get("a"), r.a) << row;
            EXPECT_EQ(get("b"), "old b") << row;
            // Settled: no journal, nothing told again, no work file of it left.
            for (const QString& n : everything(dir_))
                EXPECT_FALSE(fileset::is_work_file(n)) << row << ": " << qPrintable(n);
            rec = fileset::recover(dir_, {}, fileset::Sweep::Yes);
            EXPECT_TRUE(rec.problems.isEmpty()) << row << ": " << qPrintable(rec.problems.join('\n'));
            EXPECT_TRUE(rec.kept.isEmpty()) << row << ": " << qPrintable(rec.kept.join('\n'));
            EXPECT_EQ(durable::kind_of(now_path), kind) << row;

            // The next set goes through where nothing stands in its way.
            if (r.then_at != "a") {
                Replacement set(dir_);
                QString error;
                put("a", "old a");
                ASSERT_TRUE(prepare(set, &error)) << row << ": " << qPrintable(error);
                ASSERT_TRUE(set.install(&error) && set.commit(&error)) << row << ": " << qPrintable(error);
                set.finish();
                EXPECT_EQ(get("c"), "new c") << row;
            }
            take_away(now_path);
        }
    }
}
