#include "platform/pending_file.h"

#include "platform/durable_file.h"
#include "platform/file_set.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool fail(int* err, int e)
{
    if (err)
        *err = e;
    return false;
}

QByteArray fd_link(int fd) { return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd); }

// ".~NAME.saving" with a NAME: what a write of NAME cut short leaves.
bool leftover_name(const QString& n)
{
    const QString prefix = QStringLiteral(".~"), suffix = QStringLiteral(".saving");
    return n.size() > prefix.size() + suffix.size() && n.startsWith(prefix) && n.endsWith(suffix);
}

// Removes what writes cut short left in dir: a killed write on a file
// system without unnamed files, or one killed in the moment a replacement
// lies beside its target. Only regular files of that form, of this user,
// that no writer holds (a writer keeps its file locked). A folder with a
// file set's journal is left to that set's recovery: its staged files have
// the same form.
void clear_leftovers(const QString& dir)
{
    const QDir d(dir);
    struct stat st {};
    if (::lstat(native(d.filePath(fileset::journal_name())).constData(), &st) == 0)
        return;
    const QStringList names = d.entryList({QStringLiteral(".~*.saving")},
                                          QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& n : names) {
        if (!leftover_name(n))
            continue;
        const QByteArray path = native(d.filePath(n));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &st) == 0
            && st.st_dev == held.st_dev && st.st_ino == held.st_ino)
            ::unlink(path.constData());
        ::close(fd);
    }
}

}  // namespace

PendingFile::PendingFile(QString path) : path_(std::move(path)) {}

PendingFile::~PendingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.isEmpty() && !committed_)
        ::unlink(native(temporary_).constData());
}

bool PendingFile::open(int* err)
{
    if (fd_ >= 0)
        return true;
    const QFileInfo target(path_);
    const QString dir = target.absolutePath();
    const QString named = QDir(dir).filePath(temporary_name(target.fileName()));
    struct stat st {};
    if (::stat(native(path_).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(err, EISDIR);
    clear_leftovers(dir);
    fd_ = ::open(native(dir).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        // Other writers reach the unnamed file through /proc.
        if (::access(fd_link(fd_).constData(), W_OK) == 0) {
            ::flock(fd_, LOCK_EX);  // its name beside the target, while it has one, is not a leftover
            return true;
        }
        ::close(fd_);
        fd_ = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return fail(err, errno);
    }
    // A temporary of that name still there is another writer's, at work.
    fd_ = ::open(native(named).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return fail(err, errno == EEXIST ? EBUSY : errno);
    ::flock(fd_, LOCK_EX);
    temporary_ = named;
    return true;
}

QString PendingFile::writer_path() const
{
    return temporary_.isEmpty() ? QFile::decodeName(fd_link(fd_)) : temporary_;
}

bool PendingFile::write(const QByteArray& bytes, int* err)
{
    if (fd_ < 0)
        return fail(err, EBADF);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    off_t at = off_t(size());
    while (left > 0) {
        const ssize_t n = ::pwrite(fd_, p, size_t(left), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(err, errno);
        }
        if (n == 0)
            return fail(err, ENOSPC);
        p += n;
        left -= n;
        at += n;
    }
    return true;
}

qint64 PendingFile::size() const
{
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
}

QByteArray PendingFile::tail(qint64 n) const
{
    const qint64 end = size();
    const qint64 from = std::max<qint64>(0, end - n);
    QByteArray out(end - from, '\0');
    const ssize_t got = fd_ >= 0 ? ::pread(fd_, out.data(), size_t(out.size()), off_t(from)) : -1;
    return got == out.size() ? out : QByteArray();
}

int PendingFile::refusal() const
{
    if (fd_ < 0)
        return EBADF;
    const off_t end = off_t(size());
    if (::pwrite(fd_, "", 1, end) == 1) {
        (void)::ftruncate(fd_, end);
        return 0;
    }
    return errno;
}

bool PendingFile::commit(int* err)
{
    if (fd_ < 0)
        return fail(err, EBADF);
    const QByteArray target = native(path_);
    struct stat st {};
    if (::stat(target.constData(), &st) == 0)
        ::fchmod(fd_, st.st_mode & 07777);  // the old file's permissions, past the umask
    if (::fsync(fd_) != 0)
        return fail(err, errno);
    const QFileInfo info(path_);
    if (temporary_.isEmpty()) {
        const QByteArray self = fd_link(fd_);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno != EEXIST)
                return fail(err, errno);
            // A file of that name is replaced: linked beside it, then
            // renamed over it in one step.
            const QByteArray beside =
                native(QDir(info.absolutePath()).filePath(temporary_name(info.fileName())));
            ::unlink(beside.constData());
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, beside.constData(), AT_SYMLINK_FOLLOW) != 0)
                return fail(err, errno);
            if (std::rename(beside.constData(), target.constData()) != 0) {
                const int e = errno;
                ::unlink(beside.constData());
                return fail(err, e);
            }
        }
    } else if (std::rename(native(temporary_).constData(), target.constData()) != 0) {
        return fail(err, errno);
    }
    committed_ = true;
    return sync_folder(info.absolutePath(), err);
}

}  // namespace durable
