// The steady-state poll and the meter parameter window through the faults
// of a meter and its line (support/meter_faults.h), clicked in their real
// windows: no cell or box holds another register's value, and no job says
// it succeeded where it did not.
#include "jobs/busy_dialog.h"
#include "platform/beeper.h"
#include "realtime/install.h"
#include "realtime/meter_params_window.h"
#include "realtime/realtime.h"
#include "realtime/steady_sheet.h"
#include "link/register_map.h"
#include "records/install.h"
#include "shell/main_window.h"
#include "support/meter_faults.h"
#include "support/meter_sim_fixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

using metersim::Fault;
using testing_support::Cells;
using testing_support::MeterFaultRow;

namespace {

// The link waits a fifth of the main window's 5000 ms: 1000 ms here.
constexpr double kScale = 0.2;

// A fault the job must come through with its values whole.
bool must_succeed(const MeterFaultRow& r)
{
    return r.shape == MeterFaultRow::Repeated || r.shape == MeterFaultRow::Lost
        || (r.shape == MeterFaultRow::OneLate && r.timeouts <= 2);
}

class SteadyPollFaults : public LinkSimTest, public ::testing::WithParamInterface<MeterFaultRow> {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        // Every value names its register; nothing moves between two polls.
        sim_.with_model([](metersim::MeterModel& m) { m.counters = false; });
        sim_.set_answer_time(testing_support::kMeterAnswerMs);
        app().beeper = &beeper_;
        w_ = std::make_unique<MainWindow>();
        records::install(*w_);
        rt_ = realtime::install(*w_);
        QString error;
        ASSERT_TRUE(w_->start_up(&error)) << qPrintable(error);
        link_->set_time_scale(kScale);
        poll_ = w_->findChild<QPushButton*>("xpcmdbutton1_0");
        ASSERT_NE(poll_, nullptr);
    }
    void TearDown() override
    {
        if (BusyDialog* d = press_if_loaded()) d->unload();
        w_.reset();
        app().beeper = nullptr;
        LinkSimTest::TearDown();
    }
    Cells cells() const
    {
        Cells c;
        testing_support::add_cells(c, 1, *rt_->books().steady);
        testing_support::add_text(c, 2, 1, w_->findChild<QLineEdit*>("Text1")->text());  // the run time
        return c;
    }
    // One poll, clicked; true when it said it succeeded.
    bool poll()
    {
        poll_->click();
        EXPECT_FALSE(app().link_busy);
        return w_->status_panel(3)->text().endsWith(QStringLiteral("成功!"));
    }
    RecordingBeeper beeper_;
    std::unique_ptr<MainWindow> w_;
    realtime::Realtime* rt_ = nullptr;
    QPushButton* poll_ = nullptr;
};

}  // namespace

TEST_P(SteadyPollFaults, EveryCellHoldsItsOwnValueOrNothing)
{
    const MeterFaultRow& row = GetParam();
    // Each poll's time and frames: the faulty one's, then the clean one's.
    std::vector<std::pair<qint64, std::size_t>> runs;
    const auto timed_poll = [&] {
        const std::size_t sent_before = sim_.requests().size();
        QElapsedTimer clock;
        clock.start();
        const bool ok = poll();
        runs.emplace_back(clock.elapsed(), sim_.requests().size() - sent_before);
        return ok;
    };
    // The first of the four averaged reads of one length is hit, so that a
    // late or repeated reply lands while a read it could pass for waits.
    const bool said_success = testing_support::run_through_fault(
        sim_, row, realtime::steady_reads[4].reg, link_->scaled_ms(5000), timed_poll, [this] { return cells(); },
        "the poll");
    ASSERT_EQ(runs.size(), 2u);
    if (must_succeed(row)) EXPECT_TRUE(said_success);
    if (row.shape == MeterFaultRow::Lost) EXPECT_EQ(runs[0].second, runs[1].second + 1) << "one retry, nothing read again";
    RecordProperty("cost_in_timeouts",
                   std::to_string(double(runs[0].first - runs[1].first) / link_->scaled_ms(5000)));
}

