// A home the program cannot start on: the start says why in Chinese, in a
// sentence a user can act on (a database in use is not called damaged), the
// library's own words go to the box's details, and nothing of the home is
// written, least of all a database of a later program.
#include "app/entry.h"
#include "shell/main_window.h"
#include "support/fixtures.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray read_all(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& p, const QByteArray& b)
{
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

// Runs a statement on the home's database through a connection of its own.
void on_database(const QString& file, const QString& sql)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damage");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << qPrintable(sql);
    }
    QSqlDatabase::removeDatabase("damage");
}

}  // namespace

class StartUpFailure : public HomeTest {
protected:
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            out.insert(QDir(home()).relativeFilePath(p), read_all(p));
        }
        return out;
    }
};

TEST_F(StartUpFailure, SaysWhyInChineseAndWritesNothing)
{
    struct Row {
        const char* name;
        std::function<void(const QDir& home)> damage;
        const char* error;    // "%h": the home
        const char* details;
    };
    const Row rows[] = {
        {"a database of a later program",
         [](const QDir& h) { on_database(h.filePath("fdj97.mdb"), "PRAGMA user_version = 99"); },
         "数据库 %h/fdj97.mdb 由较新版本的程序建立（格式版本 99），本程序只能使用版本 2 及以前的数据库", ""},
        {"a database that is not one",
         [](const QDir& h) { put(h.filePath("fdj97.mdb"), QByteArray(8192, 'x')); },
         "%h/fdj97.mdb 不是有效的数据库：文件已损坏", "file is not a database Unable to execute statement"},
        {"a damaged database",
         [](const QDir& h) {
             QByteArray db = read_all(h.filePath("fdj97.mdb"));
             db.replace(100, 12, QByteArray(12, '\xff'));  // the first page's own header
             put(h.filePath("fdj97.mdb"), db);
         },
         "%h/fdj97.mdb 不是有效的数据库：文件已损坏", "database disk image is malformed Unable to execute statement"},
        {"an empty plan file", [](const QDir& h) { put(h.filePath("save.vts"), {}); },
         "无法读取 %h/save.vts：文件为空", "not a .vts workbook file (empty)"},
        {"a plan file that is no workbook", [](const QDir& h) { put(h.filePath("save.vts"), "<html>\n"); },
         "无法读取 %h/save.vts：不是工作簿文件", "line 1: not a .vts workbook file"},
        {"a plan file cut short",
         [](const QDir& h) {
             const QByteArray b = read_all(h.filePath("save.vts"));
             put(h.filePath("save.vts"), b.left(b.lastIndexOf("\nend") + 1));
         },
         "无法读取 %h/save.vts：文件已损坏", "the file is truncated (no end line)"},
        {"a damaged design book",
         [](const QDir& h) {
             QByteArray b = read_all(h.filePath("design/rt_log.vts"));
             put(h.filePath("design/rt_log.vts"), b.insert(b.indexOf('\n') + 1, "frobnicate 3\n"));
         },
         "无法读取 %h/design/rt_log.vts：文件已损坏", "line 2: 'frobnicate' before the first sheet"},
        // Last: the folder stays.
        {"a folder where the database goes",
         [](const QDir& h) {
             QFile::remove(h.filePath("fdj97.mdb"));
             h.mkdir("fdj97.mdb");
         },
         "无法打开数据库 %h/fdj97.mdb：它是一个文件夹", ""},
    };
    const QMap<QString, QByteArray> factory = files();
    for (const Row& row : rows) {
        for (auto it = factory.begin(); it != factory.end(); ++it)
            put(path(it.key()), it.value());
        row.damage(QDir(home()));
        const QMap<QString, QByteArray> before = files();
        QString error = "?", details = "?";
        {
            MainWindow w;
            w.on_quit = [] {};
            install_subsystems(w);
            EXPECT_FALSE(w.start_up(&error, &details)) << row.name;
        }
        EXPECT_EQ(error.toStdString(), QString::fromUtf8(row.error).replace("%h", home()).toStdString()) << row.name;
        EXPECT_EQ(details.toStdString(), row.details) << row.name;
        EXPECT_TRUE(files() == before) << row.name;
    }
}

// Another program holding the database in a transaction of its own: the
// start waits for it a while (five seconds), then asks for it to be closed.
TEST_F(StartUpFailure, ADatabaseInUseIsNotCalledDamaged)
{
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
    other.setDatabaseName(path("fdj97.mdb"));
    ASSERT_TRUE(other.open());
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
        QString error, details;
        {
            MainWindow w;
            w.on_quit = [] {};
            install_subsystems(w);
            EXPECT_FALSE(w.start_up(&error, &details));
        }
        EXPECT_EQ(error.toStdString(),
                  ("无法打开数据库 " + path("fdj97.mdb") + "：数据库正被其他程序占用，请关闭后重试").toStdString());
        EXPECT_EQ(details.toStdString(), "database is locked Unable to execute statement");
        ASSERT_TRUE(q.exec("ROLLBACK"));
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("other program");

    MainWindow w;
    w.on_quit = [] {};
    install_subsystems(w);
    QString error;
    EXPECT_TRUE(w.start_up(&error)) << qPrintable(error);
}
