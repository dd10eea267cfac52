/*
 * Runs a record session's save, new-record and confirm commands on a test home with an SQLite
 * database, then compares the rows of table fdj, the files of the record folder and the messages
 * shown. The fixture opens the database, builds and starts the session on it, fills the hooks,
 * fixes today's date and begins a new record, so a test starts unsaved with an empty message list.
 * Tests type into the parameter boxes and queue answers before calling a command, because the
 * questions come up while the command runs. The app() flags new_record and link_busy are shared
 * state: the first separates an insert from an update, the second blocks saving and starting anew.
 */
#include "platform/database.h"
#include "records/record_files.h"
#include "records/record_session.h"
#include "support/box_check.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace records;

class LifecycleTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        QString error;
        ASSERT_TRUE(db.open(path("fdj97.mdb"), &error)) << qPrintable(error);
        s = std::make_unique<RecordSession>(db, home());
        ASSERT_TRUE(s->start_up("测试报告", &error)) << qPrintable(error);
        LifecycleHooks& h = s->lifecycle.hooks;
        h.task_title = [] { return QStringLiteral("25%负载,召测稳态数据:"); };
        // Clearing link_busy here means a command that calls this hook ends the running job. The
        // counter therefore shows whether a command did so: it must not move when "确定" is pressed
        // during a job or is refused.
        h.en_btn = [this] { ++en_btn; app().link_busy = false; };
        // The serial is stamped into the report's first cell, so a stored bg file can be traced to
        // its record. The returned pointer is to a fixture member and stays valid after the call.
        h.refresh_report = [this](QString*) -> const Workbook* {
            ++reports;
            report.set_text(1, 1, 1, s->params.text(1));
            return &report;
        };
        // These three append to one list, so a test can check the order in which they were called
        // as well as that they were.
        h.reset_realtime_chart = [this] { calls << "chart"; };
        h.unload_test_windows = [this] { calls << "unload"; };
        h.select_regular_group = [this] { calls << "nav"; };
        // A fixed date makes the stored nian, yue and ri predictable: "2026", "12" and "15".
        s->lifecycle.today = [] { return QDate(2026, 12, 15); };
        s->lifecycle.inew_Click();
        dialogs_.clear();
    }
    // Fills boxes 0 to 16 by position. The tests rely on box 0 reaching xinghao, box 1 being the
    // serial and box 2 the rated voltage; box 10 holds "0.8", which is stored in pf.
    void fill(const QString& serial)
    {
        const QStringList t = {"GF-50", serial, "400", "50", "2", "200", "柴油机", "电子",
                               "同步机", "无刷", "0.8", "50.5", "20℃", "55%", "100kPa",
                               "王五", "赵六"};
        for (int i = 0; i < t.size(); ++i)
            s->params.set_text(i, t[i]);
    }
    // Without a second argument the QString is null and nothing is bound; an empty but non-null
    // string would be bound to the "?". A failed query gives -1, so it can't pass for a count of
    // 0.
    int rows(const QString& where = "1", const QString& value = {})
    {
        QSqlQuery q = value.isNull() ? db.query("SELECT count(*) FROM fdj WHERE " + where)
                                     : db.query("SELECT count(*) FROM fdj WHERE " + where, {value});
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    // Hidden files are listed too, so a leftover whose name starts with a dot would be noticed;
    // only .keep is taken out. Sorting makes the list comparable with a literal one.
    QStringList record_entries()
    {
        QStringList e = QDir(record_folder(home())).entryList(QDir::Files | QDir::Hidden);
        e.removeAll(".keep");
        e.sort();
        return e;
    }
    // Saves and answers the two questions after it.
    void save(Answer first = Answer::Cancel, Answer second = Answer::Cancel)
    {
        // Both answers must be queued before the call, since isave_Click asks while it runs. When
        // the first is Cancel, the second question is not asked.
        dialogs_.push(first);
        dialogs_.push(second);
        s->lifecycle.isave_Click();
    }

    // Members are destroyed in reverse order, so the session goes before the database it was built
    // on. Keep db declared above s.
    Database db;
    std::unique_ptr<RecordSession> s;
    Workbook report;
    int en_btn = 0, reports = 0;
    QStringList calls;
};