INSTANTIATE_TEST_SUITE_P(Meters, SteadyPollFaults, ::testing::ValuesIn(testing_support::meter_fault_rows()),
                         [](const auto& i) { return testing_support::row_name(i.param); });

namespace {

class MeterParamsFaults : public LinkSimTest, public ::testing::WithParamInterface<MeterFaultRow> {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        sim_.with_model([](metersim::MeterModel& m) {
            m.counters = false;
            m.set_reg(0, 0, 0);
            m.set_reg(0, 1, 3);
            m.set_reg(0, 5, 125);
        });
        sim_.set_answer_time(testing_support::kMeterAnswerMs);
        w_ = std::make_unique<realtime::MeterParamsWindow>();
        // Its own 6000 ms, waited 1000 ms here.
        link_->set_time_scale(1.0 / 6);
    }
    void TearDown() override
    {
        w_.reset();
        LinkSimTest::TearDown();
    }
    int timeout() const { return link_->scaled_ms(w_->endpoint().timeout_ms()); }
    Cells cells() const
    {
        Cells c;
        int k = 0;
        for (QLineEdit* e : {w_->Text1, w_->Text2, w_->Text3, w_->Text4, w_->Text5, w_->Text6, w_->Text7[0],
                             w_->Text7[1], w_->Text7[2]})
            testing_support::add_text(c, 1, ++k, e->text());
        for (QComboBox* b : {w_->Combo1, w_->Combo3}) testing_support::add_text(c, 1, ++k, b->currentText());
        return c;
    }
    // "召测" clicked; true when its box said it succeeded.
    bool read()
    {
        dialogs_.clear();
        w_->button(1)->click();
        EXPECT_FALSE(app().link_busy);
        return dialogs_.messages() == std::vector<QString>{"召测参数:成功!"};
    }
    float meter_float(int reg)
    {
        float v = 0;
        sim_.with_model([&](metersim::MeterModel& m) { v = m.get_float(0, reg); });
        return v;
    }
    std::unique_ptr<realtime::MeterParamsWindow> w_;
};

}  // namespace

TEST_P(MeterParamsFaults, TheBoxesHoldTheirOwnRegistersOrNothing)
{
    const MeterFaultRow& row = GetParam();
    // The page read is hit; the settings block follows it.
    const bool said_success = testing_support::run_through_fault(
        sim_, row, meter::blocks::page_info.reg, timeout(), [this] { return read(); }, [this] { return cells(); },
        "the parameter read");
    // Its reads have one attempt each: only a repeated reply leaves them whole.
    if (row.shape == MeterFaultRow::Repeated) EXPECT_TRUE(said_success);
}

TEST_P(MeterParamsFaults, ASetButtonSaysItSucceededOnlyWhenItsOwnEchoCame)
{
    const MeterFaultRow& row = GetParam();
    // Two writes one after the other, the first hit: its late or repeated
    // echo must not pass for the second's.
    testing_support::put_fault_on_request(sim_, row, 1, timeout());
    dialogs_.clear();
    w_->Text1->setText("7.00");
    w_->button(8)->click();  // "设置电压容差带", register 16
    w_->Text3->setText("400");
    w_->button(10)->click();  // "设置额定电压", register 10
    EXPECT_FALSE(app().link_busy);
    const std::vector<QString> boxes = dialogs_.messages();
    ASSERT_EQ(boxes.size(), 2u);
    const bool first_ok = boxes[0] == "设置电压容差带:设置成功！";
    const bool second_ok = boxes[1] == "设置额定电压:设置成功！";
    sim_.clear_faults();
    ASSERT_TRUE(testing_support::wait_until_line_quiet(sim_));
    // A write that says it was set was: the meter holds its value.
    if (first_ok) EXPECT_FLOAT_EQ(meter_float(16), 0.07f);
    if (second_ok) EXPECT_FLOAT_EQ(meter_float(10), 400.0f);
    // A write has one attempt: the first fails unless its echo came in
    // time, once or twice. The second is answered in its time unless the
    // meter is silent or stalls in turn on the first past the second's time.
    const bool stalled = row.shape == MeterFaultRow::OneLate && row.kind == Fault::Delay && row.timeouts >= 2;
    if (row.shape != MeterFaultRow::Silent && !stalled) EXPECT_TRUE(second_ok) << qPrintable(boxes[1]);
    if (row.shape == MeterFaultRow::Repeated) EXPECT_TRUE(first_ok) << qPrintable(boxes[0]);
}

