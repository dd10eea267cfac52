// Periodic inspection against the simulated meter.
#include "realtime/displays.h"
#include "realtime/rt_chart.h"
#include "realtime/rt_fixture.h"
#include "link/register_map.h"
#include "support/box_check.h"
#include "support/typing.h"

#include <algorithm>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimer>

using metersim::Fault;

namespace {

bool is_release(const QByteArray& q) { return q.size() == 11 && q[1] == 0x16 && q[7] == 0 && q[8] == 0; }

class InspectionTest : public RealtimeSimTest {
protected:
    void start(const QString& interval, double scale = 0.1)
    {
        scenario("steady.json");
        rt_->set_time_scale(scale);
        panel_->Check1->setChecked(true);
        testing_support::type_into(panel_->Text3, interval);
        panel_->xpcmdbutton1_0->click();
    }
    int ticks() const { return *rt_->books().tick_count; }
    // The time of day of a log row, in seconds since midnight.
    int row_second(int row) const
    {
        return QTime(0, 0).secsTo(QTime::fromString(rt_->books().rt->text(1, row, 1), QStringLiteral("hh:mm:ss")));
    }
};

int seconds_between(int from, int to) { return (to - from + 86400) % 86400; }

}  // namespace

TEST_F(InspectionTest, EachSuccessfulTickAppendsAPointAndALogRow)
{
    start("1");  // 100 ms at this scale
    EXPECT_TRUE(rt_->inspecting());
    EXPECT_TRUE(app().link_busy);
    EXPECT_FALSE(panel_->Check1->isEnabled());
    EXPECT_TRUE(rtp_->GXLight2_0->lit());
    EXPECT_EQ(ticks(), 0);  // the start's own poll logs nothing
    ASSERT_TRUE(wait_for([&] { return ticks() >= 2; }));
    const Workbook& log = *rt_->books().rt;
    EXPECT_EQ(log.text(1, 1, 1).size(), 8);
    EXPECT_EQ(log.text(1, 1, 2), "230.01");
    EXPECT_EQ(log.text(1, 1, 8), "6.900");
    EXPECT_EQ(log.text(1, 1, 10), "50.08");
    EXPECT_EQ(rtp_->Pego1->model().count(), ticks());
    EXPECT_FLOAT_EQ(rtp_->Pego1->model().value(8, 0), 50.08f);

    // A tick whose poll fails appends nothing; the timer goes on.
    const int before = ticks();
    sim_.set_fault(Fault{Fault::Exception, 4});
    testing_support::pump(400);
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(rtp_->Pego1->model().count(), before);
    EXPECT_TRUE(rt_->timer2().isActive());
    sim_.clear_faults();
    ASSERT_TRUE(wait_for([&] { return ticks() > before; }));

    panel_->CurtButton3->click();
    EXPECT_FALSE(rt_->timer2().isActive());
    EXPECT_FALSE(app().link_busy);
    EXPECT_TRUE(panel_->Check1->isEnabled());
    EXPECT_FALSE(rtp_->GXLight2_0->lit());
    ASSERT_FALSE(sim_.requests().empty());
    EXPECT_TRUE(is_release(sim_.requests().back()));
}

// The rows keep the inspection's schedule: each one's time is one interval
// after the one before, however long each tick's poll took, and the first
// is one interval after the start.
TEST_F(InspectionTest, EachRowIsOneIntervalAfterThePrevious)
{
    const int started = QTime(0, 0).secsTo(QTime::currentTime());
    start("1", 0.5);  // a tick every 500 ms on a clock running twice as fast
    const int started_by = QTime(0, 0).secsTo(QTime::currentTime());
    ASSERT_TRUE(wait_for([&] { return ticks() >= 2; }));
    // A read of a later tick answered late: that tick's poll takes longer.
    sim_.fault_at(3, Fault{Fault::Delay, 100});
    ASSERT_TRUE(wait_for([&] { return ticks() >= 6; }, 10000));
    panel_->CurtButton3->click();
    const int first = row_second(1);
    EXPECT_GE(seconds_between(started, first), 1);
    EXPECT_LE(seconds_between(started, first), seconds_between(started, started_by) + 1);
    for (int row = 2; row <= ticks(); ++row)
        EXPECT_EQ(seconds_between(row_second(row - 1), row_second(row)), 1) << "row " << row;
}

