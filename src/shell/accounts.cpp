/*
 * Keeps the operator accounts as rows of the user table, reached through db_. Accounts are looked
 * up by name, while password checks, updates and removals go by rowid, so a rename still addresses
 * the same row. A password is hashed before it is written. add, update and remove put the reason
 * for a failure in error_ and do not clear it on success, so it has meaning only after a false
 * return.
 */
#include "shell/accounts.h"

#include "platform/password.h"
#include "platform/database.h"

#include <QSqlError>

QStringList Accounts::names()
{
    QStringList out;
    QSqlQuery q = db_.query(QStringLiteral("SELECT name FROM user ORDER BY rowid"));
    if (q.exec())
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// Should a name occur twice, the lowest rowid wins; a failed query looks the same as an unknown
// name.
std::optional<Account> Accounts::find(const QString& name)
{
    QSqlQuery q = db_.query(
        QStringLiteral("SELECT rowid, name, level FROM user WHERE name = ? ORDER BY rowid LIMIT 1"),
        {name});
    if (!q.exec() || !q.next())
        return std::nullopt;
    return Account{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt()};
}

namespace {
QString cannot_save_password()
{
    const QString why = password::unavailable();
    return why.isEmpty() ? QStringLiteral("无法保存密码！") : QStringLiteral("无法保存密码！%1").arg(why);
}
}  // namespace

password::Check Accounts::check_password(qint64 rowid, const QString& pw)
{
    QSqlQuery q = db_.query(QStringLiteral("SELECT pass FROM user WHERE rowid = ?"), {rowid});
    // An unknown rowid or a failed query counts as a wrong password.
    if (!q.exec() || !q.next())
        return password::Check::Mismatch;
    return password::check(q.value(0).toString(), pw);
}

bool Accounts::name_taken(const QString& name, qint64 except_rowid)
{
    // update passes the row's own rowid, so an account that keeps its name does not clash with
    // itself.
    QSqlQuery q = db_.query(QStringLiteral("SELECT count(*) FROM user WHERE name = ? AND rowid <> ?"),
                            {name, except_rowid});
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

bool Accounts::add(const QString& name, const QString& pw, int level)
{
    if (name.trimmed().isEmpty()) {
        error_ = QStringLiteral("请输入操作员名称！");
        return false;
    }
    if (name_taken(name, -1)) {
        error_ = QStringLiteral("操作员“%1”已存在！").arg(name);
        return false;
    }
    const QString h = password::hash(pw);
    // An empty hash means hashing failed, so no row is inserted.
    if (h.isEmpty()) {
        error_ = cannot_save_password();
        return false;
    }
    if (!db_.exec(QStringLiteral("INSERT INTO user (name, pass, level) VALUES (?, ?, ?)"),
                  {name, h, level})) {
        error_ = db_.error();
        return false;
    }
    return true;
}

bool Accounts::update(qint64 rowid, const QString& name, const QString& new_pw, int level)
{
    if (name.trimmed().isEmpty()) {
        error_ = QStringLiteral("请输入操作员名称！");
        return false;
    }
    if (name_taken(name, rowid)) {
        error_ = QStringLiteral("操作员“%1”已存在！").arg(name);
        return false;
    }
    bool ok;
    // An empty new password leaves the stored hash as it is and changes only name and level.
    if (new_pw.isEmpty()) {
        ok = db_.exec(QStringLiteral("UPDATE user SET name = ?, level = ? WHERE rowid = ?"),
                      {name, level, rowid});
    } else {
        const QString h = password::hash(new_pw);
        if (h.isEmpty()) {
            error_ = cannot_save_password();
            return false;
        }
        ok = db_.exec(QStringLiteral("UPDATE user SET name = ?, pass = ?, level = ? WHERE rowid = ?"),
                      {name, h, level, rowid});
    }
    if (!ok)
        error_ = db_.error();
    return ok;
}

bool Accounts::remove(qint64 rowid)
{
    // A rowid without a row is no SQL error, so true does not prove that an account was deleted.
    if (!db_.exec(QStringLiteral("DELETE FROM user WHERE rowid = ?"), {rowid})) {
        error_ = db_.error();
        return false;
    }
    return true;
}