TEST_F(LifecycleTest, StartUpBooksAndTheNewRecord)
{
    const RecordBooks& b = s->books;
    EXPECT_EQ(b.tran_book.sheet_count(), 8);
    EXPECT_EQ(b.tran_book.sheet_name(4), "突卸U");
    EXPECT_GE(b.print_book.sheet_count(), kPrintSheets);
    for (int i = 1; i <= 8; ++i) {
        // Sheets count from 1 and the name arrays from 0, hence i - 1: sheet 4 is compared with
        // element 3.
        EXPECT_EQ(b.tran_book.sheet_name(i), QString::fromUtf8(kTranSheetNames[std::size_t(i - 1)]));
        EXPECT_EQ(b.print_book.sheet_name(i), QString::fromUtf8(kPrintSheetNames[std::size_t(i - 1)]));
        EXPECT_EQ(b.print_book.text(i, 1, 5), "测试报告");
    }
    EXPECT_EQ(b.steady_book.sheet_count(), 11);
    EXPECT_EQ(b.steady_book.sheet_name(7), " 100%");
    EXPECT_EQ(b.steady_book.active_sheet(), 1);
    // The plan needs a sheet of its own because curve points in the data sheet can reach the rows
    // the plan uses, such as row 2001.
    EXPECT_NE(b.plan_sheet(), kDataSheet);
    EXPECT_EQ(RecordBooks::scheme_names(b.data_book).at(4), "显示方案五");
    EXPECT_TRUE(app().new_record);
    // The one call comes from inew_Click in SetUp; start_up ran before the hook was filled.
    EXPECT_EQ(en_btn, 1);
    const RecordControls c = s->lifecycle.controls();
    EXPECT_TRUE(c.params_frame && c.save_item && c.meter_button && c.curve_chooser &&
                c.serial_editable);
}

TEST_F(LifecycleTest, SaveInsertsOneRowAndSixFilesThenUpdatesTheSameRow)
{
    fill("G-01");
    // One marked cell per book shows later which file it went to: data_book to wp, steady_book to
    // d, tran_book to s. The report, marked by its hook, goes to bg.
    s->books.data_book.set_text(kDataSheet, 51, 1, "231.50");
    s->books.steady_book.set_text(3, 1, 2, "230.00");
    s->books.tran_book.set_text(1, 13, 3, "δu%: 1.20");
    save();
    ASSERT_TRUE(dialogs_.messages().size() >= 1);
    EXPECT_EQ(dialogs_.messages().front(), "保存成功!开始新的测试吗？\r\n注意：选确定则清除所有数据！");
    EXPECT_EQ(dialogs_.messages().size(), 1u);  // Cancel: no second question

    QSqlQuery q = db.query("SELECT xinghao, bianhao, ed_v, ct, pf, f2, gwendu, jiandingrenyuan,"
                           " riqi, nian, yue, ri FROM fdj");
    ASSERT_TRUE(q.exec() && q.next());
    const QVariantList want = {"GF-50", "G-01", 400.0, 200.0, 0.8, 50.5, "20℃", "赵六",
                               "True", "2026", "12", "15"};
    // Comparing as text hides the difference between number types: the double 400.0 becomes "400",
    // which an integer 400 would give as well.
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(q.value(i).toString(), want[i].toString()) << i;
    EXPECT_EQ(record_entries(), QStringList({"aG-01.vts", "bgG-01.vts", "dG-01.vts", "qxG-01.vts",
                                             "sG-01.vts", "wpG-01.vts"}));
    Workbook back;
    ASSERT_TRUE(back.load(record_file(home(), "wp", "G-01")));
    EXPECT_EQ(back.text(kDataSheet, 51, 1), "231.50");
    ASSERT_TRUE(back.load(record_file(home(), "d", "G-01")));
    EXPECT_EQ(back.text(3, 1, 2), "230.00");
    ASSERT_TRUE(back.load(record_file(home(), "s", "G-01")));
    EXPECT_EQ(back.text(1, 13, 3), "δu%: 1.20");
    ASSERT_TRUE(back.load(record_file(home(), "bg", "G-01")));
    EXPECT_EQ(back.text(1, 1, 1), "G-01");

    EXPECT_FALSE(app().new_record);
    EXPECT_EQ(s->lifecycle.saved_key(), "G-01");
    const RecordControls c = s->lifecycle.controls();
    EXPECT_FALSE(c.params_frame || c.save_item || c.meter_button || c.curve_chooser ||
                 c.serial_editable);

    // The toolbar's save in the saved state updates the same row.
    s->params.set_text(0, "GF-60");
    save();
    // After the first save new_record is false, so the unchanged serial is no duplicate: the count
    // stays 1 while xinghao turns to GF-60.
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(rows("xinghao = ?", "GF-60"), 1);
}

