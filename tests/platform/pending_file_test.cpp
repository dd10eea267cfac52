// A file the user names appears only whole: while it is written nothing of
// it is in the folder (so a process killed at that moment leaves nothing
// there), a file not committed is gone, a file replaced stays whole until
// the new one is complete, and a full disk tells its reason.
#include "platform/pending_file.h"
#include "support/full_disk.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QByteArray read_all(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

TEST(PendingFile, NothingIsInTheFolderUntilTheCommit)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("out.xlsx");
    {
        durable::PendingFile f(p);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("first "));
        // Another writer opens it by its writer path and writes it from its start.
        QFile other(f.writer_path());
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("whole content");
        other.close();
        EXPECT_EQ(entries(dir.path()), QStringList());
        EXPECT_EQ(f.size(), 13);
        EXPECT_EQ(f.tail(7), "content");
        EXPECT_EQ(f.refusal(), 0);
        EXPECT_EQ(f.size(), 13) << "the probe's byte is taken back";
        EXPECT_TRUE(f.commit());
        EXPECT_EQ(entries(dir.path()), QStringList({"out.xlsx"}));
    }
    EXPECT_EQ(read_all(p), "whole content");

    // Not committed: gone, the old file whole.
    {
        durable::PendingFile f(p);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("half"));
    }
    EXPECT_EQ(read_all(p), "whole content");
    EXPECT_EQ(entries(dir.path()), QStringList({"out.xlsx"}));

    // A replacement takes the old file's place and its permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0640), 0);
    {
        durable::PendingFile f(p);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("new"));
        EXPECT_EQ(read_all(p), "whole content");
        EXPECT_TRUE(f.commit());
    }
    EXPECT_EQ(read_all(p), "new");
    EXPECT_EQ(entries(dir.path()), QStringList({"out.xlsx"}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(PendingFile, AnEarlierWriteCutShortIsClearedAndBadFoldersAreRefused)
{
    QTemporaryDir dir;
    QFile stale(dir.filePath(".~out.pdf.saving"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("cut short");
    stale.close();
    {
        durable::PendingFile f(dir.filePath("out.pdf"));
        ASSERT_TRUE(f.open());
        EXPECT_EQ(entries(dir.path()), QStringList());
    }
    const struct {
        QString path;
        int err;
    } rows[] = {
        {dir.filePath("missing/out.pdf"), ENOENT},
        {dir.path(), EISDIR},
    };
    for (const auto& r : rows) {
        durable::PendingFile f(r.path);
        int err = 0;
        EXPECT_FALSE(f.open(&err)) << qPrintable(r.path);
        EXPECT_EQ(err, r.err) << qPrintable(r.path);
    }
}

// A file opened in a folder clears what killed writes of other files left
// there (".~NAME.saving"): only regular files of exactly that form that no
// writer holds, and none in a folder whose file set awaits its recovery.
TEST(PendingFile, TheNextFileInAFolderClearsEveryLeftoverOfAWriteCutShort)
{
    QTemporaryDir dir;
    const auto make = [&dir](const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(name);
        f.write("a whole new file, never moved into place");
    };
    const QStringList leftovers = {".~a.xlsx.saving", ".~报表 2.pdf.saving", ".~x.saving"};
    const QStringList others = {".~.saving",      "~a.xlsx.saving",   "a.~b.saving",  ".~a.xlsx.saving.old",
                                ".~a.xlsx.savings", ".~a.xlsx.SAVING", "target"};
    for (const QString& n : leftovers + others)
        make(n);
    ASSERT_TRUE(QDir(dir.path()).mkdir(".~folder.saving"));
    ASSERT_TRUE(QFile::link(dir.filePath("target"), dir.filePath(".~link.saving")));
    // Another program's write at work: it holds its file.
    make(".~busy.xlsx.saving");
    const int busy = ::open(QFile::encodeName(dir.filePath(".~busy.xlsx.saving")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    {
        durable::PendingFile f(dir.filePath("new.xlsx"));
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("new"));
        ASSERT_TRUE(f.commit());
    }
    ::close(busy);
    QStringList kept = others + QStringList{".~busy.xlsx.saving", ".~link.saving", "new.xlsx"};
    kept.sort();
    QStringList now = entries(dir.path());
    now.sort();
    EXPECT_EQ(now, kept);
    EXPECT_TRUE(QFileInfo(dir.filePath(".~folder.saving")).isDir());

    // A record folder whose file set was cut short: its staged files are
    // the set's recovery's to finish or undo.
    QTemporaryDir set;
    for (const char* n : {".~files.journal", ".~s7.vts.saving"}) {
        QFile f(set.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    {
        durable::PendingFile f(set.filePath("export.xlsx"));
        ASSERT_TRUE(f.open());
    }
    EXPECT_EQ(entries(set.path()), QStringList({".~files.journal", ".~s7.vts.saving"}));
}

TEST(PendingFile, AFullDiskSaysWhyAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("out.pdf");
    int err = 0;
    {
        durable::PendingFile f(p);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("0123456789"));
        FullDisk full(10);
        EXPECT_FALSE(f.write("more", &err));
        EXPECT_EQ(err, EFBIG);
        EXPECT_EQ(f.refusal(), EFBIG);
    }
    EXPECT_EQ(entries(dir.path()), QStringList());
}

TEST(PendingFile, OnARealFullFileSystemTheRefusalIsTheFullDisk)
{
    GENTEST_ON_SMALL_DISK(64);
    small_disk::fill(0);
    int err = 0;
    durable::PendingFile f(QDir(small_disk::folder()).filePath("out.pdf"));
    ASSERT_TRUE(f.open());
    EXPECT_FALSE(f.write(QByteArray(8192, 'x'), &err));
    EXPECT_EQ(err, ENOSPC);
    EXPECT_EQ(f.refusal(), ENOSPC);
}
