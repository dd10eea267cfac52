// Jobs one after the other through the main window and the parameter
// window, on the simulated meter, while replies of one read come where
// another read waits: a reply a job gave up on and that comes during the
// next job, a reply the meter sends twice while the next read waits for a
// slow answer. No box, cell or trace shows a value that is not its own,
// and a job says "成功!" only when all its values are its own.
#include "jobs/busy_dialog.h"
#include "link/register_map.h"
#include "platform/beeper.h"
#include "realtime/install.h"
#include "realtime/meter_params_window.h"
#include "realtime/realtime.h"
#include "realtime/rt_chart.h"
#include "realtime/steady_sheet.h"
#include "records/install.h"
#include "shell/main_window.h"
#include "support/meter_faults.h"
#include "support/meter_sim_fixture.h"

#include <QAction>
#include <QChart>
#include <QCheckBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <cmath>

using metersim::Fault;
using testing_support::Cells;

namespace {

class LinkRounds : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        // Every value names its register; nothing moves between two polls.
        sim_.with_model([](metersim::MeterModel& m) { m.counters = false; });
        app().beeper = &beeper_;
        w_ = std::make_unique<MainWindow>();
        records::install(*w_);
        rt_ = realtime::install(*w_);
        QString error;
        ASSERT_TRUE(w_->start_up(&error)) << qPrintable(error);
    }
    void TearDown() override
    {
        if (BusyDialog* d = press_if_loaded()) d->unload();
        w_.reset();
        app().beeper = nullptr;
        LinkSimTest::TearDown();
    }
    Workbook& steady() const { return *rt_->books().steady; }
    Cells cells() const
    {
        Cells c;
        testing_support::add_cells(c, 1, steady());
        testing_support::add_text(c, 2, 1, w_->findChild<QLineEdit*>("Text1")->text());  // the run time
        return c;
    }
    // 召测稳态数据, clicked; true when the status bar says it succeeded.
    bool poll()
    {
        w_->findChild<QPushButton*>("xpcmdbutton1_0")->click();
        EXPECT_FALSE(app().link_busy);
        return w_->status_panel(3)->text().endsWith(QStringLiteral("成功!"));
    }
    // The averaged cell `which` of the load step's sheet (0 电压调制 ...
    // 3 电压波峰系数).
    QString averaged(int which) const
    {
        const realtime::CellText c = realtime::averaged_cell(which, {});
        return steady().text(steady().active_sheet(), c.row, c.col);
    }
    // The averaged text that three floats of the meter from reg make.
    QString averaged_of(int which, int reg)
    {
        std::vector<float> v;
        sim_.with_model([&](metersim::MeterModel& m) {
            for (int k = 0; k < 3; ++k) v.push_back(m.get_float(0, reg + 2 * k));
        });
        return realtime::averaged_cell(which, v).text;
    }
    int main_timeout() const { return link_->scaled_ms(rt_->endpoint().timeout_ms()); }

    RecordingBeeper beeper_;
    std::unique_ptr<MainWindow> w_;
    realtime::Realtime* rt_ = nullptr;
};

// ---- a straggler of one job in the next job's reads --------------------------

struct Straggler {
    bool page_read;   // the parameter window's page read, else the poll's crest-factor read
    double timeouts;  // how late its reply comes, in the late read's time-outs
};
void PrintTo(const Straggler& s, std::ostream* os) { *os << (s.page_read ? "page" : "crest") << s.timeouts; }

// The meter's answer time and the link's time scale (a time-out of the
// parameter window's 6000 ms is 750 ms, the main window's 5000 ms 625 ms)
// put a straggler 2.2 or 2.4 time-outs late among the averaged reads of the
// poll pressed at once, after its frame left the line, on most machines;
// what must hold holds wherever it lands.
constexpr int kStragglerAnswerMs = 100;
constexpr double kStragglerScale = 0.125;

class StragglerInTheNextPoll : public LinkRounds, public ::testing::WithParamInterface<Straggler> {};

}  // namespace

