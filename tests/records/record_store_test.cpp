#include "platform/database.h"
#include "records/record_files.h"
#include "records/record_store.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace records;

namespace {

// A row that saves as it stands. Tests change boxes by index, so the order matters: 0 goes to
// xinghao, 1 is the serial, 2 goes to ed_v, 10 to pf, 11 to f2, 13 to shidu and 16 to
// jiandingrenyuan.
RecordRow sample_row(const QString& serial)
{
    RecordRow r;
    r.boxes = {"GF-100", serial, "400", "50", "2", "100", "柴油机", "电子", "同步", "无刷",
               "0.8", "50.5", "25", "60%", "101kPa", "张三", "李四"};
    return r;
}

// Writers that put a marker text into each file, or fail at one prefix.
std::vector<RecordFileWriter> writers(const QString& marker, const QString& fail_at = {})
{
    std::vector<RecordFileWriter> out;
    for (const char* p : kSaveOrder) {
        const QString prefix = QString::fromLatin1(p);
        // Captured by value, because prefix ends with this loop pass and marker may be a temporary
        // of the caller, while the writer runs later inside save().
        out.push_back({prefix, [=](const QString& path, QString* error) {
                           // The failing writer returns before it opens its file, so any file
                           // found afterwards came from another writer.
                           if (prefix == fail_at) {
                               *error = "disk full";
                               return false;
                           }
                           QFile f(path);
                           // QFile::write gives the byte count or -1, so the writer reports
                           // success only when text went in. Marker "v1" and prefix "wp" give a
                           // file holding "v1wp".
                           return f.open(QIODevice::WriteOnly) &&
                                  f.write((marker + prefix).toUtf8()) > 0;
                       }});
    }
    return out;
}

}  // namespace

class RecordStoreTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        QString error;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // database that did not open.
        ASSERT_TRUE(db.open(path("fdj97.mdb"), &error)) << qPrintable(error);
        store = std::make_unique<RecordStore>(db, home());
    }
    QString file(const char* prefix, const QString& serial)
    {
        return record_file(home(), QString::fromLatin1(prefix), serial);
    }
    QString read(const QString& p)
    {
        QFile f(p);
        // A missing file reads as a text no writer produces, so a comparison that fails shows
        // whether the file was absent or held the wrong text.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
    }
    int rows()
    {
        QSqlQuery q = db.query("SELECT count(*) FROM fdj");
        // A failed query gives -1, so it cannot pass for an empty table where a test expects 0.
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    QStringList folder_entries()
    {
        // Hidden is needed for the names that begin with a dot: .keep, the journal and the
        // temporary copies. Without it leftovers would go uncounted.
        return QDir(record_folder(home())).entryList(QDir::Files | QDir::Hidden);
    }
    // Declared before store, so it is destroyed after the store that was built on it.
    Database db;
    std::unique_ptr<RecordStore> store;
    // Month and day have one digit, so the tests see the zero padding: "03" and "07".
    const QDate day{2026, 3, 7};
};

