#include "platform/file_set_settle.h"

#include "platform/file_set.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>

namespace fileset::settle {

bool move_over(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Renames what is not a regular file, found under one of a set's names,
// out of the set's way to "<base>.kept-<time>" beside it, and says so in
// notes: a folder, link or pipe is the user's, never the set's to remove or
// overwrite, and once renamed it no longer stops this set or any later one.
// false (noted too) when even the rename fails.
bool keep_aside(const QDir& d, const QString& name, const QString& base, QStringList* notes)
{
    const QString from = d.filePath(name);
    const QString what = durable::not_regular(from, kind(from));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString to = d.filePath(base + QStringLiteral(".kept-") + stamp);
    for (int n = 2; present(to); ++n)
        to = d.filePath(base + QStringLiteral(".kept-%1-%2").arg(stamp).arg(n));
    if (!move_over(from, to)) {
        const int e = errno;
        if (notes)
            *notes << QStringLiteral("%1，无法移开：%2").arg(what, durable::reason(e));
        return false;
    }
    if (notes)
        *notes << QStringLiteral("%1，未作处理，已改名为 %2 保留；此后的保存照常进行。")
                      .arg(what, QDir::toNativeSeparators(to));
    return true;
}

// Clears a work name of the set: a regular file (or nothing) is removed,
// anything else is kept aside.
bool clear(const QDir& d, const QString& name, const QString& base, QStringList* notes)
{
    switch (kind(d.filePath(name))) {
    case Kind::None: return true;
    case Kind::Regular: return QFile::remove(d.filePath(name));
    default: return keep_aside(d, name, base, notes);
    }
}

// The staged file and the temporary a writer may have left for it.
bool remove_staged(const QDir& d, const QString& name, QStringList* notes)
{
    const QString staged = staging_name(name);
    return clear(d, durable::temporary_name(staged), name, notes) && clear(d, staged, name, notes);
}

// Puts the old files back and removes the new ones; true when all went.
bool undo(const QDir& d, const std::vector<JournalEntry>& entries, QStringList* notes)
{
    bool ok = true;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const QString target = d.filePath(it->name);
        const QString backup = d.filePath(backup_name(it->name));
        const Kind old = kind(backup);
        if (old != Kind::None) {
            // Whatever stands at the name came after the old one went aside:
            // the set's new file goes, anything else is kept aside. (A file
            // renames over a file; what is no file, which earlier versions
            // moved aside too, needs the name free.)
            const Kind now = kind(target);
            if (now == Kind::Regular && old != Kind::Regular)
                ok = QFile::remove(target) && ok;
            else if (now != Kind::None && now != Kind::Regular)
                ok = keep_aside(d, it->name, it->name, notes) && ok;
            ok = move_over(backup, target) && ok;
        } else if (it->replace && !it->had_old && kind(target) == Kind::Regular) {
            ok = QFile::remove(target) && ok;  // only this set put a file there
        }
        ok = remove_staged(d, it->name, notes) && ok;
    }
    durable::sync_folder(d.path());
    return ok;
}

// Completes a committed set: every new file in place, the old copies gone.
bool complete(const QDir& d, const std::vector<JournalEntry>& entries, QStringList* notes)
{
    bool ok = true;
    for (const JournalEntry& e : entries) {
        const QString staged = d.filePath(staging_name(e.name));
        bool moved = true;
        if (e.replace && kind(staged) == Kind::Regular) {
            if (const Kind now = kind(d.filePath(e.name)); now != Kind::None && now != Kind::Regular)
                ok = keep_aside(d, e.name, e.name, notes) && ok;
            moved = move_over(staged, d.filePath(e.name));
            ok = moved && ok;
        }
        if (moved)  // a new file that could not go in is not thrown away
            ok = remove_staged(d, e.name, notes) && ok;
        ok = clear(d, backup_name(e.name), e.name, notes) && ok;
    }
    durable::sync_folder(d.path());
    return ok;
}

}  // namespace fileset::settle
