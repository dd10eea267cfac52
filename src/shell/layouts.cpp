#include "shell/layouts.h"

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
    int restored = 0;
    for (int n : factory_schemes) {
        QFile src(mode.filePath(file_name(n)));
        if (!src.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = src.readAll();
        if (src.error() != QFileDevice::NoError)
            continue;
        if (write(home, n, bytes))
            ++restored;
    }
    return restored;
}

}  // namespace layouts
