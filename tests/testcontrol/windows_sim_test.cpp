// The setting and fluctuation test windows against the simulated meter:
// a test files its results in three places, the stop button ends it early,
// a failed read files nothing, and opening rebuilds the table from the data book.
#include "records/record_books.h"
#include "tc_fixture.h"
#include "support/screen_shows.h"
#include "support/settle.h"
#include "testcontrol/test_chart_window.h"
#include "workbook/sheet_view.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testcontrol;

namespace {

class WindowsTest : public TcSimTest {
protected:
    void SetUp() override
    {
        TcSimTest::SetUp();
        steady_.set_sheet_count(11);
    }
    void TearDown() override
    {
        win_.reset();
        TcSimTest::TearDown();
    }
    TestChartWindow& open(TestWindow k)
    {
        TestChartWindow::Context c;
        c.ep = &ep_;
        c.data = &data_;
        c.steady = &steady_;
        c.station_text = [] { return QStringLiteral(" 1"); };
        win_ = std::make_unique<TestChartWindow>(k, c);
        win_->runner().time_scale = 0.005;
        return *win_;
    }
    bool idle_within(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (app().link_busy && t.elapsed() < ms) testing_support::pump(5);
        return !app().link_busy;
    }
    // A load step chosen from the menu the button pops up, clicked as the
    // user clicks it; returns once the test has run.
    void choose_step(TestChartWindow& w, QPushButton* button, int menu, int step)
    {
        button->click();
        QMenu* m = w.step_menu[menu];
        ASSERT_TRUE(m->isVisible());
        QAction* item = m->actions().value(step);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(item).center());
    }
    // "OK,知道了" on the dialog that tells the end, which would stand over
    // the table.
    // A dialog that tells how the job ended and waits for its button; the
    // one that counts down closes by itself.
    static void close_busy_dialog()
    {
        ASSERT_TRUE(testing_support::settled());
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<BusyDialog*>(t); d && d->isVisible() && d->Command1->isEnabled())
                d->Command1->click();
        for (QWidget* t : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<BusyDialog*>(t) && t->isVisible()) << "the dialog still stands";
    }
    // The window on the screen as the program opens it: maximised.
    static void show_as_opened(TestChartWindow& w)
    {
        w.showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(testing_support::settled());
    }
    // A load step's test run to its end, and the dialog that tells it closed.
    void run_step(TestChartWindow& w, QPushButton* button, int menu, int step)
    {
        choose_step(w, button, menu, step);
        ASSERT_TRUE(idle_within(5000));
        close_busy_dialog();
        ASSERT_TRUE(testing_support::settled());
    }
    Workbook steady_;
    std::unique_ptr<TestChartWindow> win_;
};

}  // namespace

