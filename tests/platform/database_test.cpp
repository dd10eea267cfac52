/*
 * Checks the SQLite file behind the program: its tables, the step up from schema 1, how serial
 * numbers compare, the wording of refusals and the file's mode on disk. The fixture opens
 * fdj97.mdb before each of its tests, which then work through that one connection, Accounts
 * included. db.query hands back a statement the test still has to run, while db.exec runs its own
 * at once. Two tests stay outside the fixture because they start from a missing, broken or newly
 * prepared file.
 */
#include "platform/database.h"
#include "platform/home.h"
#include "shell/accounts.h"
#include "support/fixtures.h"

#include <QFile>
#include <QSqlError>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <sys/stat.h>

class DatabaseTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        QString error;
        // gtest skips the test body after a fatal failure here, so no test runs on a database that
        // did not open.
        ASSERT_TRUE(db.open(path("fdj97.mdb"), &error)) << qPrintable(error);
    }
    // Columns come in table order, so the comparisons check order as well as names. An unknown
    // table gives an empty record and so an empty list.
    QStringList fields(const char* table)
    {
        QStringList out;
        const QSqlRecord r = db.sql().record(QLatin1String(table));
        for (int i = 0; i < r.count(); ++i)
            out << r.fieldName(i);
        return out;
    }
    Database db;
};

TEST_F(DatabaseTest, FactoryDatabaseHasTheThreeTablesAndOneSettingsRow)
{
    EXPECT_EQ(fields("sys"), QStringList({"title", "a3", "dw", "taiwei", "io", "band", "Uup", "Udn",
                                           "Iup", "Idn", "Pup", "Pdn", "PFup", "PFdn", "Fup", "Fdn",
                                           "eddy", "edpl", "f2", "b1"}));
    EXPECT_EQ(fields("user"), QStringList({"name", "pass", "level"}));
    EXPECT_EQ(fields("fdj"),
              QStringList({"xinghao", "bianhao", "ed_v", "ed_f", "pt", "ct", "yuandongji",
                           "tiaosuqi", "fadianji", "licifangshi", "pf", "f2", "gwendu", "shidu",
                           "daqiyali", "celiangrenyuan", "jiandingrenyuan", "riqi", "nian", "yue",
                           "ri"}));
    // An aggregate query returns one row even from an empty table, so count(*) is what proves
    // there is exactly one settings row; each max() is then that row's own value.
    QSqlQuery q = db.query("SELECT count(*), max(eddy), max(edpl), max(f2), max(io), max(band),"
                           " max(taiwei) FROM sys");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toDouble(), 380);
    EXPECT_EQ(q.value(2).toDouble(), 50);
    EXPECT_EQ(q.value(3).toDouble(), 50);
    EXPECT_EQ(q.value(4).toInt(), 0);  // port 1
    EXPECT_EQ(q.value(5).toString(), "9600");
    EXPECT_EQ(q.value(6).toString(), "1");
    QSqlQuery users = db.query("SELECT count(*) FROM user");
    ASSERT_TRUE(users.exec() && users.next());
    EXPECT_EQ(users.value(0).toInt(), 0);
    QSqlQuery v = db.query("PRAGMA user_version");
    ASSERT_TRUE(v.exec() && v.next());
    EXPECT_EQ(v.value(0).toInt(), Database::schema_version);
}

// A file of the first schema gets the index by date the first time it opens.
TEST_F(DatabaseTest, AnEarlierSchemaIsBroughtUpToDate)
{
    // Returns a value, so it uses EXPECT_TRUE: gtest's ASSERT macros work only in functions
    // returning void.
    auto version_and_index = [&] {
        QSqlQuery v = db.query("PRAGMA user_version");
        QSqlQuery i = db.query("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'fdj_date'");
        EXPECT_TRUE(v.exec() && v.next() && i.exec() && i.next());
        return std::pair(v.value(0).toInt(), i.value(0).toInt());
    };
    EXPECT_EQ(version_and_index(), std::pair(2, 1));
    // Dropping the index and lowering the number together wind the file back to (1, 0). Opening it
    // again, without closing first, must bring it to (2, 1).
    ASSERT_TRUE(db.exec("DROP INDEX fdj_date"));
    ASSERT_TRUE(db.exec("PRAGMA user_version = 1"));
    ASSERT_TRUE(db.open(path("fdj97.mdb"), nullptr));
    EXPECT_EQ(version_and_index(), std::pair(2, 1));
    QSqlQuery plan = db.query("EXPLAIN QUERY PLAN SELECT nian, yue, ri FROM fdj GROUP BY nian, yue, ri "
                              "ORDER BY nian DESC, yue DESC, ri DESC");
    ASSERT_TRUE(plan.exec() && plan.next());
    // Column 3 is the plan's text: the dates are read from the index alone, not from the table.
    // The wording is SQLite's and can differ between its versions.
    EXPECT_EQ(plan.value(3).toString(), "SCAN fdj USING COVERING INDEX fdj_date");
}

TEST_F(DatabaseTest, SerialNumbersCompareWithoutLetterCaseAndQuotesAreData)
{
    ASSERT_TRUE(db.exec("INSERT INTO fdj (bianhao) VALUES (?)", {"Ab'1"}));
    QSqlQuery q = db.query("SELECT bianhao FROM fdj WHERE bianhao = ?", {"aB'1"});
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), "Ab'1");
}

