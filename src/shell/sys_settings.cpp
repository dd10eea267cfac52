/*
 * Loads and saves the settings row with the lowest rowid. read gathers the fields into a local
 * SysRow, checks for Nulls and the port range, and hands the row over only when all checks pass,
 * so a failed read leaves the caller's row as it was. write sends every field back to the same row
 * in one UPDATE, storing flags as -1 or 0. Both report failure through *error.
 */
#include "shell/sys_settings.h"

#include "platform/format.h"
#include "platform/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// The order fixes what each index of SysRow::limits means, and the UPDATE in write lists its
// columns in the same order.
const char* const k_limit_fields[10] = {"Uup", "Udn", "Iup", "Idn", "Pup",
                                        "Pdn", "PFup", "PFdn", "Fup", "Fdn"};

// A stored Boolean is true when its number is not 0 (-1 is what we write).
bool as_bool(const QVariant& v) { return fmt::leading_number(v.toString()) != 0; }

}  // namespace

namespace sys_settings {

bool read(Database& db, SysRow* row, QString* error, QString* details)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT * FROM sys ORDER BY rowid LIMIT 1"));
    if (!q.exec()) {
        *error = QStringLiteral("无法读取设置表 sys：%1").arg(Database::reason(q.lastError()));
        if (details)
            *details = q.lastError().text();
        return false;
    }
    if (!q.next()) {
        *error = QStringLiteral("设置表 sys 中没有记录");
        return false;
    }
    const QSqlRecord rec = q.record();
    QString missing;
    // Remembers the first Null field and carries on; the check after the last get turns it into
    // the error.
    auto get = [&](const char* field) {
        const QVariant v = rec.value(QLatin1String(field));
        if (v.isNull() && missing.isEmpty())
            missing = QLatin1String(field);
        return v;
    };
    SysRow r;
    r.title = get("title").toString();
    r.a3 = as_bool(get("a3"));
    r.dw = as_bool(get("dw"));
    r.taiwei = get("taiwei").toString();
    const QVariant io = get("io");
    r.band = get("band").toString();
    for (int i = 0; i < 10; ++i)
        r.limits[i] = get(k_limit_fields[i]).toFloat();
    r.eddy = get("eddy").toFloat();
    r.edpl = get("edpl").toFloat();
    if (!missing.isEmpty()) {
        *error = QStringLiteral("设置表 sys 的字段 %1 为空").arg(missing);
        return false;
    }
    bool ok = false;
    // Text that is no integer clears ok, so it is refused like a number outside -1..6 instead of
    // passing as port 0.
    r.io = io.toInt(&ok);
    if (!ok || r.io < -1 || r.io > 6) {
        *error = QStringLiteral("设置表 sys 的通讯口 %1 无效").arg(io.toString());
        return false;
    }
    // f2 and b1 bypass get, because a Null there has a default and must not fail the read.
    const QVariant f2 = rec.value(QStringLiteral("f2"));
    r.f2 = f2.isNull() ? 50.0f : f2.toFloat();
    // b1 is read through its text, so only a number not 0 switches alarms on.
    const QVariant b1 = rec.value(QStringLiteral("b1"));
    r.b1 = !b1.isNull() && fmt::leading_number(b1.toString()) != 0;
    *row = r;
    return true;
}

bool write(Database& db, const SysRow& r, QString* error, QString* details)
{
    QSqlQuery q = db.query(
        QStringLiteral("UPDATE sys SET title = ?, a3 = ?, dw = ?, taiwei = ?, io = ?, band = ?,"
                       " Uup = ?, Udn = ?, Iup = ?, Idn = ?, Pup = ?, Pdn = ?, PFup = ?, PFdn = ?,"
                       " Fup = ?, Fdn = ?, eddy = ?, edpl = ?, f2 = ?, b1 = ?"
                       " WHERE rowid = (SELECT min(rowid) FROM sys)"),
        {r.title, r.a3 ? -1 : 0, r.dw ? -1 : 0, r.taiwei, r.io, r.band});
    // These values continue after the six bound above, so they must follow the order of the
    // placeholders: ten limits, eddy, edpl, f2, b1.
    for (float v : r.limits)
        q.addBindValue(double(v));
    q.addBindValue(double(r.eddy));
    q.addBindValue(double(r.edpl));
    q.addBindValue(double(r.f2));
    q.addBindValue(r.b1 ? -1 : 0);
    if (!q.exec()) {
        *error = QStringLiteral("无法保存设置表 sys：%1").arg(Database::reason(q.lastError()));
        if (details)
            *details = q.lastError().text();
        return false;
    }
    // On an empty table the subquery yields Null and the UPDATE succeeds without touching a row,
    // so exec alone does not prove that anything was saved.
    if (q.numRowsAffected() != 1) {
        *error = QStringLiteral("设置表 sys 中没有记录");
        return false;
    }
    return true;
}

}  // namespace sys_settings
