// The start-a-test routine and the dispatcher's indexes 3, 4, 6 and 8
// against the simulated meter, with a fast countdown.
#include "link/register_map.h"
#include "platform/format.h"
#include "records/record_books.h"
#include "tc_fixture.h"
#include "testcontrol/dispatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <gtest/gtest.h>

using namespace testcontrol;

namespace {

// Runs a Dispatcher on the simulated meter with a host of recording callbacks: what it would show
// in a window lands in status_, pane_, params_ (keyed by box index) and the counters, where the
// tests read it.
class DispatchTest : public TcSimTest {
protected:
    void SetUp() override
    {
        TcSimTest::SetUp();
        app().lock_controls = [this] { ++dis_; };
        app().unlock_controls = [this] { ++en_; };
        Dispatcher::Host h;
        h.status = [this](const QString& t) { status_ = t; };
        h.station_text = [] { return QStringLiteral("1"); };
        h.show_param = [this](int box, const QString& t) { params_[box] = t; };
        h.activate_pane = [this](const QString& t) { pane_ = t; };
        h.draw = [this](const TransientCurves&) { ++drawn_; };
        d_ = std::make_unique<Dispatcher>(ep_, TransientFetch::Books{&tran_, &print_, &data_}, h);
        // Shrinks the countdown a hundredfold: 15 s takes about 0.15 s, well inside the 5 s that
        // wait_for allows by default.
        d_->routine().time_scale = 0.01;
    }
    void TearDown() override
    {
        // The host's callbacks write to members declared after d_, which C++ destroys before it.
        // Resetting d_ here ends the dispatcher while those members and the base fixture still
        // stand.
        d_.reset();
        TcSimTest::TearDown();
    }
    bool wait_for(const std::function<bool()>& cond, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms) testing_support::pump(5);
        // Asks once more after the loop, so a condition met during the last pump counts even when
        // the time has run out.
        return cond();
    }
    std::unique_ptr<Dispatcher> d_;
    int dis_ = 0, en_ = 0, drawn_ = 0;
    QString status_, pane_;
    std::map<int, QString> params_;
};

}  // namespace

TEST_F(DispatchTest, SuddenLoadCountdownEndsIdleAndStopWrites32Then0)
{
    d_->xpcmdbutton1_Click(3);
    EXPECT_EQ(codes(), std::vector<int>{36});
    EXPECT_EQ(status_, QStringLiteral("突加实验:实验进行中，请等待!"));
    ASSERT_TRUE(press().counting());
    EXPECT_EQ(press().Label1->text(), QStringLiteral("突加实验:进行中，请等待15秒！"));
    EXPECT_EQ(press().tmrDemo.interval(), 1);  // 100 ms at the test's time scale
    EXPECT_TRUE(app().link_busy);
    // The busy dialog's own countdown end reaches the dispatcher's job.
    const int en_before = en_;
    EXPECT_TRUE(wait_for([&] { return !app().link_busy; }));
    EXPECT_EQ(en_, en_before + 1);
    EXPECT_EQ(status_, QStringLiteral("突加实验:成功!"));  // no stale "实验进行中"
    EXPECT_EQ(codes(), std::vector<int>{36}) << "the meter ends the test by itself";

    // Started again, then stopped through "停止".
    d_->xpcmdbutton1_Click(4);
    d_->routine().time_scale = 1;
    ASSERT_TRUE(press().counting());
    d_->xpcmdbutton1_Click(8);
    // codes() accumulates over the whole test: 36 from the first run, 37 from index 4, then 32 and
    // 0 from the stop.
    EXPECT_EQ(codes(), (std::vector<int>{36, 37, 32, 0}));
    EXPECT_FALSE(press().counting());
    EXPECT_EQ(status_, QStringLiteral("返回静态:成功!"));
    EXPECT_FALSE(app().link_busy);
}

TEST_F(DispatchTest, FailedStartWriteHandsTheWindowBackAtOnce)
{
    sim_.set_fault(metersim::Fault{metersim::Fault::NoEcho});
    const int before = en_;
    d_->xpcmdbutton1_Click(3);
    EXPECT_EQ(status_, QStringLiteral("突加实验:通讯失败!"));
    // Only a rise is required here, not an exact number of unlocks.
    EXPECT_GT(en_, before);
    EXPECT_FALSE(app().link_busy);
    EXPECT_FALSE(press().counting());
}

TEST_F(DispatchTest, TransientFetchShowsSettingsAndReleasesTheMeter)
{
    {
        // Holds the link as a running job until the block closes; its name opens the refusal
        // message, and no code may reach the meter meanwhile.
        meter::JobHandle job(QStringLiteral("突加实验:"));  // another job runs
        d_->xpcmdbutton1_Click(6);
        EXPECT_EQ(dialogs_.last()->text, QStringLiteral("突加实验:,进行中!请勿操做此项!"));
        EXPECT_TRUE(codes().empty());
    }
    dialogs_.clear();

    d_->xpcmdbutton1_Click(6);
    EXPECT_TRUE(dialogs_.messages().empty());
    const std::vector<int> c = codes();
    // Guards the indexing below: two page codes and the closing 0 make at least three.
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[0], 128);
    EXPECT_EQ(c[1], 129);
    EXPECT_EQ(c.back(), 0);
    // No page is locked any more, so the final 0 has taken effect in the meter and was not merely
    // sent.
    sim_.with_model([](metersim::MeterModel& m) { EXPECT_EQ(m.locked_page(), -1); });
    const float rated = app().rated_voltage;
    // Whole values keep the pattern's point: the meter's 400 V shows "400.".
    EXPECT_EQ(params_[2], QStringLiteral("400."));
    EXPECT_EQ(params_[3], QStringLiteral("50."));
    EXPECT_EQ(params_[4], QStringLiteral("1."));
    EXPECT_EQ(data_.text(records::kDataSheet, 3, 8), fmt::single_text(rated));
    // One drawing for each of the six curve sheets.
    EXPECT_EQ(drawn_, 6);
    EXPECT_EQ(status_, QStringLiteral("召测瞬态曲线数据:成功!"));
    EXPECT_EQ(pane_, QStringLiteral("瞬态数据"));
    EXPECT_FALSE(app().link_busy);

    // Settings unreadable (the lock answered): the message, the meter
    // released, the window idle.
    dialogs_.clear();
    // Only reads of the settings block go unanswered, so the lock write still succeeds and there
    // is a lock to release.
    sim_.fault_reads_of(meter::blocks::settings_block.reg, metersim::Fault{metersim::Fault::NoReply});
    const std::size_t before = codes().size();
    d_->xpcmdbutton1_Click(6);
    sim_.clear_faults();
    std::vector<int> written = codes();
    // Drops the codes of the earlier, successful fetch, leaving those of this press.
    written.erase(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{QStringLiteral("召测设置参数失败，请重试！")});
    // 129 is missing: the fetch gives up after the settings fail, before it turns to the second
    // page, yet still writes the releasing 0.
    EXPECT_EQ(written, (std::vector<int>{128, 0}));
    sim_.with_model([](metersim::MeterModel& m) { EXPECT_EQ(m.locked_page(), -1); });
    EXPECT_FALSE(app().link_busy);
}
