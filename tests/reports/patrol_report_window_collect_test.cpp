// The continuous-run collection at its limits, through the window and its
// own timer against the simulated meter: the sheet's last row ends it with
// a box, and a recovery file the disk will not take is told in the status
// bar, once, and again when it is written; a report recovered from that
// file goes on after its readings.
#include "report_fixture.h"
#include "reports/log_rows.h"
#include "workbook/pdf_probe.h"
#include "reports/patrol_report_window.h"
#include "reports/recovery.h"
#include "support/small_disk.h"
#include "support/typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace reports;

namespace {

// Lets the window system run (the collection's timer ticks, the meter
// answers) until pred holds, or gives up after a generous limit.
template <class P>
bool wait_until(P pred, int ms = 20000)
{
    QDeadlineTimer dl(ms);
    while (!pred() && !dl.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

}  // namespace

class PatrolCollectTest : public ReportSimTest {
protected:
    // The readings of the log block the meter was asked for.
    int readings() const
    {
        const QStringList rx = received();
        return int(std::count_if(rx.begin(), rx.end(), [](const QString& f) { return f.startsWith("01 03 00 1E"); }));
    }
    // The status bar's job panel: what it shows, and every text it was
    // given (the emptyings aside).
    void watch_status()
    {
        app().show_job_status = [this](const QString& t) {
            panel_ = t;
            if (!t.isEmpty())
                told_ << t;
        };
    }
    QString panel_;
    QStringList told_;
};

// A continued start near the end of the sheet: the reading that fills its
// last row is the last one; the collection stops there and says why, the
// start number box showing the number after it, which no row can take.
TEST_F(PatrolCollectTest, AtTheSheetsLastRowTheCollectionStopsAndSaysSo)
{
    const QString full = QStringLiteral(
        "报表已写满：第 65536 行（序号 65525）是表格的最后一行，循环检测已停止。请打印或导出本报表后重新开始。");
    const struct {
        const char* start;
        int readings;  // the start's, and the ticks' until the last row
    } rows[] = {
        {"65523", 3},
        {"65525", 1},  // the start's own reading fills the last row
    };
    for (const auto& r : rows) {
        PatrolReportWindow w(host_);
        activate(w);
        w.Combo2->setEditText("0");  // every tick reads
        w.Check1->setChecked(true);
        w.Text1->setText(QString::fromUtf8(r.start));
        dialogs_.clear();
        const int before = readings();
        w.xpcmdbutton5->click();
        ASSERT_TRUE(wait_until([&] { return !w.running; })) << r.start;
        EXPECT_EQ(readings() - before, r.readings) << r.start;
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>({full})) << r.start;
        EXPECT_FALSE(w.Timer2.isActive()) << r.start;
        EXPECT_FALSE(app().link_busy) << r.start;
        EXPECT_EQ(w.xpcmdbutton5->text(), "循环测试") << r.start;
        EXPECT_TRUE(w.Text2->isEnabled()) << r.start;
        EXPECT_EQ(w.Text1->text(), "65526") << r.start;
        const Workbook& b = w.book();
        EXPECT_EQ(b.row_count(1), wb::kMaxRow) << r.start;
        EXPECT_EQ(b.text(wb::kMaxRow, 1), "65525") << r.start;
        EXPECT_EQ(b.text(wb::kMaxRow, 3), "230.01") << r.start;
    }
}

// The recovery file on a real file system that fills up: the collection
// goes on, the status bar says once that the file could not be saved, and
// the first reading after room is made saves it and says so; the stop
// takes the notice back with the file.
TEST_F(PatrolCollectTest, ARecoveryFileTheDiskWillNotTakeIsToldOnceAndAgainWhenWritten)
{
    GENTEST_ON_SMALL_DISK(64);
    const QString disk_home = QDir(small_disk::folder()).filePath("home");
    ASSERT_TRUE(QDir().mkpath(disk_home));
    ASSERT_TRUE(QFile::copy(path("vxj.vts"), QDir(disk_home).filePath("vxj.vts")));
    app().home = disk_home;
    const QString file = recovery_path(disk_home);
    watch_status();
    const QString& panel = panel_;
    const QStringList& told = told_;

    PatrolReportWindow w(host_);
    activate(w);
    ASSERT_EQ(w.book().text(1, 1), "机组连续工况试验测试报告表");
    double clock = 1000;
    w.recovery().set_clock([&] { return clock; });
    w.Combo2->setEditText("0");  // every tick reads
    w.xpcmdbutton5->click();
    ASSERT_TRUE(w.running);
    told_.clear();  // the collection's own "…请等待!" from its start

    small_disk::fill(0);
    clock += 1801;  // the recovery file is due at the next reading
    const int from = w.row_no;
    ASSERT_TRUE(wait_until([&] { return w.row_no >= from + 3; }));
    EXPECT_EQ(told, QStringList({"恢复文件未能保存（采集继续）：无法写入 " + file + "：磁盘空间不足"}));
    EXPECT_EQ(panel, told.value(0));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(QDir(disk_home).entryList(QDir::Files | QDir::Hidden), QStringList({"vxj.vts"}));
    EXPECT_TRUE(w.running);
    EXPECT_TRUE(dialogs_.shown().empty()) << "no box stalls the collection";

    ASSERT_TRUE(QFile::remove(QDir(small_disk::folder()).filePath(".fill")));
    ASSERT_TRUE(wait_until([&] { return told.size() == 2; }));
    EXPECT_EQ(told[1], "恢复文件已保存：" + file);
    EXPECT_EQ(panel, told[1]);
    Workbook kept;
    ASSERT_TRUE(kept.load(file));
    EXPECT_EQ(kept.text(from + 2, 3), "230.01") << "the rows read while the disk was full";

    // Saved again, it is not due for another half hour: nothing more is told.
    const int at = w.row_no;
    ASSERT_TRUE(wait_until([&] { return w.row_no >= at + 2; }));
    EXPECT_EQ(told.size(), 2);
    w.xpcmdbutton5->click();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(panel, "");
    EXPECT_TRUE(dialogs_.shown().empty());
}

// A typo in the start number of a continued report, in the rows per page
// or in the period, is refused with a box naming the box and the text typed, before
// anything is locked or written: the rows of the report the user meant to
// continue stay as they were. Digits typed with the Chinese input method on
// (full width) are digits.
TEST_F(PatrolCollectTest, ATypoInTheBoxesIsRefusedAndTheReportKeepsItsRows)
{
    PatrolReportWindow w(host_);
    activate(w);
    w.Combo2->setEditText("0");  // every tick reads
    w.xpcmdbutton5->click();
    ASSERT_TRUE(wait_until([&] { return w.row_no > 13; }));
    w.xpcmdbutton5->click();
    ASSERT_FALSE(w.running);
    const Workbook& b = w.book();
    const auto rows = [&b] {
        QStringList out;
        for (int r = 12; r <= 14; ++r)
            for (int c = 1; c <= 13; ++c)
                out << b.text(r, c);
        return out;
    };
    const QStringList kept = rows();
    ASSERT_EQ(b.text(13, 1), "2");

    const struct {
        bool continued;  // "连续衔接"
        const char* start;
        const char* page_rows;
        const char* box;
        const char* period = "30";  // "秒"
    } typos[] = {
        {true, "abc", "40", "起始序号“abc”不是数字。"},
        {true, "", "40", "起始序号“”不是数字。"},
        {true, "0", "40", "起始序号“0”无效：请输入 1 以上的整数。"},
        {true, "-5", "40", "起始序号“-5”无效：请输入 1 以上的整数。"},
        {true, "nan", "40", "起始序号“nan”不是数字。"},
        {true, "1.5", "40", "起始序号“1.5”无效：请输入 1 以上的整数。"},
        {true, "1e400", "40", "起始序号“1e400”超出范围（1 至 65525）。"},
        {true, "1,5", "40", "起始序号“1,5”无效：数字中不能有逗号，请输入 1 以上的整数。"},
        {true, "１，２", "40", "起始序号“１，２”无效：数字中不能有逗号，请输入 1 以上的整数。"},
        {true, "１２x", "40", "起始序号“１２x”不是数字。"},
        {true, "１２", "abc", "页行数“abc”不是数字。"},
        {true, "１２", "2,0", "页行数“2,0”无效：数字中不能有逗号，请输入 1 以上的整数。"},
        {false, "1", "", "页行数“”不是数字。"},
        {false, "1", "0", "页行数“0”无效：请输入 1 以上的整数。"},
        {false, "1", "-5", "页行数“-5”无效：请输入 1 以上的整数。"},
        {false, "1", "2.5", "页行数“2.5”无效：请输入 1 以上的整数。"},
        {false, "1", "40", "召测周期“30s”不是有效的数字。", "30s"},
        {true, "１２", "40", "召测周期“”不是有效的数字。", ""},
        {false, "1", "40", "召测周期“１，５”不是有效的数字（小数点请用“.”，数字中不能有逗号）。", "１，５"},
        {false, "1", "40", "召测周期“-1e39”超出数值范围（绝对值不能大于3.402823E+38）。", "-1e39"},
    };
    for (const auto& t : typos) {
        const std::string row = std::string(t.start) + " / " + t.page_rows;
        w.Check1->setChecked(t.continued);
        w.Text1->setText(QString::fromUtf8(t.start));
        w.Text2->setText(QString::fromUtf8(t.page_rows));
        testing_support::type_into(w.Combo2->lineEdit(), QString::fromUtf8(t.period));
        dialogs_.clear();
        const qsizetype frames = received().size();
        w.xpcmdbutton5->click();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{QString::fromUtf8(t.box)}) << row;
        EXPECT_FALSE(w.running) << row;
        EXPECT_FALSE(app().link_busy) << row;
        EXPECT_EQ(w.xpcmdbutton5->text(), "循环测试") << row;
        EXPECT_EQ(received().size(), frames) << row << ": nothing sent";
        EXPECT_EQ(b.row_count(1), 23) << row;
        EXPECT_EQ(rows(), kept) << row << ": the rows stay";
    }