TEST_F(RecordStoreTest, InsertThenUpdateKeepsOneRowWithTheFirstDate)
{
    QString error;
    RecordRow r = sample_row("G-01");
    ASSERT_EQ(store->save(r, true, {}, writers("v1"), day, &error), RecordStore::Outcome::Saved)
        << qPrintable(error);
    QSqlQuery q = db.query("SELECT xinghao, bianhao, ed_v, pf, f2, shidu, jiandingrenyuan, riqi,"
                           " nian, yue, ri FROM fdj");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), "GF-100");
    EXPECT_EQ(q.value(1).toString(), "G-01");
    EXPECT_EQ(q.value(2).toDouble(), 400);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 0.8);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 50.5);
    EXPECT_EQ(q.value(5).toString(), "60%");
    EXPECT_EQ(q.value(6).toString(), "李四");
    // The riqi column holds the three_phase flag as text, not a date; the update below turns it to
    // "False".
    EXPECT_EQ(q.value(7).toString(), "True");
    EXPECT_EQ(q.value(8).toString(), "2026");
    EXPECT_EQ(q.value(9).toString(), "03");
    EXPECT_EQ(q.value(10).toString(), "07");
    for (const char* p : {"wp", "a", "qx", "bg", "d", "s"})
        EXPECT_EQ(read(file(p, "G-01")), QString("v1") + p);

    r.boxes[0] = "GF-200";
    r.three_phase = false;
    // Saved as an update on 12 March. The day column must still read "07", since an update keeps
    // the date of the first save.
    ASSERT_EQ(store->save(r, false, "G-01", writers("v2"), day.addDays(5), &error),
              RecordStore::Outcome::Saved);
    EXPECT_EQ(rows(), 1);
    QSqlQuery u = db.query("SELECT xinghao, riqi, ri FROM fdj");
    ASSERT_TRUE(u.exec() && u.next());
    EXPECT_EQ(u.value(0).toString(), "GF-200");
    EXPECT_EQ(u.value(1).toString(), "False");
    EXPECT_EQ(u.value(2).toString(), "07");
    EXPECT_EQ(read(file("s", "G-01")), "v2s");
    EXPECT_EQ(folder_entries().size(), 7);  // six files and .keep, no leftovers
}

// The apostrophe would end an SQL text literal if the serial were pasted into the statement, so
// saving and finding ab'1 shows that it is passed as a value.
TEST_F(RecordStoreTest, DuplicateInOtherCaseIsRefusedAndQuotesAreData)
{
    QString error;
    ASSERT_EQ(store->save(sample_row("ab'1"), true, {}, writers("x"), day, &error),
              RecordStore::Outcome::Saved);
    EXPECT_EQ(store->save(sample_row("AB'1"), true, {}, writers("y"), day, &error),
              RecordStore::Outcome::Duplicate);
    EXPECT_EQ(error, QString("此发电机编号重复，请修改后重试！ "));
    EXPECT_EQ(rows(), 1);
    // Marker "x" and prefix "d": the refused save would have left "yd".
    EXPECT_EQ(read(file("d", "ab'1")), "xd");
    EXPECT_FALSE(QFile::exists(file("d", "AB'1")));
    EXPECT_EQ(store->exists("Ab'1", &error), true);
}

