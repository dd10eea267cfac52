// The parallel-run report end to end: station sheets, poll cycles with the
// all-stations sheet, stop, manual poll, recovery save, print and export.
#include "report_fixture.h"
#include "reports/parallel_run_window.h"
#include "reports/recovery.h"
#include "support/typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace reports;

TEST_F(ReportSimTest, ParallelRunSheetsPollsPrintsAndExports)
{
    boxes_.station = " 3";
    ParallelRunWindow w(host_);
    quick(w);  // station 3 never answers: the simulated meter is station 1
    double clock = 3600;
    w.recovery().set_clock([&] { return clock; });
    w.resize(1000, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    activate(w);
    Workbook& b = w.book();
    EXPECT_EQ(b.sheet_count(), 1);
    EXPECT_EQ(b.sheet_name(1), "台位3");
    EXPECT_TRUE(w.station_on[2]);
    EXPECT_TRUE(w.print_on[2]);
    EXPECT_EQ(w.Combo2->currentText(), "1");
    EXPECT_EQ(b.text(1, 5, 6), "p1");

    w.xpcmdbutton12[0]->click();
    ASSERT_TRUE(w.Frame3_0->isVisible());
    w.Check4[0]->setChecked(false);
    w.Check4[2]->setChecked(false);
    w.Command1[0]->click();
    EXPECT_EQ(dialogs_.messages().back(), "请选择台位（至少一台）");
    w.Check4[0]->setChecked(true);
    w.Check4[2]->setChecked(true);
    w.Command1[0]->click();
    ASSERT_EQ(b.sheet_count(), 3);
    EXPECT_EQ(b.sheet_name(1), "台位1");
    EXPECT_EQ(b.sheet_name(2), "台位3");
    EXPECT_EQ(b.sheet_name(3), "全部");
    EXPECT_EQ(b.text(2, 2, 1), "台位3");
    EXPECT_EQ(b.text(3, 2, 1), "全部");
    EXPECT_EQ(b.col_width(2, 19), 0);
    EXPECT_EQ(b.text(2, 5, 6), "p1");
    EXPECT_EQ(w.sheet_count, 3);

    // The start's cycle; "多台位打印" → "打印" while station 3's reply is
    // awaited turns the current sheet, yet the row goes to station 3's
    // sheet and station 1's copy on "全部" stays.
    once_when(&w, [&] { return w.sheet_pos == 2; }, [&] {
        w.xpcmdbutton12[1]->click();
        dialogs_.push(true);
        w.Command1[3]->click();
    });
    w.xpcmdbutton5->click();
    EXPECT_EQ(pdf_count(), 1);
    EXPECT_TRUE(app().link_busy);
    EXPECT_FALSE(w.xpcmdbutton6->isEnabled());
    EXPECT_EQ(b.text(1, 12, 3), "230.01");
    // Station 1 is locked and released itself, though the station box shows 3.
    EXPECT_TRUE(received().contains("01 16 00 00 00 01 02 00 80 27 DA"));
    EXPECT_TRUE(received().contains("01 16 00 00 00 01 02 00 00 26 7A"));
    EXPECT_EQ(b.text(2, 12, 2), "通讯失败!");
    EXPECT_EQ(b.text(3, 12, 1), "台位1");
    EXPECT_EQ(b.text(3, 12, 3), "230.01");
    EXPECT_EQ(b.text(3, 13, 1), "台位3");
    EXPECT_EQ(b.text(3, 13, 2), "通讯失败!");
    EXPECT_EQ(w.row_no, 13);
    EXPECT_FALSE(QFile::exists(recovery_path(home())));

    // Period 1: the timer's next tick polls; the first save is due.
    const auto until = [](const std::function<bool()>& done) {
        const QDeadlineTimer limit(10000);
        while (!done() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    };
    ASSERT_TRUE(until([&] { return w.row_no == 14; }));
    EXPECT_TRUE(QFile::exists(recovery_path(home())));
    EXPECT_EQ(b.text(1, 13, 1), "2");
    EXPECT_EQ(b.text(3, 15, 1), "台位1");
    EXPECT_EQ(b.text(3, 16, 1), "台位3");
    EXPECT_EQ(b.text(3, 14, 1), "");

    w.xpcmdbutton5->click();  // stop: the next tick finishes it
    EXPECT_FALSE(app().link_busy);
    EXPECT_EQ(w.xpcmdbutton5->text(), "循环测试");
    EXPECT_FALSE(w.F1Book1->isEnabled());
    ASSERT_TRUE(until([&] { return w.F1Book1->isEnabled(); }));
    EXPECT_FALSE(w.Timer2.isActive());
    EXPECT_EQ(w.row_no, 14);

    // Manual poll. While station 3's reply is awaited a tab is clicked,
    // which leaves every row on its station's sheet and the mark on "全部",
    // and "退出" is refused and changes nothing: the stations stay polled.
    once_when(&w, [&] { return w.sheet_pos == 2; }, [&] {
        click_tab(w.F1Book1, 0);
        w.xpcmdbutton6->click();
    });
    w.xpcmdbutton14->click();
    EXPECT_EQ(b.text(1, 14, 3), "230.01");
    EXPECT_EQ(b.text(2, 14, 2), "通讯失败!");
    EXPECT_EQ(b.text(3, 18, 3), "230.01");
    EXPECT_EQ(b.text(3, 19, 2), "通讯失败!");
    EXPECT_EQ(b.text(3, 14, 20), "手动");
    EXPECT_EQ(w.row_no, 15);
    EXPECT_EQ(dialogs_.messages().back(), "并联试验,进行中!请勿操做此项!");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.station_on[0]);
    EXPECT_TRUE(w.station_on[2]);
    w.xpcmdbutton14->click();
    EXPECT_EQ(b.text(1, 15, 3), "230.01");
    EXPECT_EQ(b.text(2, 15, 2), "通讯失败!");
    EXPECT_EQ(w.row_no, 16);

    w.xpcmdbutton12[1]->click();
    EXPECT_TRUE(w.Check4[6]->isEnabled());
    EXPECT_FALSE(w.Check4[7]->isEnabled());
    EXPECT_TRUE(w.Check4[8]->isEnabled());
    EXPECT_TRUE(w.Check4[12]->isEnabled());
    EXPECT_FALSE(w.Check4[6]->isChecked());
    EXPECT_TRUE(w.Check4[8]->isChecked());
    w.Check4[8]->setChecked(false);
    w.Check4[12]->setChecked(true);
    dialogs_.push(true);
    w.Command1[3]->click();
    EXPECT_EQ(pdf_count(), 2);
    EXPECT_FALSE(b.print_flag(1));
    EXPECT_FALSE(b.print_flag(2));
    EXPECT_TRUE(b.print_flag(3));
    EXPECT_EQ(b.print_area(3), "$a$1:$r$22");
    EXPECT_TRUE(b.page_setup(3).footer.contains("温度：p12"));
    EXPECT_TRUE(b.page_setup(3).fit_to_width);  // the last columns stay on the page

    app().export_path = temp_path("");
    w.xpcmdbutton3->click();
    EXPECT_TRUE(dialogs_.last()->text.endsWith("/并联运行报告p1.xlsx"));

    w.close();
    EXPECT_FALSE(QFile::exists(recovery_path(home())));
    EXPECT_TRUE(w.station_on[0]);  // kept unless "退出" cleared them
    w.show();
    activate(w);
    w.xpcmdbutton6->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.station_on[0]);
}

