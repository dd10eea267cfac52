#include "records/record_store.h"

#include "platform/database.h"
#include "records/record_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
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

void RecordStore::watch(fileset::Replacement& set) const
{
    if (!hook)
        return;
    set.hook = [this](fileset::Step s, const QString& name) {
        switch (s) {
        case fileset::Step::Journal: return step(Step::Journal, name);
        case fileset::Step::MoveAside: return step(Step::MoveAside, name);
        case fileset::Step::MoveIn: return step(Step::MoveIn, name);
        case fileset::Step::Finish: return step(Step::Finish, name);
        case fileset::Step::Commit: break;  // the database commits, not the journal
        }
        return true;
    };
}

bool RecordStore::mark(const QString& token, QString* error)
{
    // The last committed save's token: recovery compares a journal's with it.
    QSqlQuery q(db_.sql());
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS commit_marks (token TEXT)"))
        || !q.exec(QStringLiteral("DELETE FROM commit_marks"))) {
        *error = q.lastError().text();
        return false;
    }
    QSqlQuery ins = db_.query(QStringLiteral("INSERT INTO commit_marks (token) VALUES (?)"), {token});
    if (!ins.exec()) {
        *error = ins.lastError().text();
        return false;
    }
    return true;
}

std::optional<bool> RecordStore::committed(const QString& token)
{
    QSqlQuery t = db_.query(
        QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'commit_marks'"));
    if (!t.exec())
        return std::nullopt;
    if (!t.next())
        return false;  // no save ever committed with a journal
    QSqlQuery q = db_.query(QStringLiteral("SELECT 1 FROM commit_marks WHERE token = ?"), {token});
    if (!q.exec())
        return std::nullopt;
    return q.next();
}

bool RecordStore::recover(QString* error)
{
    const fileset::Recovered r = fileset::recover(
        record_folder(home_), [this](const QString& token) { return committed(token); });
    if (r.problems.isEmpty())
        return true;
    if (error)
        *error = r.problems.join(QLatin1Char('\n'));
    return false;
}

// The row is written inside an open transaction, the files are installed:
// the commit settles both.
bool RecordStore::commit(fileset::Replacement& set, QString* error)
{
    QSqlDatabase& sql = db_.sql();
    if (!set.install(error)) {
        sql.rollback();
        return false;
    }
    if (!step(Step::Commit) || !sql.commit()) {
        *error = sql.lastError().text();
        if (error->isEmpty())
            *error = QStringLiteral("数据库提交失败");
        sql.rollback();
        set.roll_back();
        return false;
    }
    set.finish();
    return true;
}

RecordStore::Outcome RecordStore::save(const RecordRow& row, bool insert, const QString& key,
                                       const std::vector<RecordFileWriter>& files,
                                       const QDate& today, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (!validate(row, error) || !recover(error))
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

    // 1. Every file to its staging name beside its target; the set removes
    //    them again on any early return.
    fileset::Replacement set(record_folder(home_), fileset::Replacement::CommitBy::Caller);
    watch(set);
    for (const RecordFileWriter& f : files) {
        const QString target = record_file(home_, f.prefix, row.serial(), error);
        const QString staged = set.replace(QFileInfo(target).fileName());
        QString why = QStringLiteral("写入被中止");
        if (!step(Step::Write, f.prefix) || !f.write(staged, &why)) {
            *error = QStringLiteral("无法写入记录文件 %1：%2").arg(QDir::toNativeSeparators(target), why);
            return Outcome::Failed;
        }
    }

    // 2. The row and the token, not yet committed.
    QSqlDatabase& sql = db_.sql();
    if (!sql.transaction()) {
        *error = sql.lastError().text();
        return Outcome::Failed;
    }
    if (!step(Step::Row) || !write_row(row, insert, key, today, error)
        || !mark(set.token(), error)) {
        if (error->isEmpty())
            *error = QStringLiteral("无法写入数据库");
        sql.rollback();
        return Outcome::Failed;
    }

    // 3. The journal, the files into place, the commit.
    return commit(set, error) ? Outcome::Saved : Outcome::Failed;
}

bool RecordStore::remove(const QString& serial, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (!recover(error))
        return false;
    fileset::Replacement set(record_folder(home_), fileset::Replacement::CommitBy::Caller);
    watch(set);
    // A serial that cannot name a file in qx97 has no files to remove; it
    // must never reach a path outside the folder.
    if (serial_usable(serial)) {
        for (const char* p : kDeleteOrder) {
            const QString path = record_file(home_, QLatin1String(p), serial);
            if (QFileInfo(path).isFile())
                set.remove(QFileInfo(path).fileName());
        }
    }
    QSqlDatabase& sql = db_.sql();
    if (!sql.transaction()) {
        *error = sql.lastError().text();
        return false;
    }
    QSqlQuery del = db_.query(QStringLiteral("DELETE FROM fdj WHERE bianhao = ?"), {serial});
    if (!step(Step::Row) || !del.exec() || !mark(set.token(), error)) {
        if (error->isEmpty())
            *error = del.lastError().text();
        if (error->isEmpty())
            *error = QStringLiteral("无法写入数据库");
        sql.rollback();
        return false;
    }
    return commit(set, error);
}

}  // namespace records