    // "１２" with "２０" rows per page, every "６０" s: the run goes on from
    // number 12.
    w.Check1->setChecked(true);
    w.Text1->setText(QStringLiteral("１２"));
    w.Text2->setText(QStringLiteral("２０"));
    testing_support::type_into(w.Combo2->lineEdit(), QStringLiteral("６０"));
    dialogs_.clear();
    w.xpcmdbutton5->click();
    ASSERT_TRUE(w.running);
    w.xpcmdbutton5->click();
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(b.text(23, 1), "12");
    EXPECT_EQ(b.text(23, 3), "230.01");
    EXPECT_EQ(rows(), kept);
}

// After a run the start number box offers the next free number: a
// continued start with what it shows goes on below the report's last
// reading and writes over none of the readings before it.
TEST_F(PatrolCollectTest, AContinuedStartFromTheNumberShownKeepsEveryReading)
{
    PatrolReportWindow w(host_);
    activate(w);
    w.Combo2->setEditText("0");  // every tick reads
    w.xpcmdbutton5->click();
    ASSERT_TRUE(wait_until([&] { return w.row_no > 14; }));
    w.xpcmdbutton5->click();
    ASSERT_TRUE(wait_until([] { return !app().link_busy; }));  // a reading on the wire ends first
    const Workbook& b = w.book();
    const int last = w.row_no - 1;  // the run's last row
    const auto written = [&b, last] {
        QStringList out;
        for (int r = first_log_row; r <= last; ++r)
            for (int c = 1; c <= 13; ++c)
                out << b.text(r, c);
        return out;
    };
    const QStringList before = written();
    ASSERT_EQ(b.text(last, 1), QString::number(last - first_log_row + 1));
    EXPECT_EQ(w.Text1->text(), QString::number(last - first_log_row + 2));

    w.Check1->setChecked(true);  // "连续衔接", the number as the box shows it
    dialogs_.clear();
    w.xpcmdbutton5->click();
    ASSERT_TRUE(w.running);
    w.xpcmdbutton5->click();
    ASSERT_TRUE(wait_until([] { return !app().link_busy; }));
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(written(), before) << "every earlier reading kept";
    EXPECT_EQ(b.text(last + 1, 1), QString::number(last - first_log_row + 2));
    EXPECT_EQ(b.text(last + 1, 3), "230.01");
    EXPECT_EQ(w.Text1->text(), QString::number(w.row_no - first_log_row + 1));
}