// A continued run near the end of the sheets, through the window's own
// timer: the last cycle that fits whole is the last one. With one station
// its own sheet fills; with two or more "全部" fills first, each cycle
// taking a row per station and an empty row there. The collection stops
// as its stop does and says why; a later manual poll or continued start
// reads nothing and says it again.
TEST_F(ReportSimTest, AtTheLastRowThatFitsTheParallelRunStopsAndSaysSo)
{
    const struct {
        std::vector<int> stations;  // ticked in the station panel (the meter is station 1)
        int start;                  // row_no the continued run starts at
        int cycles;                 // the start's and the ticks' until the last that fits
        int filled;                 // the last row written on the sheet that fills
        const char* full;
    } rows[] = {
        {{1}, 65534, 3, 65536,
         "报表已写满：第 65536 行（序号 65525）是表格的最后一行，循环检测已停止。请打印或导出本报表后重新开始。"},
        {{1, 2}, 21852, 2, 65536,
         "报表已写满：第 65536 行（序号 21842）是表格的最后一行，循环检测已停止。请打印或导出本报表后重新开始。"},
        // The start's own cycle is the last: rows 65535 and 65536 of
        // "全部" cannot take a whole cycle of three.
        {{1, 2, 3}, 16392, 1, 65534,
         "报表已写满：第 65534 行（序号 16381）是表格的最后一行，循环检测已停止。请打印或导出本报表后重新开始。"},
    };
    const auto until = [](const std::function<bool()>& done) {
        const QDeadlineTimer limit(30000);
        while (!done() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    const auto reads = [this] {
        const QStringList rx = received();
        return int(std::count_if(rx.begin(), rx.end(), [](const QString& f) { return f.startsWith("01 03 00 1E"); }));
    };
    const auto full_boxes = [this](const QString& full) {
        const std::vector<QString> m = dialogs_.messages();
        return int(std::count(m.begin(), m.end(), full));
    };
    boxes_.station = " 1";
    for (const auto& r : rows) {
        const QString full = QString::fromUtf8(r.full);
        const int n = int(r.stations.size());
        ParallelRunWindow w(host_);
        quick(w);  // stations 2 and 3 never answer
        double clock = 3600;  // the first tick saves the recovery file
        w.recovery().set_clock([&] { return clock; });
        activate(w);
        if (n > 1) {
            w.xpcmdbutton12[0]->click();
            for (int s : r.stations)
                w.Check4[std::size_t(s - 1)]->setChecked(true);
            w.Command1[0]->click();
        }
        ASSERT_EQ(w.sheet_count, n > 1 ? n + 1 : 1) << r.start;
        w.Check1->setChecked(true);
        w.row_no = r.start;
        dialogs_.clear();
        const int before = reads();
        w.xpcmdbutton5->click();
        ASSERT_TRUE(until([&] { return !w.running; })) << r.start;
        EXPECT_EQ(reads() - before, r.cycles) << r.start;
        // The link's own failure prompts for the silent stations aside.
        EXPECT_EQ(full_boxes(full), 1) << r.start;
        ASSERT_FALSE(dialogs_.shown().empty()) << r.start;
        EXPECT_EQ(dialogs_.shown().back().text, full) << r.start;
        EXPECT_EQ(dialogs_.shown().back().icon, Icon::Warning) << r.start;
        EXPECT_FALSE(w.Timer2.isActive()) << r.start;
        EXPECT_FALSE(app().link_busy) << r.start;
        EXPECT_EQ(w.xpcmdbutton5->text(), "循环测试") << r.start;
        EXPECT_TRUE(w.F1Book1->isEnabled()) << r.start;
        for (QPushButton* b : {w.xpcmdbutton3, w.xpcmdbutton6, w.xpcmdbutton12[0], w.xpcmdbutton14, w.Command1[0]})
            EXPECT_TRUE(b->isEnabled()) << r.start << " " << qPrintable(b->objectName());
        EXPECT_EQ(w.recovery().last_save(), r.cycles > 1 ? clock : 0) << r.start;
        EXPECT_FALSE(QFile::exists(recovery_path(home()))) << r.start;

        const int last = r.start + r.cycles - 1;
        EXPECT_EQ(w.row_no, last + 1) << r.start;
        const Workbook& b = w.book();
        EXPECT_EQ(b.row_count(1), last) << r.start;
        EXPECT_EQ(b.text(1, last, 1), QString::number(last - 11)) << r.start;
        EXPECT_EQ(b.text(1, last, 3), "230.01") << r.start;
        for (int p = 2; p <= n; ++p)
            EXPECT_EQ(b.text(p, last, 2), "通讯失败!") << r.start << " station sheet " << p;
        if (n > 1) {
            EXPECT_EQ(b.text(n + 1, r.filled, 1), QStringLiteral("台位%1").arg(r.stations.back())) << r.start;
            EXPECT_EQ(b.text(n + 1, r.filled - n + 1, 3), "230.01") << r.start;
            EXPECT_EQ(b.text(n + 1, r.filled + 1, 1), "") << r.start;
        }

        // Nothing more is read into the full sheets.
        dialogs_.clear();
        w.xpcmdbutton14->click();
        w.xpcmdbutton5->click();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>({full, full})) << r.start;
        EXPECT_EQ(reads() - before, r.cycles) << r.start;
        EXPECT_FALSE(w.running) << r.start;
        EXPECT_FALSE(app().link_busy) << r.start;
        EXPECT_EQ(w.row_no, last + 1) << r.start;
    }
}

// The period box reads its text as every number box does. A text that is
// no number refuses the start, naming the box and the text: nothing goes
// to the meter or to the sheet. Typed over during a run, a number counts
// from the next tick; a text that is none keeps the run's period, and
// leaving the box (or Enter) says so and shows that period again.
TEST_F(ReportSimTest, TheParallelRunsPeriodBoxReadsItsTextAsEveryNumberBoxDoes)
{
    boxes_.station = " 1";
    ParallelRunWindow w(host_);
    activate(w);
    QLineEdit* period = w.Combo2->lineEdit();
    const Workbook& b = w.book();
    const QString no_number = "不是有效的数字";
    const QString comma = "不是有效的数字（小数点请用“.”，数字中不能有逗号）";
    const std::pair<const char*, QString> typos[] = {
        {"abc", no_number}, {"30s", no_number}, {"", no_number}, {"1,5", comma}, {"１，５", comma},
        {"1e39", "超出数值范围（绝对值不能大于3.402823E+38）"},
    };
    for (const auto& [typed, why] : typos) {
        const QString text = QString::fromUtf8(typed);
        testing_support::type_into(period, text);
        dialogs_.clear();
        const qsizetype frames = received().size();
        w.xpcmdbutton5->click();
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测周期“" + text + "”" + why + "。"}) << typed;
        EXPECT_FALSE(w.running) << typed;
        EXPECT_FALSE(app().link_busy) << typed;
        EXPECT_EQ(received().size(), frames) << typed << ": nothing sent";
        EXPECT_EQ(b.text(1, 12, 3), "") << typed;
        EXPECT_EQ(period->text(), text) << typed;
    }

    testing_support::type_into(period, "３");
    w.xpcmdbutton5->click();
    ASSERT_TRUE(w.running);
    EXPECT_EQ(b.text(1, 12, 3), "230.01");
    w.Timer2.stop();  // the test's own ticks from here
    const auto rows_after = [&](int ticks) {
        const int from = w.row_no;
        for (int i = 0; i < ticks; ++i) w.Timer2_Timer();
        return w.row_no - from;
    };
    EXPECT_EQ(rows_after(3), 1) << "every 3 s";
    testing_support::type_into(period, "3,0");
    dialogs_.clear();
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w.Combo2, &leave);
    const QString kept = "召测周期“3,0”" + comma + "，召测周期仍为 3 秒。";
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{kept});
    EXPECT_EQ(period->text(), "3");
    testing_support::type_into(period, "x");
    EXPECT_EQ(rows_after(3), 1) << "still every 3 s";
    QTest::keyClick(period, Qt::Key_Return);
    EXPECT_EQ(dialogs_.messages().back(), "召测周期“x”不是有效的数字，召测周期仍为 3 秒。");
    EXPECT_EQ(w.Combo2->count(), 9) << "a typed period is no entry of the list";
    testing_support::type_into(period, "２");
    EXPECT_EQ(rows_after(2), 1) << "every 2 s from the next tick";
    w.xpcmdbutton5->click();
    w.Timer2_Timer();  // the tick after the stop finishes it
    EXPECT_FALSE(app().link_busy);
    EXPECT_TRUE(w.F1Book1->isEnabled());
}
