#pragma once
// A real file system that is full: a small tmpfs mounted on a temporary
// folder for the life of a SmallDisk, filled up by fill(). It needs the right
// to mount (root); where the test has none, mounted() is false and the test
// skips. A full disk then fails a write with ENOSPC, as the user's disk does
// (FullDisk's RLIMIT_FSIZE gives EFBIG instead).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 256)
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        mounted_ = dir_.isValid()
                   && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                              options.constData())
                          == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Takes every free byte with a file of its own (".filler").
    void fill()
    {
        const int fd = ::open(QFile::encodeName(file(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        ::close(fd);
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};
