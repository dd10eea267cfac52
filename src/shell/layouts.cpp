/*
 * Finds, reads, replaces and restores the layout files of the display schemes in the home folder.
 * read and write handle one scheme through path(). restore_factory works on the whole set: it
 * first settles an earlier interrupted restore, then loads the factory copies into memory, stages
 * them and swaps them in together.
 */
#include "shell/layouts.h"

#include "platform/durable_file.h"
#include "platform/file_set.h"

#include <QDir>
#include <QFile>
#include <vector>

namespace layouts {

QString file_name(int n) { return QStringLiteral("Layout%1.lay").arg(n); }
QString path(const QString& home, int n) { return QDir(home).filePath(file_name(n)); }
QString default_path(const QString& home) { return QDir(home).filePath(QStringLiteral("Layout.def")); }

QByteArray read(const QString& home, int n)
{
    QString p = path(home, n);
    // Only a missing file falls back to Layout.def; one that exists but cannot be opened yields
    // empty bytes.
    if (!QFile::exists(p))
        p = default_path(home);
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool write(const QString& home, int n, const QByteArray& state, QString* error)
{
    int err = 0;
    if (durable::replace_file(path(home, n), state, &err))
        return true;
    if (error)
        *error = durable::cannot_write(path(home, n), err);
    return false;
}

Restored restore_factory(const QString& home)
{
    Restored out;
    const QDir mode(QDir(home).filePath(QStringLiteral("mode")));
    // The schemes are restored together: a crash leaves all old or all new.
    const fileset::Recovered before = fileset::recover(home);
    // Taken over before the problems are looked at, so the caller learns of it on failure too.
    out.kept = before.kept;
    if (!before.problems.isEmpty()) {
        out.error = before.problems.join(QLatin1Char('\n'));
        return out;
    }
    struct Staged {
        QString name;
        QByteArray bytes;
    };
    std::vector<Staged> staged;
    for (int n : factory_schemes) {
        const QString src = mode.filePath(file_name(n));
        QByteArray bytes;
        int err = 0;
        if (!durable::read_file(src, &bytes, &err)) {
            // An unreadable copy drops only its own scheme: with 32 unreadable, the other seven
            // are staged and restored becomes 7.
            out.missing << durable::cannot_read(src, err);
            continue;
        }
        staged.push_back({file_name(n), bytes});
    }
    if (staged.empty()) {
        out.error = QStringLiteral("没有可用的出厂布局文件");
        return out;
    }
    fileset::Replacement set(home);
    std::vector<QString> paths;
    // Keeps paths in step with staged, so that index i below means the same scheme in both.
    for (const Staged& s : staged)
        paths.push_back(set.replace(s.name));
    if (!set.begin(&out.error))
        return out;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        int err = 0;
        if (!durable::write_file(paths[i], staged[i].bytes, &err)) {
            // The message names the file the user knows, not its staging copy.
            out.error = durable::cannot_write(QDir(home).filePath(staged[i].name), err);
            return out;  // the set removes what was staged
        }
    }
    if (!set.install(&out.error) || !set.commit(&out.error))
        return out;
    set.finish();
    // Set only after the commit, so every early return leaves it at 0.
    out.restored = int(staged.size());
    return out;
}

}  // namespace layouts