// A report recovered after an interrupted run goes on as after a run: the
// start number box offers the number after its last reading, a continued
// start with what it shows writes below the recovered rows and over none
// of them, and 打  印 takes them all.
TEST_F(PatrolCollectTest, ARecoveredReportContinuedFromTheNumberShownKeepsItsReadings)
{
    const QString file = recovery_path(home());
    Workbook left;  // the recovery file as an interrupted run leaves it
    {
        PatrolReportWindow run(host_);
        activate(run);
        double clock = 1000;
        run.recovery().set_clock([&] { return clock; });
        run.Combo2->setEditText("0");  // every tick reads
        run.xpcmdbutton5->click();
        ASSERT_TRUE(wait_until([&] { return run.row_no > first_log_row + 2; }));
        clock += 1801;  // saved at the next reading, before it is read
        ASSERT_TRUE(wait_until([&] { return QFile::exists(file); }));
        ASSERT_TRUE(QFile::copy(file, temp_path("kept.vts")));
        run.xpcmdbutton5->click();  // a normal end takes the file away
        ASSERT_TRUE(wait_until([] { return !app().link_busy; }));
    }
    ASSERT_TRUE(QFile::rename(temp_path("kept.vts"), file));
    ASSERT_TRUE(left.load(file));
    const int next = next_log_row(left, 1);
    ASSERT_GT(next, first_log_row + 2) << "the readings before the save";
    const auto rows = [](const Workbook& b, int last) {
        QStringList out;  // "[1|20:39:28|230.01]", ...
        for (int r = first_log_row; r <= last; ++r)
            out << "[" + QStringList{b.text(r, 1), b.text(r, 2), b.text(r, 3)}.join('|') + "]";
        return out;
    };
    const QStringList recovered = rows(left, next - 1);
    ASSERT_EQ(recovered.front().left(3), "[1|");
    ASSERT_FALSE(left.text(next - 1, 2).isEmpty());

    PatrolReportWindow w(host_);
    dialogs_.clear();
    dialogs_.push(Answer::Ok);  // 程序非法关闭，是否恢复数据？
    activate(w);
    ASSERT_EQ(dialogs_.messages(), std::vector<QString>{"程序非法关闭，是否恢复数据？"});
    const Workbook& b = w.book();
    ASSERT_EQ(rows(b, next - 1), recovered);
    EXPECT_EQ(w.Text1->text(), QString::number(next - first_log_row + 1)) << "the next free number";

    if (pdf_probe::have(QStringLiteral("pdftotext"))) {
        dialogs_.push(true);  // the print dialog: print
        w.xpcmdbutton1->click();
        const QStringList pdfs = pdf_probe::files(app().print_pdf_dir);
        ASSERT_EQ(pdfs.size(), 1);
        const QString text = pdf_probe::text(pdfs[0]);
        EXPECT_TRUE(text.contains(b.text(first_log_row, 2)) && text.contains(b.text(next - 1, 2)))
            << "the recovered readings on paper:\n" << qPrintable(text);
    }

    w.Check1->setChecked(true);  // "连续衔接", the number as the box shows it
    dialogs_.clear();
    w.xpcmdbutton5->click();
    ASSERT_TRUE(w.running);
    w.xpcmdbutton5->click();
    ASSERT_TRUE(wait_until([] { return !app().link_busy; }));
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(rows(b, next - 1), recovered) << "every recovered reading kept";
    EXPECT_EQ(b.text(next, 1), QString::number(next - first_log_row + 1));
    EXPECT_EQ(b.text(next, 3), "230.01");
    EXPECT_EQ(w.Text1->text(), QString::number(w.row_no - first_log_row + 1));
}
