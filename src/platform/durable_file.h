#pragma once
// Writing files so that a save counts as done only when its bytes are on
// the disk. Written with plain system calls, unbuffered, so that a full disk
// shows itself at the write that hits it (Qt's QSaveFile reports success over
// an emptied file when the flush inside commit() fails), and so that the
// reason is the system's own error number, told in Chinese.
#include <QByteArray>
#include <QString>

namespace durable {

// The temporary a replacement of `name` is written to, beside it:
// ".~<name>.saving". Recovery knows it by this name.
QString temporary_name(const QString& name);

// The permissions of a replacement: those of the file it replaces (a new
// file gets the umask's), or those without any for others (a file of
// secrets; a new one is readable by its owner only).
enum class Access { AsBefore, OwnerOnly };

// Replaces the file at path as a whole: the bytes go to its temporary, are
// synced, the temporary is renamed over path and the folder is synced. On
// failure the old file is whole, the temporary is gone and *err holds the
// system's error number.
bool replace_file(const QString& path, const QByteArray& bytes, int* err = nullptr,
                  Access access = Access::AsBefore);
// Writes a file that nothing reads before the caller moves it into place
// (a staging file): written and synced in place; the caller syncs the
// folder after its moves. Like replace_file's temporary, it is never
// written through a link nor into a pipe or device standing under its name
// (not_a_regular_file; a folder gives EISDIR).
bool write_file(const QString& path, const QByteArray& bytes, int* err = nullptr);
// The whole content of a file. Only a regular file (or a link to one) is
// read: a folder fails with EISDIR, a pipe, device or socket with
// not_a_regular_file, so that a read can neither hang on a pipe nor run on
// for ever on a device.
bool read_file(const QString& path, QByteArray* bytes, int* err = nullptr);
constexpr int not_a_regular_file = -1;

// What a name in a folder stands for, a symbolic link taken as itself (not
// what it points to). The file sets and the record files deal in regular
// files only: anything else under one of their names is refused or kept
// aside, never moved over, emptied or removed.
enum class Kind { None, Regular, Folder, Link, Pipe, Device, Socket, Other };
Kind kind_of(const QString& path);
// "<path> 是一个文件夹，不是普通文件" for anything but None and Regular.
QString not_regular(const QString& path, Kind kind);
// Empty when path names nothing or a regular file; otherwise not_regular().
QString irregular(const QString& path);
// Takes every permission of the group and of others off a file that holds
// secrets (password hashes); a file already private is left untouched.
void keep_private(const QString& path);
// Makes the renames and removals inside a folder survive a power cut.
bool sync_folder(const QString& dir, int* err = nullptr);

// The reason for a system error number, in Chinese ("磁盘空间不足").
QString reason(int err);
// "无法写入 <path>：<reason>" and "无法读取 <path>：<reason>".
QString cannot_write(const QString& path, int err);
QString cannot_read(const QString& path, int err);

}  // namespace durable