// One thing is wrong in each case. The cases about the serial put "400" into box 2, which is what
// sample_row already holds there, so only the serial can cause the refusal.
TEST_F(RecordStoreTest, RefusedBeforeAnythingIsTouched)
{
    struct Case { QString serial; int box; QString text; };
    // The serial becomes part of a file name, so separators, dot pairs and control characters are
    // refused. 1e39 still fits a double but not a float, whose largest value is about 3.4e38;
    // -1e400 is beyond a double as well.
    const std::vector<Case> cases = {
        {"a/b", 2, "400"}, {"..", 2, "400"}, {"x..y", 2, "400"}, {"a\\b", 2, "400"},
        {QString("a") + QChar(0) + "b", 2, "400"}, {"a\tb", 2, "400"},
        {"G-02", 2, "380V"}, {"G-02", 10, ""}, {"G-02", 4, "x"},
        {"G-02", 2, "1e39"}, {"G-02", 11, "-1e400"},  // more than a float holds
    };
    for (const Case& c : cases) {
        RecordRow r = sample_row(c.serial);
        r.boxes[c.box] = c.text;
        QString error;
        bool wrote = false;
        std::vector<RecordFileWriter> w = writers("z");
        // These writers report success, so a Failed outcome cannot come from them; the flag shows
        // whether one was called at all.
        for (auto& f : w)
            f.write = [&](const QString&, QString*) { return wrote = true; };
        EXPECT_EQ(store->save(r, true, {}, w, day, &error), RecordStore::Outcome::Failed)
            << qPrintable(c.serial);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(wrote);
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(folder_entries(), QStringList({".keep"}));
}

TEST_F(RecordStoreTest, FailedSaveLeavesNothingAndCanBeRepeated)
{
    QString error;
    // A file that cannot be written: nothing stays, not even the files before it.
    EXPECT_EQ(store->save(sample_row("G-03"), true, {}, writers("a", "bg"), day, &error),
              RecordStore::Outcome::Failed);
    EXPECT_TRUE(error.contains("disk full"));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(folder_entries(), QStringList({".keep"}));

    // The database refuses the row: no file is written.
    ASSERT_TRUE(db.exec("PRAGMA query_only = ON"));
    // With query_only on, SQLite still answers reads on this connection but refuses changes, so
    // the save gets as far as its first write to the database.
    EXPECT_EQ(store->save(sample_row("G-03"), true, {}, writers("b"), day, &error),
              RecordStore::Outcome::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(folder_entries(), QStringList({".keep"}));
    ASSERT_TRUE(db.exec("PRAGMA query_only = OFF"));
    EXPECT_EQ(rows(), 0);
    // The same serial for the third time: a row left by either failure would make this a
    // Duplicate.
    ASSERT_EQ(store->save(sample_row("G-03"), true, {}, writers("c"), day, &error),
              RecordStore::Outcome::Saved);
    EXPECT_EQ(rows(), 1);

    // A failed update keeps the earlier files and row.
    ASSERT_TRUE(db.exec("PRAGMA query_only = ON"));
    RecordRow changed = sample_row("G-03");
    changed.boxes[0] = "changed";
    EXPECT_EQ(store->save(changed, false, "G-03", writers("d"), day, &error),
              RecordStore::Outcome::Failed);
    ASSERT_TRUE(db.exec("PRAGMA query_only = OFF"));
    // "cwp" comes from the save that succeeded; "dwp" would mean that the failed update had
    // replaced the file.
    EXPECT_EQ(read(file("wp", "G-03")), "cwp");
    QSqlQuery q = db.query("SELECT xinghao FROM fdj");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), "GF-100");
    EXPECT_EQ(folder_entries().size(), 7);
}

TEST_F(RecordStoreTest, UpdateMatchesOnlyItsKey)
{
    QString error;
    ASSERT_EQ(store->save(sample_row("A1"), true, {}, writers("a"), day, &error),
              RecordStore::Outcome::Saved);
    ASSERT_EQ(store->save(sample_row("B1"), true, {}, writers("b"), day, &error),
              RecordStore::Outcome::Saved);
    RecordRow r = sample_row("B1");
    r.boxes[0] = "new";
    ASSERT_EQ(store->save(r, false, "B1", writers("c"), day, &error), RecordStore::Outcome::Saved);
    // Sorted by serial, so the first row is A1, which must be untouched, and the second is B1.
    QSqlQuery q = db.query("SELECT bianhao, xinghao FROM fdj ORDER BY bianhao");
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(1).toString(), "GF-100");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "new");
    EXPECT_EQ(read(file("d", "A1")), "ad");
}

namespace {

// One failure to bring about: the hook answers false at this step and true elsewhere.
struct Injected {
    RecordStore::Step step;
    QString name;  // the prefix (Write) or file name the step fails on; empty: any
};

// Gives a marker text when the row is gone, so a deleted record differs from one whose xinghao is
// empty.
QString xinghao(Database& db, const QString& serial)
{
    QSqlQuery q = db.query("SELECT xinghao FROM fdj WHERE bianhao = ?", {serial});
    return q.exec() && q.next() ? q.value(0).toString() : QString("<no row>");
}

}  // namespace