TEST_P(StragglerInTheNextPoll, ShowsOnlyItsOwnValues)
{
    const Straggler& s = GetParam();
    sim_.set_answer_time(kStragglerAnswerMs);
    link_->set_time_scale(kStragglerScale);
    // The page's registers, read as three floats, make a modulation of
    // their own: 0 and twice 55.5.
    sim_.with_model([](metersim::MeterModel& m) {
        m.set_float(0, 2, 55.5f);
        m.set_float(0, 4, 55.5f);
    });
    const QString page_value = averaged_of(0, meter::blocks::page_info.reg);
    ASSERT_NE(page_value, averaged_of(0, realtime::steady_reads[4].reg));
    const Cells before = cells();
    std::vector<std::pair<Cells, bool>> polls;  // what each poll showed, and whether it said it succeeded
    if (s.page_read) {
        w_->toolbar_button(1)->trigger();  // 系统参数
        auto* params = qobject_cast<realtime::MeterParamsWindow*>(w_->meter_params_window());
        ASSERT_NE(params, nullptr);
        const int timeout = link_->scaled_ms(params->endpoint().timeout_ms());
        sim_.fault_next_read_of(meter::blocks::page_info.reg,
                                {Fault::Late, static_cast<int>(std::lround(s.timeouts * timeout))});
        dialogs_.clear();
        params->button(1)->click();  // 召测参数
        EXPECT_FALSE(app().link_busy);
        EXPECT_NE(dialogs_.messages(), std::vector<QString>{"召测参数:成功!"}) << "the page read is given up";
    } else {
        // Every attempt of the crest-factor read is answered late.
        sim_.fault_reads_of(realtime::steady_reads[7].reg,
                            {Fault::Late, static_cast<int>(std::lround(s.timeouts * main_timeout()))});
        const bool ok = poll();
        polls.emplace_back(cells(), ok);
        sim_.clear_faults();  // the late replies still owed go out as due
    }
    const bool ok = poll();  // at once
    polls.emplace_back(cells(), ok);
    EXPECT_NE(averaged(0), page_value) << "电压调制 shows the page's values";

    ASSERT_TRUE(testing_support::wait_until_line_quiet(sim_));
    ASSERT_TRUE(poll()) << "the poll on a quiet line";
    const Cells clean = cells();
    ASSERT_NE(clean, before);
    for (std::size_t k = 0; k < polls.size(); ++k)
        testing_support::expect_own_values(before, polls[k].first, clean, polls[k].second,
                                           k + 1 < polls.size() ? "the poll with the late read" : "the next poll");
}

INSTANTIATE_TEST_SUITE_P(Meters, StragglerInTheNextPoll,
                         ::testing::Values(Straggler{true, 2.0}, Straggler{true, 2.2}, Straggler{true, 2.4},
                                           Straggler{false, 2.0}, Straggler{false, 2.2}, Straggler{false, 2.4}),
                         [](const ::testing::TestParamInfo<Straggler>& i) {
                             const int tenths = static_cast<int>(std::lround(i.param.timeouts * 10));
                             return std::string(i.param.page_read ? "ParameterPageRead" : "CrestFactorRead")
                                  + "Late" + std::to_string(tenths / 10) + "_" + std::to_string(tenths % 10) + "T";
                         });

// ---- a repeat taken by a slow read ---------------------------------------------

