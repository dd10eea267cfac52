#pragma once
// The record database "fdj97.mdb" (SQLite): tables sys, user and fdj.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>

class QSqlError;

class Database {
public:
    // 2: table fdj refuses an empty serial number, and has the index by
    //    date that the record browser reads through.
    static constexpr int schema_version = 2;
    static constexpr const char* file_name = "fdj97.mdb";

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database. Fails (with the reason, in Chinese, and
    // the driver's own text in *details) when the file is missing, cannot be
    // opened, is in use by another program, is not a database, is of a
    // later schema than this program knows (left unwritten), or lacks the
    // program's tables. A file of an earlier schema is brought up to date
    // where it can be written. The file holds the accounts' password
    // hashes: one that others could read is narrowed to its owner.
    bool open(const QString& path, QString* error, QString* details = nullptr);
    // The schema version the file had when it was opened, before the upgrade.
    int opened_version() const { return opened_version_; }
    void close();
    bool is_open() const { return db_.isOpen(); }

    // Makes a new database with the program's tables and the one sys row of
    // factory settings, and no accounts (the factory file every home's is
    // copied from, readable by all).
    static bool create(const QString& path, QString* error);

    QSqlDatabase& sql() { return db_; }
    QString path() const { return path_; }

    // A prepared query with its values bound in order.
    QSqlQuery query(const QString& sql, std::initializer_list<QVariant> values = {});
    // Runs it; false (and error()) on failure.
    bool exec(const QString& sql, std::initializer_list<QVariant> values = {});
    QString error() const { return error_; }

    // The reason for a failure of the database, in Chinese; the driver's own
    // text belongs in the details. A refusal of one of our constraints is
    // its own message ("发电机编号不能为空").
    static QString reason(const QSqlError& e);
    // Whether the failure is one of our constraints refusing a value.
    static bool own_refusal(const QSqlError& e);
    // A read of this database that failed, as the user is told of it:
    // "无法读取数据库 <file>：<reason>".
    QString read_failure(const QSqlError& e) const;

private:
    void upgrade();
    QSqlDatabase db_;
    QString connection_;
    QString path_;
    QString error_;
    int opened_version_ = 0;
};