// Row 65501 is the last of the log; the tick after it writes row 1 again,
// and the log's rows end there, the older rows below keeping their content.
TEST_F(InspectionTest, AfterTheLogWrapsItsRowsEndAtTheNewRow)
{
    Workbook& log = *rt_->books().rt;
    log.set_text(1, 2, 2, "older");
    *rt_->books().tick_count = 65500;  // as a long run leaves it
    log.set_row_count(1, 65500);
    start("1");
    ASSERT_TRUE(wait_for([&] { return ticks() == 65501; }));
    EXPECT_EQ(log.row_count(1), 65501);
    ASSERT_TRUE(wait_for([&] { return ticks() == 1; }));
    EXPECT_EQ(log.row_count(1), 1);
    EXPECT_EQ(log.selection(1).r1, 1);
    EXPECT_EQ(log.text(1, 1, 2), "230.01");
    EXPECT_EQ(log.text(1, 65501, 2), "230.01");
    EXPECT_EQ(log.text(1, 2, 2), "older");
    panel_->CurtButton3->click();
}

// A tick whose poll meets an error takes the poll's error path: its box,
// the poll's end text, the link lamp dark, no log row; inspection goes on
// and logs again once the error is gone.
TEST_F(InspectionTest, ATickMeetingAnErrorShowsItsBoxAndInspectionGoesOn)
{
    start("1");
    ASSERT_TRUE(wait_for([&] { return ticks() >= 1; }));
    dialogs_.clear();
    sim_.clear_log();
    boxes_.station = "abc";  // the station box no longer names a meter
    int ticks_at_box = -1;
    QString status_at_box;
    bool lamp_at_box = true;
    ASSERT_TRUE(wait_for([&] {
        if (dialogs_.shown().empty()) return false;
        if (ticks_at_box < 0) {
            ticks_at_box = ticks();
            status_at_box = status_;
            lamp_at_box = panel_->GXLight2_1->lit();
            boxes_.station = " 1";
        }
        return true;
    }));
    ASSERT_FALSE(dialogs_.shown().empty());
    for (const ScriptedDialogs::Shown& box : dialogs_.shown())
        expect_box(box, {"台位号无效：“abc”"}, "tick");
    EXPECT_EQ(status_at_box, "0%负载,召测稳态数据:通讯失败!");
    EXPECT_FALSE(lamp_at_box);
    EXPECT_TRUE(rt_->inspecting());
    EXPECT_TRUE(rt_->timer2().isActive());
    EXPECT_TRUE(app().link_busy);
    ASSERT_TRUE(wait_for([&] { return ticks() > ticks_at_box; }));
    EXPECT_EQ(rt_->books().rt->text(1, ticks(), 2), "230.01");
    panel_->CurtButton3->click();
    ASSERT_TRUE(wait_for([&] { return !app().link_busy; }));
    EXPECT_TRUE(is_release(sim_.requests().back()));
}