namespace {

struct RepeatBeforeSlowReply {
    const char* name;
    bool waves;    // the poll with "波形" ticked: 召测波形曲线 after it
    int repeated;  // the read whose reply the meter sends again
    int slow;      // the read after it, answered a second late
    bool in_turn;  // the meter answers the reads after the slow one only after it
};
void PrintTo(const RepeatBeforeSlowReply& r, std::ostream* os) { *os << r.name; }

constexpr const meter::RegisterBlock& kWaves = meter::blocks::wave_block;
const RepeatBeforeSlowReply kRepeats[] = {
    // 电压偏离系数 (176), then 电压波峰系数 (158): replies of one length.
    {"CrestFactorAfterDeviation", false, realtime::steady_reads[6].reg, realtime::steady_reads[7].reg, true},
    {"CrestFactorAfterDeviationOutOfTurn", false, realtime::steady_reads[6].reg, realtime::steady_reads[7].reg, false},
    // The second and third of the 120-sample reads of phase A's voltage
    // (the simulated meter answers the wave reads after the slow one
    // before it: out of turn only).
    {"WaveBlockAfterWaveBlockOutOfTurn", true, kWaves.address(0, 120), kWaves.address(0, 240), false},
};

// The copy comes this long after the reply it repeats: once the next
// request is out (the link pauses 20 ms before it), well before that
// request's answer.
constexpr int kCopyAfterMs = 100;
constexpr int kSlowMs = 1000;
// A time-out of the main window's 5000 ms is 2000 ms: the slow answer comes within it.
constexpr double kRepeatScale = 0.4;

// Sample p of channel ch: ch * 1000 + p, negative for the currents.
int own_sample(int ch, int p) { return (ch < 3 ? 1 : -1) * (ch * 1000 + p); }

class ARepeatWhileASlowReadWaits : public LinkRounds,
                                   public ::testing::WithParamInterface<RepeatBeforeSlowReply> {
protected:
    // The samples trace ch shows.
    std::vector<double> drawn(int ch) const
    {
        auto* chart = w_->findChild<realtime::WaveChart*>("Pego2");
        std::vector<double> y;
        for (const QPointF& p : static_cast<QLineSeries*>(chart->chart()->series()[ch])->points()) y.push_back(p.y());
        return y;
    }
    // Samples that are not their own, the first named.
    int foreign_samples(std::string* first) const
    {
        int n = 0;
        for (int ch = 0; ch < kWaves.members; ++ch) {
            const std::vector<double> y = drawn(ch);
            for (int p = 0; p < kWaves.size; ++p) {
                const double v = p < static_cast<int>(y.size()) ? y[static_cast<std::size_t>(p)] : NAN;
                if (v == own_sample(ch, p)) continue;
                if (++n == 1) *first = "channel " + std::to_string(ch) + " point " + std::to_string(p) + ": " + std::to_string(v);
            }
        }
        return n;
    }
};

}  // namespace

// The copy comes while the slow read waits, with that read's shape, and is
// taken for its reply. A meter that answers in turn sends the slow read's
// own reply before the closing read's: a reply nothing on the line asked
// for, so the poll reads again and shows its own values. One that answers
// the closing read first is the case no rule tells apart (the copy's bytes
// could be the slow read's own): the poll stands with the copy's values,
// and the slow read's own reply, when it comes, is proof.
TEST_P(ARepeatWhileASlowReadWaits, IsNotTakenForItsReplyWhenTheMeterAnswersInTurn)
{
    const RepeatBeforeSlowReply& r = GetParam();
    link_->set_time_scale(kRepeatScale);
    sim_.with_model([](metersim::MeterModel& m) {
        for (int ch = 0; ch < kWaves.members; ++ch)
            for (int p = 0; p < kWaves.size; ++p)
                m.set_reg(0, kWaves.address(ch, p), static_cast<std::uint16_t>(own_sample(ch, p)));
    });
    w_->findChild<QCheckBox*>("Check2_6")->setChecked(r.waves);
    const QString repeated_value = r.waves ? QString() : averaged_of(3, r.repeated);
    const Cells before = cells();
    sim_.fault_next_read_of(r.repeated, {Fault::Repeat, kCopyAfterMs});
    sim_.fault_next_read_of(r.slow, {Fault::Late, kSlowMs});
    // In turn: the closing read of register 0 (sent once the copy is
    // taken) is answered after the slow read.
    if (r.in_turn) sim_.fault_next_read_of(0, {Fault::Late, kSlowMs + 300});
    const bool ok = poll();
    const QString said = w_->status_panel(3)->text();
    const Cells faulty = cells();
    std::string first_foreign;
    const int foreign = r.waves ? foreign_samples(&first_foreign) : 0;
    const QString crest = averaged(3);

    ASSERT_TRUE(testing_support::wait_until_line_quiet(sim_));
    ASSERT_TRUE(poll()) << "the poll on a quiet line";
    const Cells clean = cells();
    EXPECT_GE(link_->proofs(), 1u) << "the slow read's own reply is proof";
    if (!r.in_turn) return;
    EXPECT_TRUE(ok) << qPrintable(said);
    testing_support::expect_own_values(before, faulty, clean, ok, "the poll");
    if (r.waves) {
        EXPECT_EQ(said, "召测波形曲线:成功!");
        EXPECT_EQ(foreign, 0) << "samples not their own, the first at " << first_foreign;
    } else {
        EXPECT_EQ(crest, averaged(3)) << "电压波峰系数";
        EXPECT_NE(crest, repeated_value) << "电压波峰系数 shows 电压偏离系数's reply";
    }
}

INSTANTIATE_TEST_SUITE_P(Meters, ARepeatWhileASlowReadWaits, ::testing::ValuesIn(kRepeats),
                         [](const auto& i) { return std::string(i.param.name); });
