#include "shell/layouts.h"

#include "platform/file_set.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace layouts {

QString file_name(int n) { return QStringLiteral("Layout%1.lay").arg(n); }
QString path(const QString& home, int n) { return QDir(home).filePath(file_name(n)); }
QString default_path(const QString& home) { return QDir(home).filePath(QStringLiteral("Layout.def")); }

QByteArray read(const QString& home, int n)
{
    QString p = path(home, n);
    if (!QFile::exists(p))
        p = default_path(home);
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool write(const QString& home, int n, const QByteArray& state)
{
    QSaveFile f(path(home, n));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(state);
    return f.commit();
}

int restore_factory(const QString& home)
{
    const QDir mode(QDir(home).filePath(QStringLiteral("mode")));
    // The schemes are restored together: a crash leaves all old or all new.
    fileset::recover(home);
    fileset::Replacement set(home);
    int staged = 0;
    for (int n : factory_schemes) {
        QFile src(mode.filePath(file_name(n)));
        if (!src.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = src.readAll();
        if (src.error() != QFileDevice::NoError)
            continue;
        QSaveFile f(set.replace(file_name(n)));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return 0;  // the set removes what was staged
        ++staged;
    }
    if (staged == 0 || !set.install(nullptr) || !set.commit(nullptr))
        return 0;
    set.finish();
    return staged;
}

}  // namespace layouts
