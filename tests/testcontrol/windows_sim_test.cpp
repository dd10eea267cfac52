// The setting and fluctuation test windows against the simulated meter:
// a test files its results in three places, the stop button ends it early,
// a failed read files nothing, and opening rebuilds the table from the data book.
#include "records/record_books.h"
#include "tc_fixture.h"
#include "testcontrol/test_chart_window.h"

#include <QElapsedTimer>
#include <QPushButton>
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
    Workbook steady_;
    std::unique_ptr<TestChartWindow> win_;
};

}  // namespace

TEST_F(WindowsTest, SettingTestsFileTheirRowsInThreePlaces)
{
    TestChartWindow& w = open(TestWindow::Setting);
    w.voltage_setting_test(0);
    for (const QString& m : dialogs_.messages()) ADD_FAILURE() << qPrintable(m);
    EXPECT_EQ(codes(), (std::vector<int>{33, 0}));
    EXPECT_EQ(w.own.text(4, 2), QStringLiteral("5082.0/5066.0"));  // r8 / r0
    EXPECT_EQ(data_.text(records::kDataSheet, 3001, 10), QStringLiteral("5082.0/5066.0"));
    EXPECT_EQ(steady_.text(1, 34, 2), w.own.text(16, 2));
    // A loaded machine may reach the wait's limit first; the countdown's end follows.
    ASSERT_TRUE(idle_within(5000));
    EXPECT_EQ(w.Command8->text(), QStringLiteral("电压整定"));
    EXPECT_TRUE(w.Command9->isEnabled());
    EXPECT_FALSE(app().link_busy);

    w.frequency_setting_test(10);
    ASSERT_TRUE(idle_within(5000));
    EXPECT_TRUE(w.Command8->isEnabled());  // disabled while the frequency test ran
    EXPECT_EQ(w.own.text(20, 12), QStringLiteral("9440.0/9436.0"));  // f2 / f0
    EXPECT_EQ(data_.text(records::kDataSheet, 3513, 10), w.own.text(20, 12));
    EXPECT_EQ(steady_.text(11, 39, 2), w.own.text(22, 12));
    EXPECT_TRUE(data_.text(records::kDataSheet, 3501, 10).isEmpty());  // the voltage rows stay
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
    w.fluctuation_test(4);
    EXPECT_EQ(codes(), (std::vector<int>{35, 32, 128, 0}));
    EXPECT_EQ(w.own.text(4, 6), QStringLiteral("10530.00"));
    EXPECT_EQ(w.own.text(8, 6), QStringLiteral("10532.00"));  // k = 1: phase 2's maximum
    EXPECT_EQ(data_.text(records::kDataSheet, 3201, 11), QStringLiteral("10530.00"));
    EXPECT_EQ(steady_.text(5, 39, 1), w.own.text(22, 6));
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
    w.fluctuation_test(0);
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