TEST_F(LifecycleTest, DuplicateSerialInOtherCaseIsRefused)
{
    fill("ab-7");
    save();
    s->lifecycle.inew_Click();
    fill("AB-7");
    // Box 0 differs from the stored record, so a refused save that still overwrote the row would
    // show up in xinghao.
    s->params.set_text(0, "other");
    dialogs_.clear();
    s->lifecycle.isave_Click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>({"此发电机编号重复，请修改后重试！ "}));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(rows("xinghao = ?", "GF-50"), 1);
    EXPECT_TRUE(app().new_record);
    EXPECT_EQ(record_entries().size(), 6u);
    EXPECT_FALSE(QFile::exists(record_file(home(), "d", "AB-7")));
}

TEST_F(LifecycleTest, UnsafeSerialIsRefusedAndAQuoteIsStoredAsTyped)
{
    // The serial becomes part of file names, so path separators and ".." must be refused before a
    // row or a file is written.
    for (const QString serial : {"a/b", "..", "x\\y"}) {
        fill(serial);
        dialogs_.clear();
        s->lifecycle.isave_Click();
        ASSERT_EQ(dialogs_.messages().size(), 1u);
        EXPECT_TRUE(dialogs_.messages()[0].contains("不能用作文件名")) << qPrintable(serial);
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(record_entries().isEmpty());
    EXPECT_TRUE(QDir(home()).entryList(QDir::Files).contains("save.vts"));

    fill("O'Neil-1");
    save();
    // The lower-case spelling finds the row because bianhao is compared without case. The value is
    // bound, so its quote can't end the SQL text.
    EXPECT_EQ(rows("bianhao = ?", "o'neil-1"), 1);
    EXPECT_TRUE(QFile::exists(record_file(home(), "wp", "O'Neil-1")));
}

TEST_F(LifecycleTest, SaveFailingAtTheDatabaseLeavesNothingAndCanBeRepeated)
{
    fill("G-09");
    // With query_only on, SQLite still reads but refuses writes, so the save fails at the
    // database. new_record must stay true, or the repeated save would look for a row to update
    // instead of inserting one.
    ASSERT_TRUE(db.exec("PRAGMA query_only = ON"));
    dialogs_.clear();
    s->lifecycle.isave_Click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(app().new_record);
    ASSERT_TRUE(db.exec("PRAGMA query_only = OFF"));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(record_entries().isEmpty());
    save();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(record_entries().size(), 6u);
    EXPECT_FALSE(app().new_record);
}

TEST_F(LifecycleTest, RatedVoltageWithAUnitAndAnEmptyMainParameter)
{
    fill("G-10");
    // A unit after the number makes the text no number: "确定" and the save
    // refuse it alike, naming the box.
    app().rated_voltage = 400;
    s->params.set_text(2, "380V");
    s->lifecycle.CurtButton1_Click(1);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"额定电压“380V”不是有效的数字，请修改后重试！"});
    EXPECT_EQ(app().rated_voltage, 400.0f);
    dialogs_.clear();
    s->lifecycle.isave_Click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages()[0].contains("380V"));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(record_entries().isEmpty());
    EXPECT_TRUE(app().new_record);

    dialogs_.clear();
    const int before = en_btn;
    s->params.set_text(2, "380");
    // Box 2 is a valid number again, leaving the empty box 10 as the only reason to refuse. The
    // single message also shows that index 0 added none.
    s->params.set_text(10, "");
    s->lifecycle.CurtButton1_Click(1);
    s->lifecycle.CurtButton1_Click(0);  // other indexes do nothing
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>({"请填写主要参数！"}));
    EXPECT_EQ(en_btn, before);
}

