#include "records/record_store.h"

#include "platform/database.h"
#include "platform/durable_file.h"
#include "platform/format.h"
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

// The number a box's text denotes, read as every number box reads it
// (fmt::typed_float): leaving the box and 确定 took it the same way.
fmt::TypedFloat whole_number(const QString& text)
{
    return fmt::typed_float(text);
}

QVariant bound(int box, const QString& text)
{
    if (param_fields()[box].numeric)
        return QVariant(whole_number(text).value);
    return QVariant(text);
}

}  // namespace

RecordStore::RecordStore(Database& db, QString home) : db_(db), home_(std::move(home)) {}

bool RecordStore::validate(const RecordRow& row, QString* error)
{
    if (!serial_usable(row.serial(), error))
        return false;
    for (int i = 0; i < kStoredParams; ++i) {
        if (!param_fields()[i].numeric)
            continue;
        if (const fmt::TypedFloat t = whole_number(row.boxes[i]); !t.ok()) {
            if (error)
                *error = QString::fromUtf8(param_fields()[i].caption) + t.reason + QStringLiteral("，无法保存！");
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
            *error = db_.read_failure(q.lastError());
        return std::nullopt;
    }
    return q.next();
}

QString RecordStore::database_failure(const QSqlError& e) const
{
    // A refusal of our own constraints speaks for itself; anything else
    // names the database.
    if (Database::own_refusal(e))
        return Database::reason(e) + QStringLiteral("，记录未保存！");
    return QStringLiteral("无法写入数据库 %1：%2")
        .arg(QDir::toNativeSeparators(db_.path()), Database::reason(e));
}

bool RecordStore::write_row(const RecordRow& row, bool insert, const QString& key,
                            const QDate& today, QString* error, bool* no_row)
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
        *error = database_failure(q.lastError());
        return false;
    }
    *no_row = !insert && q.numRowsAffected() == 0;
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
        *error = database_failure(q.lastError());
        return false;
    }
    QSqlQuery ins = db_.query(QStringLiteral("INSERT INTO commit_marks (token) VALUES (?)"), {token});
    if (!ins.exec()) {
        *error = database_failure(ins.lastError());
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

bool RecordStore::recover(fileset::Sweep sweep, QString* error, QStringList* kept)
{
    const fileset::Recovered r = fileset::recover(
        record_folder(home_), [this](const QString& token) { return committed(token); }, sweep);
    if (kept)
        *kept << r.kept;
    if (r.problems.isEmpty())
        return true;
    if (error)
        *error = r.problems.join(QLatin1Char('\n'));
    return false;
}

bool RecordStore::recover(QString* error, QStringList* kept) { return recover(fileset::Sweep::No, error, kept); }

bool RecordStore::recover_at_start(QString* error, QStringList* kept)
{
    // Only versions before the journal of one name left journals and
    // staging files that no journal names; the folder is listed once, when
    // such a version's database is first opened.
    const bool earlier = db_.opened_version() > 0 && db_.opened_version() < 2;
    return recover(earlier ? fileset::Sweep::Yes : fileset::Sweep::No, error, kept);
}

QStringList RecordStore::take_kept() { return std::exchange(kept_, {}); }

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
        *error = sql.lastError().isValid() && !sql.lastError().nativeErrorCode().isEmpty()
                     ? database_failure(sql.lastError())
                     : QStringLiteral("无法写入数据库 %1：提交被中止")
                           .arg(QDir::toNativeSeparators(db_.path()));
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
    if (!validate(row, error))
        return Outcome::Failed;
    // An earlier set settled here goes on to this save, whatever it kept
    // aside on the way (the caller tells that).
    if (!recover(error, &kept_)) {
        *error = QStringLiteral("上次中断的保存未能处理，记录未保存：\n%1").arg(*error);
        return Outcome::Failed;
    }
    if (insert) {
        const std::optional<bool> dup = exists(row.serial(), error);
        if (!dup)
            return Outcome::Failed;
        if (*dup) {
            *error = QStringLiteral("此发电机编号重复，请修改后重试！ ");
            return Outcome::Duplicate;
        }
    }

    // A folder, link or pipe under a record file's name is the user's: the
    // save neither moves it aside nor writes through it.
    for (const RecordFileWriter& f : files) {
        if (const QString why = durable::irregular(record_file(home_, f.prefix, row.serial()));
            !why.isEmpty()) {
            *error = QStringLiteral("无法保存记录：%1，请将它移走后重试。").arg(why);
            return Outcome::Failed;
        }
    }

    // 1. The row and the token, not yet committed: a row the database
    //    refuses or an update without its row ends the save before any file.
    fileset::Replacement set(record_folder(home_), fileset::Replacement::CommitBy::Caller);
    watch(set);
    QSqlDatabase& sql = db_.sql();
    if (!sql.transaction()) {
        *error = database_failure(sql.lastError());
        return Outcome::Failed;
    }
    bool no_row = false;
    if (!step(Step::Row)) {
        *error = QStringLiteral("无法写入数据库 %1：写入被中止").arg(QDir::toNativeSeparators(db_.path()));
        sql.rollback();
        return Outcome::Failed;
    }
    if (!write_row(row, insert, key, today, error, &no_row) || no_row
        || !mark(set.token(), error)) {
        sql.rollback();
        return no_row ? Outcome::NoRow : Outcome::Failed;
    }

    // 2. The journal names every file, then each is written to its staging
    //    name beside its target; the set removes them on any early return.
    std::vector<QString> targets;
    std::vector<QString> staged;
    for (const RecordFileWriter& f : files) {
        targets.push_back(record_file(home_, f.prefix, row.serial(), error));
        staged.push_back(set.replace(QFileInfo(targets.back()).fileName()));
    }
    if (!set.begin(error)) {
        sql.rollback();
        return Outcome::Failed;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        QString why = QStringLiteral("写入被中止");
        if (!step(Step::Write, files[i].prefix) || !files[i].write(staged[i], &why)) {
            *error = QStringLiteral("无法写入记录文件 %1：%2")
                         .arg(QDir::toNativeSeparators(targets[i]), why);
            sql.rollback();
            return Outcome::Failed;
        }
    }

    // 3. The files into place, the commit.
    return commit(set, error) ? Outcome::Saved : Outcome::Failed;
}