TEST_F(RecordStoreTest, AnUpdateOrDeleteFailingAtAnyStepLeavesTheRecordAsItWas)
{
    using S = RecordStore::Step;
    // Write is matched by prefix, the moves by full file name. Two files are tried for each of
    // these steps, so that a failure can also fall after other files have been handled and must be
    // taken back.
    const std::vector<Injected> save_steps = {
        {S::Write, "wp"},        {S::Write, "s"},          {S::Row, ""},
        {S::Journal, ""},        {S::MoveAside, "wpG-05.vts"}, {S::MoveAside, "sG-05.vts"},
        {S::MoveIn, "wpG-05.vts"}, {S::MoveIn, "sG-05.vts"}, {S::Commit, ""},
    };
    // A delete brings in no new files, so it has no Write or MoveIn cases.
    const std::vector<Injected> delete_steps = {
        {S::Row, ""}, {S::Journal, ""}, {S::MoveAside, "dG-05.vts"}, {S::MoveAside, "qxG-05.vts"},
        {S::Commit, ""},
    };
    QString error;
    RecordRow first = sample_row("G-05");
    first.boxes[0] = "first";
    ASSERT_EQ(store->save(first, true, {}, writers("v1"), day, &error), RecordStore::Outcome::Saved);
    // The record is as before when the row says "first", the six files still hold "v1" texts, and
    // the folder has seven entries, so neither a temporary copy nor the journal stayed behind.
    auto unchanged = [&](const char* what, const Injected& f) {
        EXPECT_EQ(xinghao(db, "G-05"), "first") << what << int(f.step) << qPrintable(f.name);
        for (const char* p : kSaveOrder)
            EXPECT_EQ(read(file(p, "G-05")), QString("v1") + p) << what << int(f.step) << p;
        EXPECT_EQ(folder_entries().size(), 7) << what << int(f.step) << qPrintable(f.name);
    };
    RecordRow second = sample_row("G-05");
    second.boxes[0] = "second";
    for (const Injected& f : save_steps) {
        // Returning false makes the step fail. For {S::MoveIn, "sG-05.vts"} the move of wpG-05.vts
        // passes and only that of sG-05.vts is stopped.
        store->hook = [&](S s, const QString& name) {
            return !(s == f.step && (f.name.isEmpty() || name == f.name));
        };
        // Emptied first, so a message from the pass before cannot satisfy the check below.
        error.clear();
        EXPECT_EQ(store->save(second, false, "G-05", writers("v2"), day, &error),
                  RecordStore::Outcome::Failed);
        EXPECT_FALSE(error.isEmpty());
        unchanged("save", f);
    }
    for (const Injected& f : delete_steps) {
        store->hook = [&](S s, const QString& name) {
            return !(s == f.step && (f.name.isEmpty() || name == f.name));
        };
        error.clear();
        EXPECT_FALSE(store->remove("G-05", &error));
        EXPECT_FALSE(error.isEmpty());
        unchanged("delete", f);
    }

    // Past the commit a failed clean-up changes nothing the user sees; the
    // next save or delete finishes it.
    store->hook = [](S s, const QString&) { return s != S::Finish; };
    // Only the clean-up step fails here. The change is already committed, so the outcome is Saved
    // and the new row and files count.
    ASSERT_EQ(store->save(second, false, "G-05", writers("v2"), day, &error),
              RecordStore::Outcome::Saved);
    EXPECT_EQ(xinghao(db, "G-05"), "second");
    EXPECT_EQ(read(file("d", "G-05")), "v2d");
    EXPECT_GT(folder_entries().size(), 7u);  // the old copies and the journal
    // Lets the steps run freely again, so the delete below can clear what the save left as well as
    // the record itself.
    store->hook = nullptr;
    ASSERT_TRUE(store->remove("G-05", &error)) << qPrintable(error);
    EXPECT_EQ(xinghao(db, "G-05"), "<no row>");
    EXPECT_EQ(folder_entries(), QStringList({".keep"}));
}