INSTANTIATE_TEST_SUITE_P(Meters, MeterParamsFaults, ::testing::ValuesIn(testing_support::meter_fault_rows()),
                         [](const auto& i) { return testing_support::row_name(i.param); });

namespace {
class MeterParamsReadAgain : public MeterParamsFaults {};
}  // namespace

// The page read answered half a time-out after the read gave up on it, and
// the user presses "召测" again at once: the new read's lock goes out
// between, and the page read after it still takes its own reply, not the
// late one.
TEST_P(MeterParamsReadAgain, TheReadAfterTheLockTakesItsOwnReply)
{
    sim_.with_model([](metersim::MeterModel& m) { m.set_float(0, 16, 0.011f); });  // 电压调制 1.10
    testing_support::put_fault_on_read_of(sim_, GetParam(), meter::blocks::page_info.reg, timeout());
    EXPECT_FALSE(read());
    EXPECT_TRUE(read()) << "the second read";
    EXPECT_EQ(w_->Text1->text(), "1.10");
    EXPECT_EQ(w_->Text7[1]->text(), "2");  // 125 minutes
    EXPECT_EQ(w_->Text7[2]->text(), "5");
    EXPECT_EQ(link_->proofs(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Meters, MeterParamsReadAgain,
                         ::testing::Values(MeterFaultRow{MeterFaultRow::OneLate, Fault::Delay, 1.5, 0},
                                           MeterFaultRow{MeterFaultRow::OneLate, Fault::Late, 1.5, 0}),
                         [](const auto& i) { return testing_support::row_name(i.param); });

namespace {
class MeterParamsSetAgain : public MeterParamsFaults {};
}  // namespace

// A set whose echo comes late, and the same register set again with another
// value, a request the meter never hears: the first write's echo, which
// names the register and not the value, must not pass for the second's.
TEST_P(MeterParamsSetAgain, AnEchoOfTheEarlierValueIsNotTakenForTheNewOne)
{
    testing_support::put_fault_on_request(sim_, GetParam(), 1, timeout());
    dialogs_.clear();
    w_->Text3->setText("400");
    w_->button(10)->click();  // "设置额定电压", register 10
    sim_.with_model([](metersim::MeterModel& m) { m.station = 2; });  // deaf to station 1
    w_->Text3->setText("380");
    w_->button(10)->click();
    sim_.with_model([](metersim::MeterModel& m) { m.station = 1; });
    EXPECT_FALSE(app().link_busy);
    sim_.clear_faults();
    ASSERT_TRUE(testing_support::wait_until_line_quiet(sim_));
    EXPECT_FLOAT_EQ(meter_float(10), 400.0f);
    EXPECT_EQ(dialogs_.messages(),
              (std::vector<QString>{"设置额定电压:设置失败！", "设置额定电压:设置失败！"}));
    // Pressed again, heard this time: set.
    dialogs_.clear();
    w_->button(10)->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"设置额定电压:设置成功！"});
    EXPECT_FLOAT_EQ(meter_float(10), 380.0f);
}

INSTANTIATE_TEST_SUITE_P(Meters, MeterParamsSetAgain,
                         ::testing::Values(MeterFaultRow{MeterFaultRow::OneLate, Fault::Delay, 1.3, 0},
                                           MeterFaultRow{MeterFaultRow::OneLate, Fault::Late, 1.3, 0},
                                           MeterFaultRow{MeterFaultRow::OneLate, Fault::Late, 1.6, 0}),
                         [](const auto& i) { return testing_support::row_name(i.param); });
