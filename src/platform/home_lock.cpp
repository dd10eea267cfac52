/*
 * Holds an flock through one open descriptor: try_lock opens and locks it, the destructor closes
 * it.
 */
#include "platform/home_lock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

HomeLock::HomeLock(const QString& home) : path_(QDir(home).filePath(QStringLiteral(".gentest.lock"))) {}

HomeLock::~HomeLock()
{
    if (fd_ >= 0)
        ::close(fd_);  // releases the lock
}

bool HomeLock::try_lock()
{
    if (fd_ >= 0)
        return true;
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, and with it the
    // lock, beyond this process's end.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}