TEST_F(LifecycleTest, NewTestAfterASaveEmptiesTheLogsButKeepsColumn15)
{
    RecordBooks& b = s->books;
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 4; ++c)
            b.alarm_log.set_text(1, r, c, "a");
        for (int c = 1; c <= 10; ++c)
            b.rt_log.set_text(1, r, c, "1.00");
    }
    // Column 15 lies outside the ten log columns filled above and must outlive the new test, so
    // the log can't be emptied by resetting its whole sheet.
    b.rt_log.set_text(1, 70, 15, "xb");
    b.rt_log.set_text(1, 1068, 15, "xb2");
    b.alarm_count = 2;  // a restarted counter: row 3 still belongs to the log
    b.tick_count = 3;
    fill("G-11");
    save(Answer::Ok, Answer::Ok);
    EXPECT_EQ(dialogs_.messages().size(), 2u);
    EXPECT_EQ(dialogs_.messages()[1], "确定开始新的测试吗？");
    Workbook stored;
    // The a file still holds row 3, which shows that the files are written before the logs are
    // emptied.
    ASSERT_TRUE(stored.load(record_file(home(), "a", "G-11")));
    EXPECT_EQ(stored.text(1, 3, 4), "a");  // the saved record kept its log

    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 10; ++c) {
            EXPECT_EQ(b.alarm_log.text(1, r, c), "");
            EXPECT_EQ(b.rt_log.text(1, r, c), "");
        }
    }
    EXPECT_EQ(b.rt_log.text(1, 70, 15), "xb");
    EXPECT_EQ(b.rt_log.text(1, 1068, 15), "xb2");
    EXPECT_EQ(b.alarm_count, 0);
    EXPECT_EQ(b.tick_count, 0);
    EXPECT_TRUE(app().new_record);
    EXPECT_EQ(s->params.text(1), "0");
    EXPECT_EQ(calls, QStringList({"chart", "unload", "nav"}));
    EXPECT_TRUE(s->lifecycle.controls().save_item);
}

// Unlike a new test begun after a save, inew_Click alone leaves the alarm log and its counter as
// they are. The books return to their templates: column 1 of the steady book has its label again
// while the reading in column 2 is gone. Box 12 keeps its text, box 6 does not.
TEST_F(LifecycleTest, NewRecordKeepsTheLogsAndResetsTheBooks)
{
    RecordBooks& b = s->books;
    b.alarm_log.set_text(1, 1, 1, "kept");
    b.alarm_count = 1;
    b.steady_book.set_text(1, 1, 2, "230.00");
    b.data_book.set_text(kDataSheet, 51, 1, "1.00");
    b.tran_book.set_text(4, 14, 8, "0.5s");
    b.print_book.set_text(2, 13, 3, "δf%: 1.00");
    s->params.set_text(12, "25℃");
    s->params.set_text(6, "x");
    s->lifecycle.inew_Click();
    EXPECT_EQ(b.alarm_log.text(1, 1, 1), "kept");
    EXPECT_EQ(b.alarm_count, 1);
    EXPECT_EQ(b.steady_book.text(1, 1, 2), "");
    EXPECT_EQ(b.steady_book.text(1, 1, 1), "相电压(V):");
    EXPECT_EQ(b.data_book.text(kDataSheet, 51, 1), "");
    EXPECT_EQ(b.tran_book.text(4, 14, 8), "");
    EXPECT_EQ(b.print_book.text(2, 13, 3), "");
    EXPECT_EQ(s->params.text(12), "25℃");
    EXPECT_EQ(s->params.text(6), "");

    app().three_phase = false;
    s->lifecycle.inew_Click();
    EXPECT_EQ(b.steady_book.sheet_count(), 11);  // the single-phase template
}