TEST_F(DatabaseTest, PasswordsAreNotStoredInTheClear)
{
    Accounts acc(db);
    ASSERT_TRUE(acc.add("admin", "Secret77", 1));
    EXPECT_FALSE(acc.add("ADMIN", "x", 0));  // same name, other case
    EXPECT_FALSE(acc.error().isEmpty());
    auto a = acc.find("Admin");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->level, 1);
    EXPECT_EQ(acc.check_password(a->rowid, "Secret77"), password::Check::Match);
    EXPECT_EQ(acc.check_password(a->rowid, "secret77"), password::Check::Mismatch);
    ASSERT_TRUE(acc.update(a->rowid, "admin", "", 1));  // empty: password kept
    EXPECT_EQ(acc.check_password(a->rowid, "Secret77"), password::Check::Match);
    db.close();

    QFile f(path("fdj97.mdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Searches the whole file, so a copy left outside the user table would be found too.
    EXPECT_FALSE(f.readAll().contains("Secret77"));
}

TEST(DatabaseOpen, MissingOrNotADatabaseGivesTheReason)
{
    QTemporaryDir tmp;
    Database db;
    QString error;
    // SQLite creates a missing file by default, so open() has to rule that out itself.
    EXPECT_FALSE(db.open(tmp.filePath("none.mdb"), &error));
    EXPECT_TRUE(error.contains("none.mdb"));

    QFile junk(tmp.filePath("fdj97.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // SQLite looks at a file's header only on first access, so open() must read something to
    // notice that this is no database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_FALSE(db.open(junk.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(db.is_open());
}

TEST_F(DatabaseTest, ACommitWaitsForItsJournalsRemovalAndAnEmptySerialIsRefused)
{
    // synchronous EXTRA: the folder is synced after the rollback journal of
    // a commit is removed, so a power cut cannot bring the old rows back.
    QSqlQuery q = db.query("PRAGMA synchronous");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    EXPECT_EQ(db.opened_version(), Database::schema_version);

    for (const char* serial : {"", "   "}) {
        QSqlQuery ins = db.query("INSERT INTO fdj (bianhao) VALUES (?)", {QString(serial)});
        EXPECT_FALSE(ins.exec()) << '"' << serial << '"';
        EXPECT_TRUE(Database::own_refusal(ins.lastError()));
        EXPECT_EQ(Database::reason(ins.lastError()).toStdString(), "发电机编号不能为空");
    }
    // The serial is left out and so is NULL, which a plain comparison with empty text would not
    // catch.
    QSqlQuery null_key = db.query("INSERT INTO fdj (xinghao) VALUES ('x')");
    EXPECT_FALSE(null_key.exec());
    ASSERT_TRUE(db.exec("INSERT INTO fdj (bianhao) VALUES ('K')"));
    // The rule must hold for updates too, or a valid row could lose its serial later.
    QSqlQuery emptied = db.query("UPDATE fdj SET bianhao = '' WHERE bianhao = 'K'");
    EXPECT_FALSE(emptied.exec());
    EXPECT_EQ(Database::reason(emptied.lastError()).toStdString(), "发电机编号不能为空");

    // SQLite's own refusals and failures are told in Chinese too.
    QSqlQuery bad = db.query("INSERT INTO nowhere VALUES (1)");
    EXPECT_FALSE(bad.exec());
    EXPECT_FALSE(Database::own_refusal(bad.lastError()));
    // Makes this connection refuse writes without touching the file's permissions; it comes last
    // because later inserts would fail as well.
    ASSERT_TRUE(db.exec("PRAGMA query_only = ON"));
    QSqlQuery ro = db.query("INSERT INTO fdj (bianhao) VALUES ('L')");
    EXPECT_FALSE(ro.exec());
    EXPECT_EQ(Database::reason(ro.lastError()).toStdString(), "数据库文件为只读");
}

// The database holds the accounts' password hashes: a home's copy is its
// owner's alone from the first start, and one that others could read is
// narrowed when it is opened, as the settings file is.
TEST(DatabaseFile, IsReadableByItsOwnerOnly)
{
    // Under 022 a file created with 0666 gets 0644, so the 0600 expected below is not the umask's
    // work.
    const mode_t umask_before = ::umask(022);
    QTemporaryDir tmp;
    const QString home = tmp.filePath("home");
    const QString file = QDir(home).filePath("fdj97.mdb");
    // Gives -1 when the file cannot be examined, which matches no expected mode.
    const auto mode = [&file] {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QString error;
    ASSERT_TRUE(home::prepare(home, testing_support::factory_dir(), &error)) << qPrintable(error);
    EXPECT_EQ(mode(), 0600);

    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    Database db;
    ASSERT_TRUE(db.open(file, &error)) << qPrintable(error);
    EXPECT_EQ(mode(), 0600);
    Accounts acc(db);
    ASSERT_TRUE(acc.add("op", "Op1", 0));
    db.close();
    EXPECT_EQ(mode(), 0600);
    ::umask(umask_before);
}