bool RecordStore::remove(const QString& serial, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (!recover(error, &kept_)) {
        *error = QStringLiteral("上次中断的保存未能处理：\n%1").arg(*error);
        return false;
    }
    fileset::Replacement set(record_folder(home_), fileset::Replacement::CommitBy::Caller);
    watch(set);
    // A serial that cannot name a file in qx97 has no files to remove; it
    // must never reach a path outside the folder.
    // Something that is not a regular file under one of its names would
    // stay behind a delete that said it was done: the record stays whole.
    if (serial_usable(serial)) {
        for (const char* p : kDeleteOrder) {
            const QString path = record_file(home_, QLatin1String(p), serial);
            if (const QString why = durable::irregular(path); !why.isEmpty()) {
                *error = why + QStringLiteral("，请将它移走后重试");
                return false;
            }
            if (durable::kind_of(path) == durable::Kind::Regular)
                set.remove(QFileInfo(path).fileName());
        }
    }
    QSqlDatabase& sql = db_.sql();
    if (!sql.transaction()) {
        *error = database_failure(sql.lastError());
        return false;
    }
    QSqlQuery del = db_.query(QStringLiteral("DELETE FROM fdj WHERE bianhao = ?"), {serial});
    if (!step(Step::Row)) {
        *error = QStringLiteral("无法写入数据库 %1：写入被中止").arg(QDir::toNativeSeparators(db_.path()));
        sql.rollback();
        return false;
    }
    if (!del.exec()) {
        *error = database_failure(del.lastError());
        sql.rollback();
        return false;
    }
    if (!mark(set.token(), error)) {
        sql.rollback();
        return false;
    }
    return commit(set, error);
}

}  // namespace records
