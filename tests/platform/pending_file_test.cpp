// A file the user names appears only whole: while it is written nothing of
// it is in the folder (so a process killed at that moment leaves nothing
// there), a file not committed is gone, a file replaced stays whole until
// the new one is complete, and a full disk tells its reason.
#include "platform/pending_file.h"
#include "support/full_disk.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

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