TEST_F(InspectionTest, StopDuringAPollReleasesAfterThatExchange)
{
    start("1");
    ASSERT_TRUE(wait_for([&] { return ticks() >= 1; }));
    // The next reads answer late; stop is pressed while a poll waits (the
    // probe runs inside the poll's wait).
    sim_.set_fault(Fault{Fault::Delay, 150});
    bool pressed = false, stopped_at_once = false, still_polling = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (pressed || !rt_->polling()) return;
        pressed = true;
        panel_->CurtButton3->click();
        stopped_at_once = !rt_->timer2().isActive();
        still_polling = rt_->polling();
    });
    probe.start();
    ASSERT_TRUE(wait_for([&] { return pressed; }, 10000));
    EXPECT_TRUE(stopped_at_once);
    EXPECT_TRUE(still_polling);
    ASSERT_TRUE(wait_for([&] { return !rt_->polling() && !app().link_busy; }, 10000));
    sim_.clear_faults();
    testing_support::pump(300);
    EXPECT_TRUE(is_release(sim_.requests().back()));
    EXPECT_FALSE(app().link_busy);
}

TEST_F(InspectionTest, StopWithNoInspectionReleasesAndHandsTheControlsBack)
{
    int handed_back = 0;
    app().unlock_controls = [&] { ++handed_back; };
    panel_->CurtButton3->click();
    ASSERT_EQ(sim_.requests().size(), 1u);
    EXPECT_TRUE(is_release(sim_.requests().back()));
    EXPECT_EQ(handed_back, 1);
    EXPECT_TRUE(panel_->Check1->isEnabled());

    // Pressed while another window's exchange waits for the meter: nothing
    // joins that exchange on the wire, and the job keeps the controls.
    sim_.clear_log();
    sim_.set_fault(Fault{Fault::Delay, 150});
    meter::LinkEndpoint other(QStringLiteral("frm_test"), 1000, meter::ReadForm::A);
    bool pressed = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (pressed || !link_->in_flight()) return;
        pressed = true;
        panel_->CurtButton3->click();
    });
    probe.start();
    const meter::ReadResult r = other.TX(1, meter::reg::steady_block_a, meter::tp_single, 66);
    probe.stop();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(sim_.requests().size(), 1u);
    EXPECT_EQ(handed_back, 1);
}

TEST_F(InspectionTest, IntervalRules)
{
    start("70");
    EXPECT_EQ(dialogs_.messages().back(), "延时时间最大1分钟！");
    EXPECT_FALSE(panel_->Check1->isChecked());
    EXPECT_FALSE(rt_->inspecting());
    EXPECT_FALSE(app().link_busy);
    EXPECT_TRUE(is_release(sim_.requests().back()));

    for (const char* text : {"0", "-2"}) {
        sim_.clear_log();
        start(text);
        EXPECT_TRUE(rt_->inspecting()) << text;
        EXPECT_FALSE(rt_->timer2().isActive()) << text;
        testing_support::pump(150);
        EXPECT_EQ(ticks(), 0);
        panel_->CurtButton3->click();
        EXPECT_TRUE(is_release(sim_.requests().back()));
    }

    // 延时 reads its text as every number box does: a text that is no
    // number is refused before anything goes to the meter, naming the box
    // and the text, and 巡检 stays ticked for the corrected try.
    const QString no_number = "不是有效的数字";
    const QString comma = "不是有效的数字（小数点请用“.”，数字中不能有逗号）";
    const std::pair<const char*, QString> refused[] = {
        {"abc", no_number}, {"", no_number},       {"2s", no_number},
        {"1,5", comma},     {"０，５", comma}, {"1e39", "超出数值范围（绝对值不能大于3.402823E+38）"},
    };
    for (const auto& [text, why] : refused) {
        sim_.clear_log();
        dialogs_.clear();
        start(text);
        const QString typed = QString::fromUtf8(text);
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"延时“" + typed + "”" + why + "，未开始巡检！"}) << text;
        EXPECT_TRUE(sim_.requests().empty()) << text;
        EXPECT_FALSE(rt_->inspecting()) << text;
        EXPECT_FALSE(app().link_busy) << text;
        EXPECT_TRUE(panel_->Check1->isChecked()) << text;
        EXPECT_EQ(panel_->Text3->text(), typed) << text;
    }
    // Full-width digits are the digits they are.
    start("０．５");
    EXPECT_TRUE(rt_->inspecting());
    ASSERT_TRUE(wait_for([&] { return ticks() >= 1; }));
    panel_->CurtButton3->click();

    // Edited during the start's poll, 延时 is read again after it: the
    // inspection is refused as a number above 65 s is, the meter released.
    sim_.clear_log();
    dialogs_.clear();
    sim_.set_fault(Fault{Fault::Delay, 100});
    bool edited = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (edited || !rt_->polling()) return;
        edited = true;
        testing_support::type_into(panel_->Text3, "1x");
    });
    probe.start();
    start("1");
    ASSERT_TRUE(wait_for([&] { return !app().link_busy; }, 10000));
    EXPECT_TRUE(edited);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"延时“1x”不是有效的数字，未开始巡检！"});
    EXPECT_FALSE(rt_->inspecting());
    EXPECT_FALSE(panel_->Check1->isChecked());
    EXPECT_TRUE(is_release(sim_.requests().back()));
}

