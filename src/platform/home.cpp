/*
 * Finds the program's folder, fills an empty one from the factory files, and turns typed names
 * into paths inside a folder. resolve only works out the path; prepare then creates the folder
 * and, if it was empty, moves a staged copy of the factory files into it. Hidden entries count as
 * content, so the lock file HomeLock makes must not be in a new folder before prepare has run, or
 * no factory files arrive. Nothing is kept between calls.
 */
#include "platform/home.h"

#include "platform/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace home {

// A relative argument or GENTEST_HOME is taken from the current directory: "run" in /tmp gives
// /tmp/run. A variable set to nothing counts as unset.
QString resolve(const QString& from_args)
{
    if (!from_args.isEmpty())
        return QDir(from_args).absolutePath();
    const QString env = qEnvironmentVariable("GENTEST_HOME");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(data).filePath(QStringLiteral("gentest"));
}

QString factory_dir()
{
    // A build tree keeps them beside the program; an install puts them
    // under share/gentest (cmake --install).
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString beside = bin.filePath(QStringLiteral("factory"));
    const QString installed = bin.filePath(QStringLiteral("../share/gentest/factory"));
    // The folder beside the program wins when both exist, and is also the answer when neither
    // does, so prepare's message names that one. cleanPath folds the "..": a program in /usr/bin
    // gives /usr/share/gentest/factory.
    if (!QDir(beside).exists() && QDir(installed).exists())
        return QDir::cleanPath(installed);
    return beside;
}

static bool copy_tree(const QString& from, const QString& to, QString* error)
{
    QDir src(from);
    // Only files are listed, so an empty subfolder is not recreated; the others come from the
    // mkpath on each target's parent. QFile::copy refuses an existing target, so the destination
    // has to start empty.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = src.relativeFilePath(file);
        const QString target = QDir(to).filePath(rel);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target)) {
            *error = QStringLiteral("无法写入程序文件夹 %1").arg(QDir::toNativeSeparators(to));
            return false;
        }
    }
    return true;
}

bool prepare(const QString& dir, const QString& factory, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    QDir d(dir);
    const bool empty = !d.exists() || d.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("无法创建程序文件夹 %1").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    if (!QFileInfo(dir).isWritable()) {
        *error = QStringLiteral("程序文件夹 %1 不可写").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // A folder with any content is taken as already set up: nothing is added or replaced, and the
    // factory folder need not even exist.
    if (!empty)
        return true;
    if (!QFileInfo(factory).isDir()) {
        *error = QStringLiteral("找不到出厂文件夹 %1").arg(QDir::toNativeSeparators(factory));
        return false;
    }
    // Stage the copy inside the home itself so the final moves are renames
    // on one file system.
    QTemporaryDir stage(QDir(dir).filePath(QStringLiteral(".factory-XXXXXX")));
    if (!stage.isValid()) {
        *error = QStringLiteral("无法写入程序文件夹 %1").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // copy_tree names the staging folder in its message, so the text is set again here with the
    // home.
    if (!copy_tree(factory, stage.path(), error)) {
        *error = QStringLiteral("无法写入程序文件夹 %1").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // The database holds the accounts' password hashes: the home's copy is
    // its owner's alone from the start (the stage is too).
    const QString db = QDir(stage.path()).filePath(QLatin1String(Database::file_name));
    if (QFileInfo::exists(db))
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QStringList entries = QDir(stage.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList moved;
    for (const QString& e : entries) {
        // QDir::rename does not overwrite, so a name already taken in the home ends the move.
        // Entries moved back into the stage are deleted with it when this function returns.
        if (!QDir().rename(QDir(stage.path()).filePath(e), d.filePath(e))) {
            for (const QString& m : moved)  // undo: the home goes back to empty
                QDir().rename(d.filePath(m), QDir(stage.path()).filePath(m));
            *error = QStringLiteral("无法写入程序文件夹 %1").arg(QDir::toNativeSeparators(dir));
            return false;
        }
        moved << e;
    }
    return true;
}

bool is_safe_name(const QString& name)
{
    // ".." is refused anywhere in the name, so "a..b" fails too, while ".a" passes.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

QString file_in(const QString& dir, const QString& name)
{
    return is_safe_name(name) ? QDir(dir).filePath(name) : QString();
}

}  // namespace home
