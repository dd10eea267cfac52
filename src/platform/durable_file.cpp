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
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return fail(err, errno);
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
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(err, errno);
    QByteArray out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(err, EISDIR);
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