// A standing violation keeps the chime repeating (Timer3, every poll's own
// chime besides); the inspection still polls once every interval, and the
// sheet follows the meter. The first poll that finds no new violation stops
// the chime.
class InspectionUnderTheChime : public InspectionTest, public testing::WithParamInterface<int> {};

TEST_P(InspectionUnderTheChime, PollsOncePerIntervalAndTheChimeEndsWithTheViolation)
{
    const int seconds = GetParam();
    const RecordingBeeper& speaker = beeper_;
    app().alarm_sound = true;
    scenario("steady_over.json");
    rt_->set_time_scale(1.0);
    panel_->Check1->setChecked(true);
    panel_->Text3->setText(QString::number(seconds));
    panel_->xpcmdbutton1_0->click();
    ASSERT_TRUE(rt_->inspecting());
    const int deadline = (seconds * 6 + 10) * 1000;
    // The first tick's poll raises the alarms and starts the repetition.
    ASSERT_TRUE(wait_for([&] { return ticks() >= 1; }, deadline));
    EXPECT_TRUE(rt_->chime().repeating());
    // The meter's reading moves while the violation stands.
    sim_.with_model([](metersim::MeterModel& m) { m.set_float(0, 30, 270.25f); });
    ASSERT_TRUE(wait_for([&] { return ticks() >= 3; }, deadline));
    EXPECT_EQ(steady().text(1, 1, 2), "270.25");
    EXPECT_EQ(rt_->books().rt->text(1, 3, 2), "270.25");
    EXPECT_TRUE(rt_->chime().repeating());
    EXPECT_GE(speaker.tones.size(), 6u);
    // Back within the limits: the next poll ends the chime.
    scenario("steady.json");
    ASSERT_TRUE(wait_for([&] { return ticks() >= 5; }, deadline));
    EXPECT_EQ(steady().text(1, 1, 2), "230.01");
    EXPECT_FALSE(rt_->chime().repeating());
    const std::size_t tones = speaker.tones.size();
    panel_->CurtButton3->click();
    ASSERT_TRUE(wait_for([&] { return !app().link_busy; }));
    EXPECT_EQ(speaker.tones.size(), tones);
    // One poll and one row per interval: the rows' times follow each other
    // by one interval, and every poll of the meter (one for the start, one
    // per tick) left its row.
    for (int row = 2; row <= ticks(); ++row)
        EXPECT_EQ(seconds_between(row_second(row - 1), row_second(row)), seconds) << "row " << row;
    const std::vector<QByteArray> requests = sim_.requests();
    const auto reads = std::count_if(requests.begin(), requests.end(), [](const QByteArray& q) {
        return q.size() == 8 && q[1] == 0x03 && q[2] == 0 && q[3] == 30;
    });
    EXPECT_EQ(reads, ticks() + 1);
}

INSTANTIATE_TEST_SUITE_P(Intervals, InspectionUnderTheChime, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "s"; });