TEST_F(LifecycleTest, SaveAndNewRefuseWhileAJobRuns)
{
    fill("G-12");
    app().link_busy = true;
    s->lifecycle.isave_Click();
    s->lifecycle.inew_Click();
    // The expected list is the same message twice, one from each refused command, beginning with
    // the text of the task_title hook.
    EXPECT_EQ(dialogs_.messages(),
              std::vector<QString>(2, "25%负载,召测稳态数据:,进行中!请勿操做此项!"));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(s->params.text(1), "G-12");

    // "确定" during a job takes the values but does not release the job.
    dialogs_.clear();
    const int before = en_btn;
    s->lifecycle.CurtButton1_Click(1);
    EXPECT_TRUE(app().link_busy);
    EXPECT_EQ(en_btn, before);
    EXPECT_EQ(app().rated_voltage, 400.0f);

    // A job that started while the questions after a save were open.
    app().link_busy = false;
    dialogs_.clear();
    // Both questions are answered with OK, so it is the busy flag, not a Cancel, that keeps the
    // alarm log from being emptied.
    dialogs_.push(Answer::Ok);
    dialogs_.push(Answer::Ok);
    s->lifecycle.hooks.reset_realtime_chart = [] {};
    s->books.alarm_log.set_text(1, 1, 1, "alarm");
    // The saved state is applied just before the questions are asked.
    s->lifecycle.hooks.apply_controls = [](const RecordControls& c) {
        if (!c.save_item)
            app().link_busy = true;
    };
    s->lifecycle.isave_Click();
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(app().link_busy);
    EXPECT_EQ(s->books.alarm_log.text(1, 1, 1), "alarm");
    EXPECT_EQ(dialogs_.messages().back(), "25%负载,召测稳态数据:,进行中!请勿操做此项!");
}