TEST_F(WindowsTest, SettingTestsFileTheirRowsInThreePlaces)
{
    TestChartWindow& w = open(TestWindow::Setting);
    // The meter's value k of a block starting at register reg is reg + 2k.
    const auto pair = [](int reg, int first, int second) {
        return QStringLiteral("%1.0/%2.0").arg(reg + 2 * first).arg(reg + 2 * second);
    };
    choose_step(w, w.Command8, 0, 0);
    for (const QString& m : dialogs_.messages()) ADD_FAILURE() << qPrintable(m);
    EXPECT_EQ(codes(), (std::vector<int>{33, 0}));
    // Own-sheet row, then the pair's values r(first) / r(second).
    const int voltage[12][3] = {{4, 8, 0},   {5, 12, 4},  {6, 16, 20},  {8, 9, 1},    {9, 13, 5},   {10, 17, 21},
                                {12, 10, 2}, {13, 14, 6}, {14, 18, 22}, {16, 11, 3}, {17, 15, 7}, {18, 19, 23}};
    for (int i = 0; i < 12; ++i) {
        const auto [row, first, second] = voltage[i];
        const QString text = pair(5066, first, second);
        EXPECT_EQ(w.own.text(row, 2), text) << "own row " << row;
        EXPECT_EQ(data_.text(records::kDataSheet, 3001 + i, 10), text) << "data row " << 3001 + i;
    }
    for (int row : {7, 11, 15, 19, 20, 21, 22}) EXPECT_TRUE(w.own.text(row, 2).isEmpty()) << "own row " << row;
    for (int row = 3013; row <= 3015; ++row) EXPECT_TRUE(data_.text(records::kDataSheet, row, 10).isEmpty());
    // Steady-state rows 31-36: phase A (own rows 4-6), then the average (16-18).
    const int steady_of[6] = {4, 5, 6, 16, 17, 18};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(steady_.text(1, 31 + i, 2), w.own.text(steady_of[i], 2)) << 31 + i;
    EXPECT_TRUE(steady_.text(1, 37, 2).isEmpty());
    // A loaded machine may reach the wait's limit first; the countdown's end follows.
    ASSERT_TRUE(idle_within(5000));
    EXPECT_EQ(w.Command8->text(), QStringLiteral("电压整定"));
    EXPECT_TRUE(w.Command9->isEnabled());
    EXPECT_FALSE(app().link_busy);

    choose_step(w, w.Command9, 1, 10);
    ASSERT_TRUE(idle_within(5000));
    EXPECT_TRUE(w.Command8->isEnabled());  // disabled while the frequency test ran
    const int frequency[3][3] = {{20, 2, 0}, {21, 3, 1}, {22, 4, 5}};
    for (int i = 0; i < 3; ++i) {
        const auto [row, first, second] = frequency[i];
        const QString text = pair(9436, first, second);
        EXPECT_EQ(w.own.text(row, 12), text) << "own row " << row;
        EXPECT_EQ(data_.text(records::kDataSheet, 3513 + i, 10), text) << "data row " << 3513 + i;
        EXPECT_EQ(steady_.text(11, 37 + i, 2), text) << "steady row " << 37 + i;
    }
    EXPECT_TRUE(data_.text(records::kDataSheet, 3501, 10).isEmpty());  // the voltage rows stay
    EXPECT_TRUE(steady_.text(11, 31, 2).isEmpty());
    EXPECT_EQ(w.own.text(4, 2), QStringLiteral("5082.0/5066.0"));  // step 0 untouched
}

TEST_F(WindowsTest, StopEndsTheFluctuationTestWhichStillReadsAndReleases)
{
    TestChartWindow& w = open(TestWindow::Fluctuation);
    w.runner().time_scale = 1;  // a full minute unless stopped
    // The stop is pressed once the test runs (however long its start took).
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, &w, [&] {
        if (w.Command8->text() != QStringLiteral("停止波动")) return;
        probe.stop();
        EXPECT_FALSE(w.Command7->isEnabled());
        w.Command8->click();
    });
    probe.start();
    choose_step(w, w.Command8, 0, 4);
    EXPECT_EQ(codes(), (std::vector<int>{35, 32, 128, 0}));
    EXPECT_EQ(w.own.text(4, 6), QStringLiteral("10530.00"));
    EXPECT_EQ(w.own.text(8, 6), QStringLiteral("10532.00"));  // k = 1: phase 2's maximum
    EXPECT_EQ(data_.text(records::kDataSheet, 3201, 11), QStringLiteral("10530.00"));
    // Steady-state rows 31-39: phase 1's maximum, minimum, deviation (k 0,
    // 4, 8), the average's (3, 7, 11), the frequency's (12, 13, 14).
    const QStringList steady{"10530.00", "10538.00", "10546.00", "10536.00", "10544.00",
                             "10552.00", "10554.00", "10556.00", "10558.00"};
    for (int i = 0; i < steady.size(); ++i) EXPECT_EQ(steady_.text(5, 31 + i, 1), steady[i]) << "row " << 31 + i;
    EXPECT_TRUE(steady_.text(5, 40, 1).isEmpty());
    EXPECT_EQ(w.Command8->text(), QStringLiteral("波动试验"));
    EXPECT_FALSE(app().link_busy);
}

