// Files written so that a save is done only when its bytes are on the disk:
// a full disk fails the write itself, the old file stays whole, nothing is
// left beside it, and the reason is told in Chinese.
#include "platform/durable_file.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as <missing>, so a comparison can tell it from an empty one.
QByteArray read_all(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QFile buffers the bytes; its destructor closes the file and so flushes them before put returns.
void put(const QString& p, const QByteArray& b)
{
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

// Temporaries begin with a dot, so without Hidden one left behind would go unseen.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

TEST(DurableFile, ReasonsAreToldInChinese)
{
    const struct {
        int err;
        const char* text;
    } rows[] = {
        {ENOSPC, "磁盘空间不足"},       {EDQUOT, "磁盘空间不足"},
        {EFBIG, "文件超出系统允许的大小"}, {EACCES, "没有访问权限"},
        {EPERM, "没有访问权限"},         {EROFS, "磁盘为只读"},
        {ENOENT, "文件或文件夹不存在"},   {EIO, "磁盘读写出错"},
        {EISDIR, "这是一个文件夹"},       {12345, "系统错误 12345"},
    };
    // The last row has no wording of its own: an unlisted number is told as itself, 12345 as 系统错误
    // 12345.
    for (const auto& r : rows)
        EXPECT_EQ(durable::reason(r.err).toStdString(), r.text) << r.err;
    EXPECT_EQ(durable::cannot_write("/x/save.vts", ENOSPC).toStdString(),
              "无法写入 /x/save.vts：磁盘空间不足");
    EXPECT_EQ(durable::cannot_read("/x/bg.vts", ENOENT).toStdString(),
              "无法读取 /x/bg.vts：文件或文件夹不存在");
}

TEST(DurableFile, AReplacementOnAFullDiskFailsAndKeepsTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("save.vts");
    put(p, "the old plan");
    // Small enough to sit in a write buffer until the very end.
    const QByteArray fresh(800, 'n');
    int err = 0;
    {
        // The disk counts as full only inside these braces; the end of the scope lifts it, so the
        // same call further down can succeed.
        FullDisk full;
        EXPECT_FALSE(durable::replace_file(p, fresh, &err));
    }
    // FullDisk makes writes fail with EFBIG, not ENOSPC.
    EXPECT_EQ(err, EFBIG);
    EXPECT_EQ(read_all(p), "the old plan");
    EXPECT_EQ(entries(dir.path()), QStringList({"save.vts"}));  // no temporary left

    // With room the same call replaces it, keeping the file's permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0640), 0);
    EXPECT_TRUE(durable::replace_file(p, fresh, &err));
    EXPECT_EQ(read_all(p), fresh);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
    // 0640 is neither the 0644 usual under umask 022 nor the 0600 of a private temporary, so it
    // shows that the old file's mode was carried over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(dir.path()), QStringList({"save.vts"}));
}

TEST(DurableFile, StagingWritesAndReadsReportTheSystemsReason)
{
    QTemporaryDir dir;
    int err = 0;
    {
        FullDisk full;
        EXPECT_FALSE(durable::write_file(dir.filePath("a"), "bytes", &err));
    }
    EXPECT_EQ(err, EFBIG);
    EXPECT_TRUE(durable::write_file(dir.filePath("b"), "bytes", &err));
    QByteArray back;
    EXPECT_TRUE(durable::read_file(dir.filePath("b"), &back, &err));
    EXPECT_EQ(back, "bytes");
    EXPECT_FALSE(durable::read_file(dir.filePath("none"), &back, &err));
    EXPECT_EQ(err, ENOENT);
    // Linux lets a folder be opened for reading; it is the read itself that fails with EISDIR.
    EXPECT_FALSE(durable::read_file(dir.path(), &back, &err));
    EXPECT_EQ(err, EISDIR);
    // Missing folders on the way are not created.
    EXPECT_FALSE(durable::replace_file(dir.filePath("no/such/folder/a.vts"), "x", &err));
    EXPECT_EQ(err, ENOENT);
    EXPECT_TRUE(durable::sync_folder(dir.path(), &err));
    // The name is built from the target's, with .~ in front and .saving behind, so a leftover can
    // be traced to its file.
    EXPECT_EQ(durable::temporary_name("Layout5.lay"), ".~Layout5.lay.saving");
}


// Each row: what stands under a name. Only a regular file is read or
// written; a pipe is refused at once instead of waited on, and nothing is
// written through a link.
TEST(DurableFile, WhatIsNotARegularFileIsNeitherReadNorWrittenThrough)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath("elsewhere");
    put(elsewhere, "kept");
    struct Row {
        const char* what;
        std::function<bool(const QString&)> make;
        durable::Kind kind;
        const char* named;
        // 0 in read_err means the read must succeed; 0 in write_err means no write is tried.
        int read_err, write_err;
    };
    // A link is followed when read, so one to nothing gives its target's ENOENT, but writing
    // through either link is refused. A folder keeps the system's EISDIR both ways.
    const Row rows[] = {
        {"a folder", [](const QString& p) { return QDir().mkdir(p); }, durable::Kind::Folder, "文件夹", EISDIR,
         EISDIR},
        {"a link to a file", [&](const QString& p) { return QFile::link(elsewhere, p); }, durable::Kind::Link,
         "符号链接", 0, durable::not_a_regular_file},
        {"a link to nothing", [&](const QString& p) { return QFile::link(dir.filePath("none"), p); },
         durable::Kind::Link, "符号链接", ENOENT, durable::not_a_regular_file},
        {"a pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         durable::Kind::Pipe, "命名管道", durable::not_a_regular_file, durable::not_a_regular_file},
        {"a device", [](const QString&) { return true; }, durable::Kind::Device, "设备文件",
         durable::not_a_regular_file, 0},
    };
    for (const Row& r : rows) {
        // Making a device node takes privileges, so that row borrows /dev/null; the others use
        // their description as file name and cannot collide.
        const QString p = QString(r.what) == "a device" ? QString("/dev/null") : dir.filePath(r.what);
        ASSERT_TRUE(r.make(p)) << r.what;
        // kind_of looks at the name itself: a link to a file is Link, not Regular, and a link to
        // nothing is Link, not None.
        EXPECT_EQ(durable::kind_of(p), r.kind) << r.what;
        EXPECT_EQ(durable::irregular(p).toStdString(),
                  QString("%1 是一个%2，不是普通文件").arg(p, r.named).toStdString())
            << r.what;
        QByteArray bytes;
        int err = 0;
        // Opening a pipe that has no writer blocks, so a plain open here would hang the test
        // instead of failing it.
        EXPECT_EQ(durable::read_file(p, &bytes, &err), r.read_err == 0) << r.what;
        if (r.read_err != 0)
            EXPECT_EQ(err, r.read_err) << r.what;
        if (r.write_err == 0)
            continue;  // the system's own device is not written to
        // Cleared so that the read's error cannot pass for the write's.
        err = 0;
        EXPECT_FALSE(durable::write_file(p, "written", &err)) << r.what;
        EXPECT_EQ(err, r.write_err) << r.what;
        EXPECT_EQ(read_all(elsewhere), "kept") << r.what;
    }
    // A name with nothing under it is not irregular, so it does not count as an obstacle.
    EXPECT_EQ(durable::kind_of(dir.filePath("none")), durable::Kind::None);
    EXPECT_TRUE(durable::irregular(dir.filePath("none")).isEmpty());
    EXPECT_EQ(durable::kind_of(elsewhere), durable::Kind::Regular);
    EXPECT_TRUE(durable::irregular(elsewhere).isEmpty());
    EXPECT_EQ(durable::reason(durable::not_a_regular_file).toStdString(), "这不是普通文件（而是链接、管道、设备等）");
}
