#include "platform/database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUuid>
#include <QStringList>

namespace {

const char* const k_schema[] = {
    // One row of settings. Null is allowed by the file; start-up refuses a
    // Null where the program needs a value.
    "CREATE TABLE sys ("
    " title TEXT, a3 INTEGER, dw INTEGER, taiwei TEXT, io INTEGER, band TEXT,"
    " Uup REAL, Udn REAL, Iup REAL, Idn REAL, Pup REAL, Pdn REAL,"
    " PFup REAL, PFdn REAL, Fup REAL, Fdn REAL,"
    " eddy REAL, edpl REAL, f2 REAL, b1 NUMERIC)",
    // Accounts. pass holds a password hash, never the password itself.
    "CREATE TABLE user ("
    " name TEXT COLLATE NOCASE, pass TEXT, level INTEGER)",
    // One row per tested generator set; bianhao is the key and compares
    // without letter case.
    "CREATE TABLE fdj ("
    " xinghao TEXT, bianhao TEXT COLLATE NOCASE, ed_v REAL, ed_f REAL, pt REAL, ct REAL,"
    " yuandongji TEXT, tiaosuqi TEXT, fadianji TEXT, licifangshi TEXT, pf REAL, f2 REAL,"
    " gwendu TEXT, shidu TEXT, daqiyali TEXT, celiangrenyuan TEXT, jiandingrenyuan TEXT,"
    " riqi TEXT, nian TEXT, yue TEXT, ri TEXT)",
    "CREATE INDEX fdj_bianhao ON fdj (bianhao)",
    // The record browser lists the days newest first and reads one day's
    // records at a time: through this index neither takes longer with
    // years of records.
    "CREATE INDEX fdj_date ON fdj (nian, yue, ri, bianhao)",
    // The voltage checks compare phase voltages: a 380 V set's 220 V phase
    // voltage, plus or minus ten per cent.
    "INSERT INTO sys (title, a3, dw, taiwei, io, band,"
    " Uup, Udn, Iup, Idn, Pup, Pdn, PFup, PFdn, Fup, Fdn, eddy, edpl, f2, b1)"
    " VALUES ('发电机组测试', 0, 0, '1', 0, '9600',"
    " 242, 198, 1000, 0, 1000, 0, 1, 0, 52.5, 47.5, 380, 50, 50, 0)",
};

QString new_connection_name()
{
    return QStringLiteral("gentest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

Database::~Database() { close(); }

void Database::close()
{
    if (connection_.isEmpty())
        return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
}

bool Database::open(const QString& path, QString* error)
{
    close();
    QString dummy;
    if (!error)
        error = &dummy;
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("找不到数据库文件 %1").arg(path);
        return false;
    }
    connection_ = new_connection_name();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(path);
    if (!db_.open()) {
        *error = QStringLiteral("无法打开数据库 %1：%2").arg(path, db_.lastError().text());
        close();
        return false;
    }
    path_ = path;
    // A file that is not a database only shows itself on the first read.
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        *error = QStringLiteral("%1 不是有效的数据库：%2").arg(path, q.lastError().text());
        close();
        return false;
    }
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    for (const char* t : {"sys", "user", "fdj"}) {
        if (!tables.contains(QLatin1String(t))) {
            *error = QStringLiteral("数据库 %1 缺少表 %2").arg(path, QLatin1String(t));
            close();
            return false;
        }
    }
    upgrade();
    return true;
}

// Only adds what a later schema has; a file that cannot be written keeps
// working as it is, only slower.
void Database::upgrade()
{
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next() || q.value(0).toInt() >= 2)
        return;
    q.finish();
    if (q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS fdj_date ON fdj (nian, yue, ri, bianhao)")))
        q.exec(QStringLiteral("PRAGMA user_version = 2"));
}

bool Database::create(const QString& path, QString* error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 已存在").arg(path);
        return false;
    }
    const QString name = new_connection_name();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        if (!ok)
            *error = db.lastError().text();
        QSqlQuery q(db);
        if (ok)
            db.transaction();
        for (const char* stmt : k_schema) {
            if (!ok)
                break;
            if (!q.exec(QString::fromUtf8(stmt))) {
                *error = q.lastError().text();
                ok = false;
            }
        }
        if (ok)
            ok = db.commit() && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(schema_version));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QSqlQuery Database::query(const QString& sql, std::initializer_list<QVariant> values)
{
    QSqlQuery q(db_);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q;
}

bool Database::exec(const QString& sql, std::initializer_list<QVariant> values)
{
    QSqlQuery q = query(sql, values);
    if (!q.exec()) {
        error_ = q.lastError().text();
        return false;
    }
    error_.clear();
    return true;
}