TEST_F(WindowsTest, FailedReadFilesNothingAndOpeningReadsTheDataBook)
{
    data_.set_text(records::kDataSheet, 3001, 11, QStringLiteral("1.00"));
    data_.set_text(records::kDataSheet, 1, 11, QStringLiteral("5"));
    TestChartWindow& w = open(TestWindow::Fluctuation);
    EXPECT_EQ(w.own.text(4, 2), QStringLiteral("1.00"));
    EXPECT_EQ(w.chart.values[0][0], 5.0f);
    EXPECT_EQ(w.own.pictures(1).size(), 1u);

    // The lock goes through; the result read meets silence.
    sim_.with_model([](metersim::MeterModel&) {});
    no_reply_at({3, 4, 5});  // start, lock, then the read's three attempts
    choose_step(w, w.Command8, 0, 0);
    EXPECT_EQ(dialogs_.last()->text, QStringLiteral("召测试验数据失败！"));
    EXPECT_EQ(w.own.text(4, 2), QStringLiteral("1.00"));
    EXPECT_EQ(data_.text(records::kDataSheet, 3001, 11), QStringLiteral("1.00"));
    EXPECT_EQ(codes().back(), 0);
    EXPECT_FALSE(app().link_busy);
    EXPECT_EQ(w.Command8->text(), QStringLiteral("波动试验"));
}

TEST_F(WindowsTest, CurveFetchButtonDrawsAndRefusesWhileBusy)
{
    TestChartWindow& w = open(TestWindow::Fluctuation);
    {
        meter::JobHandle job(QStringLiteral("突加实验:"));  // another job runs
        w.Command7->click();
        EXPECT_EQ(dialogs_.last()->text, QStringLiteral("突加实验:,进行中!请勿操做此项!"));
        EXPECT_TRUE(codes().empty());
    }
    w.Command7->click();
    EXPECT_EQ(data_.text(records::kDataSheet, 1, 11), QStringLiteral("10562"));
    EXPECT_EQ(w.chart.values[4][0], 10562.0f + 4 * 1080);
    EXPECT_EQ(w.own.pictures(1).size(), 1u);  // the chart's picture replaced, not added
    EXPECT_FALSE(app().link_busy);
}

// What the window shows when a test ends is what its table holds: the
// results written into the table's book show without the user touching
// the table (on a real display as offscreen), once the user has closed the
// dialog that says how the test ended.
TEST_F(WindowsTest, SettingResultsShowOnTheScreenWhenEachTestEnds)
{
    TestChartWindow& w = open(TestWindow::Setting);
    ASSERT_NO_FATAL_FAILURE(show_as_opened(w));
    ASSERT_TRUE(testing_support::screen_shows_as_drawn(w.F1Book1));
    ASSERT_NO_FATAL_FAILURE(run_step(w, w.Command8, 0, 0));
    EXPECT_FALSE(w.own.text(4, 2).isEmpty());
    EXPECT_FALSE(w.F1Book1->cell_rect(4, 2).isEmpty());  // on the screen
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(w.F1Book1)) << "after 电压整定";
    ASSERT_NO_FATAL_FAILURE(run_step(w, w.Command9, 1, 10));
    EXPECT_FALSE(w.own.text(20, 12).isEmpty());
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(w.F1Book1)) << "after 频率整定";
}

TEST_F(WindowsTest, FluctuationResultsShowOnTheScreenAfterAStopAndAtTheEnd)
{
    TestChartWindow& w = open(TestWindow::Fluctuation);
    ASSERT_NO_FATAL_FAILURE(show_as_opened(w));
    // Stopped once it runs, however long its start took.
    w.runner().time_scale = 1;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, &w, [&] {
        if (w.Command8->text() != QStringLiteral("停止波动")) return;
        probe.stop();
        w.Command8->click();
    });
    probe.start();
    ASSERT_NO_FATAL_FAILURE(run_step(w, w.Command8, 0, 0));
    EXPECT_FALSE(w.own.text(4, 2).isEmpty());
    EXPECT_FALSE(w.F1Book1->cell_rect(4, 2).isEmpty());  // on the screen
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(w.F1Book1)) << "after 停止试验";
    w.runner().time_scale = 0.005;
    ASSERT_NO_FATAL_FAILURE(run_step(w, w.Command8, 0, 1));
    EXPECT_FALSE(w.own.text(4, 3).isEmpty());
    EXPECT_FALSE(w.F1Book1->cell_rect(4, 3).isEmpty());
    EXPECT_TRUE(testing_support::screen_shows_as_drawn(w.F1Book1)) << "after the whole test";
}