TEST_F(RecordStoreTest, TheRecoveryFollowsTheJournalAndSweepsTheFolderOnceAfterAnEarlierVersion)
{
    QString error;
    ASSERT_EQ(store->save(sample_row("G-06"), true, {}, writers("v1"), day, &error),
              RecordStore::Outcome::Saved);
    const QDir qx(record_folder(home()));
    // Writes a file straight into the record folder, past the store. The ASSERT leaves only this
    // lambda, not the test.
    auto put = [&](const char* name, const char* text) {
        QFile f(qx.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // A save killed while writing G-07's files: its journal names them.
    put(".~files.journal",
        R"({"format":1,"token":"t7","commit":"caller","state":"prepared","files":[)"
        R"({"name":"wpG-07.vts","action":"replace","had_old":false},)"
        R"({"name":"aG-07.vts","action":"replace","had_old":false}]})");
    // The one file of the two in the journal that has a temporary copy; recovery must also cope
    // with aG-07.vts, which has none.
    put(".~wpG-07.vts.saving", "left by a killed save");
    // What earlier versions left, named by no journal of today.
    for (const char* stray : {".~dG-06.vts.saving", ".~wpX.vts.old", ".~sY.vts.saving.Ab12Cd"})
        put(stray, "left by an earlier version");
    // Seven for the stored G-06, then the journal, the copy it names and three strays make 12.
    // recover() takes away the first two, leaving 10, and the later sweep takes the strays,
    // leaving 7.
    EXPECT_EQ(folder_entries().size(), 12);
    EXPECT_TRUE(store->recover(&error)) << qPrintable(error);
    EXPECT_EQ(folder_entries().size(), 10);  // the journal and what it named
    EXPECT_TRUE(store->recover_at_start(&error)) << qPrintable(error);
    EXPECT_EQ(folder_entries().size(), 10);  // today's database: nothing listed

    // The first start with a database of the earlier version sweeps once.
    ASSERT_TRUE(db.exec("DROP TRIGGER fdj_serial_given_on_insert"));
    ASSERT_TRUE(db.exec("DROP TRIGGER fdj_serial_given_on_update"));
    // With the triggers gone and the version set back, the file passes for one of the earlier
    // version. It must be opened again below, as opened_version() tells the version met on
    // opening.
    ASSERT_TRUE(db.exec("PRAGMA user_version = 1"));
    ASSERT_TRUE(db.open(path("fdj97.mdb"), &error)) << qPrintable(error);
    EXPECT_EQ(db.opened_version(), 1);
    EXPECT_TRUE(store->recover_at_start(&error)) << qPrintable(error);
    EXPECT_EQ(folder_entries().size(), 7);
    // The sweep removes .~dG-06.vts.saving but must not touch the real file of the same record.
    EXPECT_EQ(read(file("d", "G-06")), "v1d");
    // ...and brings the database up to date, empty serials refused.
    QSqlQuery v = db.query("PRAGMA user_version");
    ASSERT_TRUE(v.exec() && v.next());
    EXPECT_EQ(v.value(0).toInt(), Database::schema_version);
    EXPECT_FALSE(db.exec("INSERT INTO fdj (bianhao) VALUES ('')"));
}

TEST_F(RecordStoreTest, AnUpdateWithoutItsRowAndAnEmptySerialWriteNothing)
{
    QString error;
    // The row of the saved record was deleted meanwhile.
    EXPECT_EQ(store->save(sample_row("G-08"), false, "G-08", writers("v1"), day, &error),
              RecordStore::Outcome::NoRow);
    // The database refuses a record without a serial number, blank or empty.
    for (const QString serial : {QString(""), QString("  ")}) {
        EXPECT_EQ(store->save(sample_row(serial), true, {}, writers("v1"), day, &error),
                  RecordStore::Outcome::Failed);
        EXPECT_EQ(error.toStdString(), "发电机编号不能为空，记录未保存！");
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(folder_entries(), QStringList({".keep"}));
    // An update cannot empty a stored serial either.
    ASSERT_EQ(store->save(sample_row("G-09"), true, {}, writers("v1"), day, &error),
              RecordStore::Outcome::Saved);
    // The key finds the stored row, but the new serial is empty, so this reaches the rule by way
    // of an update instead of an insert.
    EXPECT_EQ(store->save(sample_row(""), false, "G-09", writers("v2"), day, &error),
              RecordStore::Outcome::Failed);
    EXPECT_EQ(error.toStdString(), "发电机编号不能为空，记录未保存！");
    EXPECT_EQ(read(file("wp", "G-09")), "v1wp");
}
