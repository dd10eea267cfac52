#include "records/record_store.h"

#include "records/database.h"
#include "records/record_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <cstdio>
#include <utility>

namespace records {

namespace {

// The number a whole box text denotes: blanks around it are allowed,
// anything else that is not part of the number makes it no number.
std::optional<double> whole_number(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QVariant bound(int box, const QString& text)
{
    if (param_fields()[box].numeric)
        return QVariant(*whole_number(text));
    return QVariant(text);
}

// POSIX rename replaces the target in one step.
bool move_over(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

struct Placed {
    QString target, staged, backup;
    bool had_old = false;
    bool installed = false;
};

// Puts the old files back and removes what this save wrote.
void undo(std::vector<Placed>& files)
{
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (it->installed) {
            if (it->had_old)
                move_over(it->backup, it->target);
            else
                QFile::remove(it->target);
        } else if (it->had_old && !QFileInfo::exists(it->target)) {
            move_over(it->backup, it->target);
        }
        QFile::remove(it->staged);
    }
}

}  // namespace

RecordStore::RecordStore(Database& db, QString home) : db_(db), home_(std::move(home)) {}

bool RecordStore::validate(const RecordRow& row, QString* error)
{
    if (!serial_usable(row.serial(), error))
        return false;
    for (int i = 0; i < kStoredParams; ++i) {
        if (param_fields()[i].numeric && !whole_number(row.boxes[i])) {
            if (error)
                *error = QStringLiteral("%1“%2”不是有效的数字，无法保存！")
                             .arg(QString::fromUtf8(param_fields()[i].caption), row.boxes[i]);
            return false;
        }
    }
    return true;
}

std::optional<bool> RecordStore::exists(const QString& serial, QString* error)
{
    QSqlQuery q = db_.query(QStringLiteral("SELECT 1 FROM fdj WHERE bianhao = ? LIMIT 1"), {serial});
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return q.next();
}

bool RecordStore::write_row(const RecordRow& row, bool insert, const QString& key,
                            const QDate& today, QString* error)
{
    QStringList cols;
    QVariantList values;
    for (int i = 0; i < kStoredParams; ++i) {
        cols << QString::fromLatin1(param_fields()[i].column);
        values << bound(i, row.boxes[i]);
    }
    cols << QStringLiteral("riqi");
    values << QVariant(row.three_phase ? QStringLiteral("True") : QStringLiteral("False"));
    QString sql;
    if (insert) {
        const QString ymd = today.toString(QStringLiteral("yyyyMMdd"));
        cols << QStringLiteral("nian") << QStringLiteral("yue") << QStringLiteral("ri");
        values << ymd.mid(0, 4) << ymd.mid(4, 2) << ymd.mid(6, 2);
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("INSERT INTO fdj (%1) VALUES (%2)")
                  .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        QStringList sets;
        for (const QString& c : cols)
            sets << c + QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE fdj SET %1 WHERE bianhao = ?").arg(sets.join(QLatin1Char(',')));
        values << key;
    }
    // Column names are our own constants; every value is a bound parameter.
    QSqlQuery q(db_.sql());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

RecordStore::Outcome RecordStore::save(const RecordRow& row, bool insert, const QString& key,
                                       const std::vector<RecordFileWriter>& files,
                                       const QDate& today, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (!validate(row, error))
        return Outcome::Failed;
    if (insert) {
        const std::optional<bool> dup = exists(row.serial(), error);
        if (!dup)
            return Outcome::Failed;
        if (*dup) {
            *error = QStringLiteral("此发电机编号重复，请修改后重试！ ");
            return Outcome::Duplicate;
        }
    }

    // 1. Every file to its staging name beside its target.
    std::vector<Placed> placed;
    for (const RecordFileWriter& f : files) {
        Placed p;
        p.target = record_file(home_, f.prefix, row.serial(), error);
        const QString name = QFileInfo(p.target).fileName();
        const QString dir = QFileInfo(p.target).absolutePath();
        p.staged = QDir(dir).filePath(QStringLiteral(".~") + name + QStringLiteral(".saving"));
        p.backup = QDir(dir).filePath(QStringLiteral(".~") + name + QStringLiteral(".old"));
        placed.push_back(p);
        QString why;
        if (!f.write(p.staged, &why)) {
            *error = QStringLiteral("无法写入记录文件 %1：%2").arg(QDir::toNativeSeparators(p.target), why);
            undo(placed);
            return Outcome::Failed;
        }
    }

    // 2. The row, not yet committed.
    QSqlDatabase& sql = db_.sql();
    if (!sql.transaction()) {
        *error = sql.lastError().text();
        undo(placed);
        return Outcome::Failed;
    }
    if (!write_row(row, insert, key, today, error)) {
        sql.rollback();
        undo(placed);
        return Outcome::Failed;
    }

    // 3. The files into place, the old ones kept aside until the commit.
    for (Placed& p : placed) {
        p.had_old = QFileInfo::exists(p.target);
        QFile::remove(p.backup);
        if ((p.had_old && !move_over(p.target, p.backup)) || !move_over(p.staged, p.target)) {
            *error = QStringLiteral("无法写入记录文件 %1").arg(QDir::toNativeSeparators(p.target));
            sql.rollback();
            undo(placed);
            return Outcome::Failed;
        }
        p.installed = true;
    }

    // 4. The row.
    if (!sql.commit()) {
        *error = sql.lastError().text();
        sql.rollback();
        undo(placed);
        return Outcome::Failed;
    }
    for (const Placed& p : placed)
        QFile::remove(p.backup);
    return Outcome::Saved;
}

}  // namespace records
