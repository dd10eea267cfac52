#pragma once
// Operator accounts: the rows of table user. Passwords are kept as hashes;
// a name is looked up without regard to letter case, first row wins.
#include "platform/password.h"

#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The characters the login's password box takes; the account window takes no
// more, so that every stored password can be typed at the login.
constexpr int kPasswordLength = 8;

struct Account {
    qint64 rowid = 0;
    QString name;
    int level = 0;  // above 0: administrator
};

class Accounts {
public:
    explicit Accounts(Database& db) : db_(db) {}

    QStringList names();                          // table order
    std::optional<Account> find(const QString& name);  // first match, case ignored
    // Damaged: the stored hash is not one the program writes (or is missing),
    // so the password cannot be checked.
    password::Check check_password(qint64 rowid, const QString& password);

    // add, update and remove return false with a user-facing message in error().
    bool add(const QString& name, const QString& password, int level);
    // An empty new_password leaves the stored one unchanged.
    bool update(qint64 rowid, const QString& name, const QString& new_password, int level);
    bool remove(qint64 rowid);

    QString error() const { return error_; }

private:
    bool name_taken(const QString& name, qint64 except_rowid);
    Database& db_;
    QString error_;
};
