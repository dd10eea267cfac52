// A job's own window (or the control next to it) pressed again while the job
// talks to the meter: the press is refused or finds its button locked, and the
// job ends exactly as it does undisturbed (the same frames, the same end
// texts). And the setting tests' ways out write the release only where one
// is due.
#include "jobs/job_handle.h"
#include "waveform/install.h"
#include "wired_main.h"

#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

using metersim::Fault;

namespace {

class PressedAgain;

struct Again {
    const char* name;
    std::function<void(PressedAgain&)> open;   // the window of the job
    std::function<void(PressedAgain&)> start;  // the press that starts the job
    std::function<void(PressedAgain&)> again;  // the press during its exchange
    bool refused = true;                       // else dis_btn locked the control
};

void PrintTo(const Again& a, std::ostream* os) { *os << a.name; }

// What a run of the job left behind.
struct Outcome {
    QStringList frames;
    QString status;      // the main window's status bar
    QString busy_text;   // the busy dialog's last text
    std::vector<QString> messages;
};

class PressedAgain : public WiredMainTest, public ::testing::WithParamInterface<Again> {
public:
    void click(const char* window, const char* button)
    {
        if (QPushButton* b = in(window, button)) b->click();
    }
    // One run of the job; with `disturb` the second press comes inside the
    // wait for its first reply. Returns what the press met.
    Outcome run(bool disturb, std::vector<QString>* met = nullptr, QString* title = nullptr)
    {
        dialogs_.clear();
        sim_.clear_log();
        if (disturb) {
            when([this] { return link_->in_flight(); }, [this, met, title] {
                const std::size_t before = dialogs_.messages().size();
                GetParam().again(*this);
                const std::vector<QString> all = dialogs_.messages();
                met->assign(all.begin() + static_cast<long>(before), all.end());
                *title = app().running_job.title;
            });
        }
        GetParam().start(*this);
        EXPECT_TRUE(wait_for([] { return !app().link_busy; }));
        probe_.stop();
        testing_support::pump(20);
        Outcome o;
        o.frames = frames();
        o.status = status();
        o.busy_text = press_if_loaded() ? press_if_loaded()->Label2->text() : QString();
        o.messages = dialogs_.messages();
        return o;
    }
};

}  // namespace

TEST_P(PressedAgain, DuringItsOwnExchangeChangesNothingOfTheJob)
{
    const Again& a = GetParam();
    if (a.open) a.open(*this);
    const Outcome plain = run(false);
    ASSERT_FALSE(plain.frames.isEmpty());
    ASSERT_TRUE(last_frame_is_release());

    std::vector<QString> met{QStringLiteral("not pressed")};
    QString title;
    const Outcome pressed = run(true, &met, &title);
    ASSERT_FALSE(title.isEmpty()) << "pressed while the job ran";
    if (a.refused)
        EXPECT_EQ(met, std::vector<QString>{title + QStringLiteral(",进行中!请勿操做此项!")});
    else
        EXPECT_TRUE(met.empty()) << met.front().toStdString();

    EXPECT_EQ(any_closing_read(pressed.frames), any_closing_read(plain.frames)) << "the press sent nothing";
    EXPECT_TRUE(last_frame_is_release());
    EXPECT_EQ(pressed.status, plain.status);
    EXPECT_EQ(pressed.busy_text, plain.busy_text);
    std::vector<QString> others = pressed.messages;
    std::erase(others, title + QStringLiteral(",进行中!请勿操做此项!"));
    EXPECT_EQ(others, plain.messages);
    EXPECT_TRUE(find(QStringLiteral("xpcmdbutton1_0"))->isEnabled()) << "the main window idle again";
}

namespace {

const Again kAgain[] = {
    {"sudden_load_during_transient_fetch", nullptr,
     [](PressedAgain& t) { t.find(QStringLiteral("xpcmdbutton1_6"))->click(); },
     [](PressedAgain& t) { t.find(QStringLiteral("Btntjtx_0"))->click(); }},
    {"wave_recording_fetch", [](PressedAgain& t) { waveform::show_wave_recording_window(t.w.get()); },
     [](PressedAgain& t) { t.click("frm_chartlb", "Command4"); },
     [](PressedAgain& t) { t.click("frm_chartlb", "Command4"); }},
    {"waveform", [](PressedAgain& t) { waveform::show_waveform_quality_window(t.w.get()); },
     [](PressedAgain& t) { t.click("frm_chartbx", "Command1_0"); },
     [](PressedAgain& t) { t.click("frm_chartbx", "Command1_0"); }},
    {"modulation", [](PressedAgain& t) { waveform::show_modulation_window(t.w.get()); },
     [](PressedAgain& t) { t.click("frm_charttz", "Command4"); },
     [](PressedAgain& t) { t.click("frm_charttz", "Command4"); }},
    {"harmonics", [](PressedAgain& t) { t.open_xb(); }, [](PressedAgain& t) { t.click("frm_xb", "Command1"); },
     [](PressedAgain& t) { t.click("frm_xb", "Command1"); }},
    {"setting_curve_fetch", [](PressedAgain& t) { t.test_window("wp_07", "frm_chartzd"); },
     [](PressedAgain& t) { t.in("frm_chartzd", "Command7")->click(); },
     [](PressedAgain& t) { t.in("frm_chartzd", "Command7")->click(); }},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Jobs, PressedAgain, ::testing::ValuesIn(kAgain),
                         [](const ::testing::TestParamInfo<Again>& i) { return std::string(i.param.name); });

// ---- the setting tests' ways out -------------------------------------------

namespace {

struct WayOut {
    const char* name;
    std::function<void(metersim::MeterSim&)> fault;
    QString message;
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class SettingWayOut : public WiredMainTest, public ::testing::WithParamInterface<WayOut> {};

const WayOut kWaysOut[] = {
    // The start's write meets silence: nothing started, nothing to release.
    {"refused_start", [](metersim::MeterSim& s) { s.set_fault(Fault{Fault::NoEcho}); },
     QStringLiteral("电压整定:通讯失败!")},
    // The results read meets silence: the release went before the read.
    {"failed_read", [](metersim::MeterSim& s) { s.fault_reads_of(5066, Fault{Fault::NoReply}); },
     QStringLiteral("召测试验数据失败！")},
};

}  // namespace

TEST_P(SettingWayOut, WritesNoExtraRelease)
{
    TestChartWindow* zd = test_window("wp_07", "frm_chartzd");
    ASSERT_NE(zd, nullptr);
    sim_.clear_log();
    GetParam().fault(sim_);
    zd->step_menu[0]->actions().front()->trigger();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
    sim_.clear_faults();
    EXPECT_EQ(dialogs_.messages().back(), GetParam().message);
    const QStringList f = frames();
    EXPECT_LE(f.count(QStringLiteral("W0=0")), 1) << f.join(u' ').toStdString();
    const qsizetype read = f.indexOf(QStringLiteral("R5066x48"));
    if (read >= 0)
        for (qsizetype i = read; i < f.size(); ++i) EXPECT_TRUE(f[i].startsWith(u'R')) << "a write after the read";
    else
        EXPECT_EQ(f.count(QStringLiteral("W0=0")), 0) << "nothing started, nothing released";
    EXPECT_EQ(zd->Command8->text(), QStringLiteral("电压整定"));
    EXPECT_TRUE(zd->Command9->isEnabled());
    EXPECT_TRUE(find(QStringLiteral("xpcmdbutton1_0"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ways, SettingWayOut, ::testing::ValuesIn(kWaysOut),
                         [](const ::testing::TestParamInfo<WayOut>& i) { return std::string(i.param.name); });
