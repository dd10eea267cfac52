#include "platform/database.h"

#include "platform/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <QSqlError>
#include <QUuid>
#include <QStringList>

namespace {

// A record without a serial number could not be named, loaded or found: the
// database refuses it, whoever writes the row.
const char* const k_serial_given_insert =
    "CREATE TRIGGER IF NOT EXISTS fdj_serial_given_on_insert BEFORE INSERT ON fdj"
    " WHEN NEW.bianhao IS NULL OR trim(NEW.bianhao) = ''"
    " BEGIN SELECT RAISE(ABORT, '发电机编号不能为空'); END";
const char* const k_serial_given_update =
    "CREATE TRIGGER IF NOT EXISTS fdj_serial_given_on_update BEFORE UPDATE ON fdj"
    " WHEN NEW.bianhao IS NULL OR trim(NEW.bianhao) = ''"
    " BEGIN SELECT RAISE(ABORT, '发电机编号不能为空'); END";

// The record browser lists the days newest first and reads one day's records
// at a time: through this index neither takes longer with years of records.
const char* const k_date_index = "CREATE INDEX IF NOT EXISTS fdj_date ON fdj (nian, yue, ri, bianhao)";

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
    k_serial_given_insert,
    k_serial_given_update,
    k_date_index,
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

int primary_code(const QSqlError& e)
{
    bool numeric = false;
    const int code = e.nativeErrorCode().toInt(&numeric) & 0xff;
    return numeric ? code : -1;
}

// Why the file could not be opened: most often it is not the program's to
// read and write.
QString open_reason(const QString& path, const QSqlError& e)
{
    const QFileInfo f(path);
    if (!f.isReadable() || !f.isWritable() || !QFileInfo(f.absolutePath()).isWritable())
        return QStringLiteral("没有访问权限");
    return Database::reason(e);
}

// Why the first read of an opened file failed, in a whole sentence.
QString first_read_failure(const QString& path, const QSqlError& e)
{
    switch (primary_code(e)) {
    case 5:  // SQLITE_BUSY: another program's transaction holds the file
    case 6:  // SQLITE_LOCKED
        return QStringLiteral("无法打开数据库 %1：数据库正被其他程序占用，请关闭后重试").arg(path);
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
        return QStringLiteral("%1 不是有效的数据库：文件已损坏").arg(path);
    default:
        return QStringLiteral("无法打开数据库 %1：%2").arg(path, Database::reason(e));
    }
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

bool Database::open(const QString& path, QString* error, QString* details)
{
    close();
    QString dummy, dummy_details;
    if (!error)
        error = &dummy;
    if (!details)
        details = &dummy_details;
    details->clear();
    if (const QFileInfo f(path); !f.isFile()) {
        *error = f.exists() ? QStringLiteral("无法打开数据库 %1：它是一个文件夹").arg(path)
                            : QStringLiteral("找不到数据库文件 %1").arg(path);
        return false;
    }
    // The file holds the accounts' password hashes; SQLite gives its
    // journal the permissions of the database file.
    durable::keep_private(path);
    connection_ = new_connection_name();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(path);
    const auto refuse = [&](const QString& why, const QSqlError& e) {
        *error = why;
        *details = e.text();
        close();
        return false;
    };
    if (!db_.open()) {
        const QSqlError e = db_.lastError();
        return refuse(QStringLiteral("无法打开数据库 %1：%2").arg(path, open_reason(path, e)), e);
    }
    path_ = path;
    // A file that is not a database, or one that another program holds
    // locked, only shows itself on the first read.
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return refuse(first_read_failure(path, q.lastError()), q.lastError());
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    opened_version_ = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
    // A later program's file may hold what this one would break: it is
    // left as it is.
    if (opened_version_ > schema_version) {
        *error = QStringLiteral("数据库 %1 由较新版本的程序建立（格式版本 %2），"
                                "本程序只能使用版本 %3 及以前的数据库")
                     .arg(path)
                     .arg(opened_version_)
                     .arg(schema_version);
        close();
        return false;
    }
    for (const char* t : {"sys", "user", "fdj"}) {
        if (!tables.contains(QLatin1String(t))) {
            *error = QStringLiteral("数据库 %1 缺少表 %2").arg(path, QLatin1String(t));
            close();
            return false;
        }
    }
    // A commit counts only once the removal of its rollback journal is on
    // the disk too: otherwise a power cut can bring the journal back and
    // with it the rows of before the commit.
    q.exec(QStringLiteral("PRAGMA synchronous = EXTRA"));
    if (opened_version_ < schema_version)
        upgrade();
    return true;
}

void Database::upgrade()
{
    // Best effort: a database that cannot be written now is upgraded at a
    // later start; until then it lacks the refusal of an empty serial and
    // the browser reads it more slowly.
    QSqlQuery q(db_);
    if (!db_.transaction())
        return;
    const bool ok = q.exec(QString::fromUtf8(k_serial_given_insert))
                    && q.exec(QString::fromUtf8(k_serial_given_update))
                    && q.exec(QString::fromUtf8(k_date_index))
                    && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(schema_version));
    if (!ok || !db_.commit())
        db_.rollback();
}

bool Database::own_refusal(const QSqlError& e)
{
    // Ours raise a Chinese message; SQLite's own are English.
    if ((e.nativeErrorCode().toInt() & 0xff) != 19)
        return false;
    const QString t = e.databaseText();
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() > 0x7f; });
}

QString Database::reason(const QSqlError& e)
{
    const int code = primary_code(e);  // the primary result code
    if (code < 0)
        return e.type() == QSqlError::ConnectionError ? QStringLiteral("无法打开数据库")
                                                      : QStringLiteral("数据库操作失败");
    switch (code) {
    case 19:  // SQLITE_CONSTRAINT
        return own_refusal(e) ? e.databaseText() : QStringLiteral("数据不符合数据库的约束");
    case 13: return QStringLiteral("磁盘空间不足");                  // SQLITE_FULL
    case 10: return QStringLiteral("磁盘读写出错");                  // SQLITE_IOERR
    case 8: return QStringLiteral("数据库文件为只读");               // SQLITE_READONLY
    case 5:                                                          // SQLITE_BUSY
    case 6: return QStringLiteral("数据库正被占用");                 // SQLITE_LOCKED
    case 11:                                                         // SQLITE_CORRUPT
    case 26: return QStringLiteral("数据库文件已损坏");              // SQLITE_NOTADB
    case 14: return QStringLiteral("无法打开数据库文件");            // SQLITE_CANTOPEN
    case 7: return QStringLiteral("内存不足");                       // SQLITE_NOMEM
    case 3:                                                          // SQLITE_PERM
    case 23: return QStringLiteral("没有访问权限");                  // SQLITE_AUTH
    default: return QStringLiteral("数据库错误 %1").arg(code);
    }
}

QString Database::read_failure(const QSqlError& e) const
{
    return QStringLiteral("无法读取数据库 %1：%2").arg(QDir::toNativeSeparators(path_), reason(e));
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
