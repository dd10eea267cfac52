#include "platform/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

// Writes all of bytes to fd; a short write that makes no progress is the
// disk refusing.
bool write_all(int fd, const QByteArray& bytes, int* err)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(err, errno);
        }
        if (n == 0)
            return fail(err, ENOSPC);
        p += n;
        left -= n;
    }
    return true;
}

// Opens path for writing from empty, writes, syncs and closes it; the first
// error wins.
bool write_synced(const QString& path, const QByteArray& bytes, mode_t mode, int* err)
{
    // A work file is never a link, and a pipe or device under its name is
    // refused rather than waited on or written into.
    const int fd = ::open(native(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0)
        // ELOOP: a link under the name; ENXIO: a pipe no one reads.
        return fail(err, errno == ELOOP || errno == ENXIO ? not_a_regular_file : errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : not_a_regular_file;
        ::close(fd);
        return fail(err, e);
    }
    bool ok = write_all(fd, bytes, err);
    if (ok && ::fsync(fd) != 0)
        ok = fail(err, errno);
    if (::close(fd) != 0 && ok)
        ok = fail(err, errno);
    return ok;
}

}  // namespace

QString temporary_name(const QString& name)
{
    return QStringLiteral(".~") + name + QStringLiteral(".saving");
}

bool write_file(const QString& path, const QByteArray& bytes, int* err)
{
    return write_synced(path, bytes, 0666, err);
}

bool replace_file(const QString& path, const QByteArray& bytes, int* err, Access access)
{
    const QFileInfo target(path);
    const QString dir = target.absolutePath();
    const QString temp = QDir(dir).filePath(temporary_name(target.fileName()));
    // The new file keeps the old one's permissions.
    mode_t mode = 0666;
    struct stat st {};
    const bool had = ::stat(native(path).constData(), &st) == 0;
    if (had)
        mode = st.st_mode & 07777;
    if (access == Access::OwnerOnly)
        mode &= ~mode_t(077);
    if (!write_synced(temp, bytes, mode, err)) {
        ::unlink(native(temp).constData());
        return false;
    }
    // Past the umask, as it was; and a temporary left over from an earlier
    // try keeps no wider permissions than asked.
    if (had || access == Access::OwnerOnly)
        ::chmod(native(temp).constData(), mode);
    if (std::rename(native(temp).constData(), native(path).constData()) != 0) {
        const int e = errno;
        ::unlink(native(temp).constData());
        return fail(err, e);
    }
    return sync_folder(dir, err);
}

bool read_file(const QString& path, QByteArray* bytes, int* err)
{
    // Not blocking, so that opening a pipe returns at once instead of
    // waiting for a writer; what is opened is then looked at before reading.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(err, errno);
    QByteArray out;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(err, e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(err, S_ISDIR(st.st_mode) ? EISDIR : not_a_regular_file);
    }
    if (st.st_size > 0)
        out.reserve(qsizetype(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            ::close(fd);
            return fail(err, e);
        }
        if (n == 0)
            break;
        out.append(buf, qsizetype(n));
    }
    ::close(fd);
    if (bytes)
        *bytes = std::move(out);
    return true;
}

Kind kind_of(const QString& path)
{
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        return Kind::None;
    if (S_ISREG(st.st_mode)) return Kind::Regular;
    if (S_ISDIR(st.st_mode)) return Kind::Folder;
    if (S_ISLNK(st.st_mode)) return Kind::Link;
    if (S_ISFIFO(st.st_mode)) return Kind::Pipe;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return Kind::Device;
    if (S_ISSOCK(st.st_mode)) return Kind::Socket;
    return Kind::Other;
}

QString not_regular(const QString& path, Kind kind)
{
    QString what;
    switch (kind) {
    case Kind::Folder: what = QStringLiteral("文件夹"); break;
    case Kind::Link: what = QStringLiteral("符号链接"); break;
    case Kind::Pipe: what = QStringLiteral("命名管道"); break;
    case Kind::Device: what = QStringLiteral("设备文件"); break;
    case Kind::Socket: what = QStringLiteral("套接字"); break;
    case Kind::None:
    case Kind::Regular:
    case Kind::Other: what = QStringLiteral("特殊文件"); break;
    }
    return QStringLiteral("%1 是一个%2，不是普通文件").arg(QDir::toNativeSeparators(path), what);
}

QString irregular(const QString& path)
{
    const Kind k = kind_of(path);
    return k == Kind::None || k == Kind::Regular ? QString() : not_regular(path, k);
}

void keep_private(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions now = QFile::permissions(path);
    if (now & others)
        QFile::setPermissions(path, now & ~others);
}

bool sync_folder(const QString& dir, int* err)
{
    const int fd = ::open(native(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(err, errno);
    // A file system that cannot sync a folder (EINVAL) keeps its renames
    // anyway; only a real failure counts.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int e = errno;
    ::close(fd);
    return ok || fail(err, e);
}

QString reason(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘空间不足");
    case EFBIG: return QStringLiteral("文件超出系统允许的大小");
    case EACCES:
    case EPERM: return QStringLiteral("没有访问权限");
    case EROFS: return QStringLiteral("磁盘为只读");
    case ENOENT: return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR: return QStringLiteral("路径中有不是文件夹的部分");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case EIO: return QStringLiteral("磁盘读写出错");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("文件正被占用");
    case ENAMETOOLONG: return QStringLiteral("文件名过长");
    case EMFILE:
    case ENFILE: return QStringLiteral("打开的文件过多");
    case ENOMEM: return QStringLiteral("内存不足");
    case EEXIST: return QStringLiteral("文件已存在");
    case ELOOP: return QStringLiteral("符号链接层数过多");
    case EXDEV: return QStringLiteral("不能跨磁盘移动");
    case EINVAL: return QStringLiteral("文件名或参数无效");
    case not_a_regular_file: return QStringLiteral("这不是普通文件（而是链接、管道、设备等）");
    default: return QStringLiteral("系统错误 %1").arg(err);
    }
}

QString cannot_write(const QString& path, int err)
{
    return QStringLiteral("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), reason(err));
}

QString cannot_read(const QString& path, int err)
{
    return QStringLiteral("无法读取 %1：%2").arg(QDir::toNativeSeparators(path), reason(err));
}

}  // namespace durable
