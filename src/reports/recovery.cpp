/*
 * Times the saves of a running collection's workbook and clears the file away afterwards. A run
 * begins with mark(), each tick() then saves if due, and collection_ended() resets the flags for
 * the next run. A failed save keeps due() true until one succeeds.
 */
#include "reports/recovery.h"

#include "workbook/workbook.h"
#include "reports/report_kinds.h"

#include <QDir>
#include <QFile>
#include <QTime>

namespace reports {

double time_of_day()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

bool RecoverySaver::due() const
{
    if (failing_)
        return true;
    double elapsed = float(now()) - float(last_save_);
    // Midnight passed: from 85000 to 500 gives -84500, plus 86400 is 1900 s, so due.
    if (elapsed < 0)
        elapsed += 86400.0;
    return elapsed > 1800.0;
}

bool RecoverySaver::tick(const Workbook& book, const QString& home)
{
    if (!due())
        return false;
    last_save_ = now();
    const QString path = recovery_path(home);
    QString error;
    if (!book.save(path, &error)) {  // atomic: never half-written
        if (!failing_)
            say(QStringLiteral("恢复文件未能保存（采集继续）：%1").arg(error));
        failing_ = true;
        return false;
    }
    wrote_ = true;
    if (failing_)
        say(QStringLiteral("恢复文件已保存：%1").arg(path));
    failing_ = false;
    return true;
}

void RecoverySaver::say(const QString& text)
{
    told_ = !text.isEmpty();
    if (notice_)
        notice_(text);
}

bool RecoverySaver::collection_ended(const QString& home)
{
    failing_ = false;
    if (told_)
        say({});
    // A file this saver did not write stays on disk.
    if (!wrote_)
        return true;
    wrote_ = false;
    const QString p = recovery_path(home);
    // A file already gone counts as removed.
    return !QFile::exists(p) || QFile::remove(p);
}

QString recovery_path(const QString& home)
{
    return QDir(home).filePath(QString::fromUtf8(recovery_file));
}

bool recovery_exists(const QString& home) { return QFile::exists(recovery_path(home)); }

}  // namespace reports