TEST_F(LifecycleTest, TheTemplateKeepsThePlanApartAndIsNeverWritten)
{
    QFile f(path("save.vts"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    RecordBooks& b = s->books;
    // A sudden-load curve point in the plan's rows stays out of the plan.
    b.data_book.set_text(kDataSheet, 2001, 1, "350.00");
    // Cell (2001, 1) of the plan holds the first scheme's name. On a shared sheet the curve point
    // "350.00" would have replaced it.
    EXPECT_EQ(RecordBooks::scheme_names(b.data_book).at(0), "显示方案一");
    fill("G-13");
    save(Answer::Ok, Answer::Ok);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    Workbook editor;
    ASSERT_TRUE(editor.load(path("save.vts")));
    editor.set_text(2001, 1, "方案A");
    editor.set_text(2024, 6, "7.5");
    RecordBooks::copy_plan(editor, b.data_book);
    EXPECT_EQ(RecordBooks::scheme_names(b.data_book).at(0), "方案A");
    EXPECT_EQ(b.data_book.text(b.plan_sheet(), 2024, 6), "7.5");
    // copy_plan writes to the plan sheet alone; the same cell of the data sheet stays empty.
    EXPECT_EQ(b.data_book.text(kDataSheet, 2024, 6), "");
}

TEST_F(LifecycleTest, AMissingTemplateIsReportedAndTheRecordStartsEmpty)
{
    s->books.steady_book.set_text(1, 1, 2, "old");
    ASSERT_TRUE(QFile::remove(path("JT.VTS")));
    s->lifecycle.inew_Click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_TRUE(dialogs_.messages()[0].contains("JT.VTS"));
    // The old reading must go even though no template can be loaded, or it would end up in the
    // next record.
    EXPECT_EQ(s->books.steady_book.text(1, 1, 2), "");
    EXPECT_TRUE(app().new_record);
}

TEST_F(LifecycleTest, ASavedRecordUpdatesOnlyItsOwnRowAndFiles)
{
    fill("K-1");
    save();
    s->lifecycle.inew_Click();
    fill("K-2");
    save();
    QFile f(record_file(home(), "wp", "K-1"));
    const QDateTime k1_time = QFileInfo(f).lastModified();

    // A serial changed behind the saved record's back is not saved over K-1.
    s->params.set_text(1, "K-1");
    dialogs_.clear();
    s->lifecycle.isave_Click();
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    // The message names K-2, the key remembered from the last save, although box 1 now says K-1.
    // The unchanged file time below shows that K-1's wp file was not rewritten either.
    EXPECT_TRUE(dialogs_.messages()[0].contains("K-2"));
    EXPECT_EQ(rows("xinghao = ? AND bianhao = 'K-1'", "GF-50"), 1);
    EXPECT_EQ(QFileInfo(f).lastModified(), k1_time);

    // A stored record loaded in the saved state is the one a save updates.
    s->lifecycle.record_loaded("K-1");
    s->params.set_text(0, "loaded");
    save();
    EXPECT_EQ(rows("xinghao = ? AND bianhao = 'K-1'", "loaded"), 1);
    EXPECT_EQ(rows("xinghao = ? AND bianhao = 'K-2'", "GF-50"), 1);
    EXPECT_EQ(rows(), 2);
}

TEST_F(LifecycleTest, AnUpdateWhoseRowIsGoneWritesNothingAndOffersANewRecord)
{
    fill("D-1");
    save();
    // The file's bytes are kept for comparison after Cancel; the QFile closes when the lambda
    // returns.
    const QByteArray first = [&] {
        QFile f(record_file(home(), "wp", "D-1"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Only the row goes; the six files stay. Saving as a new record therefore meets files of the
    // same serial and has to replace them.
    ASSERT_TRUE(db.exec("DELETE FROM fdj"));  // deleted in the browser meanwhile
    // This change tells the two answers apart: after Cancel the wp file must still have its old
    // bytes, after OK it must hold "50".
    s->books.data_book.set_text(kDataSheet, 3, 8, "50");
    const char* gone = "编号为“D-1”的记录已不在数据库中（可能已被删除），未保存。\r\n要将当前数据作为新记录保存吗？";

    // Cancel: nothing is written, the record stays saved on screen.
    dialogs_.clear();
    dialogs_.push(Answer::Cancel);
    s->lifecycle.isave_Click();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    expect_box(dialogs_.shown()[0], {gone, Buttons::OkCancel}, "cancel");
    EXPECT_EQ(rows(), 0);
    QFile f(record_file(home(), "wp", "D-1"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
    f.close();
    EXPECT_FALSE(app().new_record);

    // OK: saved as a new record, with today's date.
    dialogs_.clear();
    dialogs_.push(Answer::Ok);
    dialogs_.push(Answer::Cancel);
    s->lifecycle.isave_Click();
    ASSERT_EQ(dialogs_.messages().size(), 2u);
    EXPECT_EQ(dialogs_.messages()[1], "保存成功!开始新的测试吗？\r\n注意：选确定则清除所有数据！");
    EXPECT_EQ(rows("bianhao = ? AND ri = '15'", "D-1"), 1);
    Workbook back;
    ASSERT_TRUE(back.load(record_file(home(), "wp", "D-1")));
    EXPECT_EQ(back.text(kDataSheet, 3, 8), "50");
    EXPECT_EQ(s->lifecycle.saved_key(), "D-1");
    EXPECT_FALSE(app().new_record);
}

TEST_F(LifecycleTest, AnEmptySerialIsRefusedByTheDatabaseAndNothingIsWritten)
{
    fill("");
    dialogs_.clear();
    s->lifecycle.isave_Click();
    // An empty serial gets a message of its own, not the one about file names, and new_record
    // stays true so the user can fill it in and save again.
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>({"发电机编号不能为空，记录未保存！"}));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(record_entries().isEmpty());
    EXPECT_TRUE(app().new_record);
}
