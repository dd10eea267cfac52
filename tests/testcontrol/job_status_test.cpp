// The status bar's job text: every job's end, a failed one included,
// replaces the end text of the job before it, so that the right of the
// status bar never says "成功!" of an earlier job while this one failed.
#include "jobs/job_handle.h"
#include "support/forwarding_dialogs.h"
#include "waveform/install.h"
#include "wired_main.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using metersim::Fault;

namespace {

class JobStatus : public WiredMainTest {};

struct StatusRow {
    const char* name;
    std::function<void(JobStatus&)> open;
    std::function<void(JobStatus&)> start;
    bool silent;       // the meter answers nothing
    const char* text;  // the status text at the job's end
};

void PrintTo(const StatusRow& r, std::ostream* os) { *os << r.name; }

class JobEndText : public JobStatus, public ::testing::WithParamInterface<StatusRow> {};

const auto poll = [](JobStatus& t) { t.find(QStringLiteral("xpcmdbutton1_0"))->click(); };
const auto modulation = [](JobStatus& t) { waveform::show_modulation_window(t.w.get()); };
const auto fetch_modulation = [](JobStatus& t) { t.in("frm_charttz", "Command4")->click(); };
const auto recording = [](JobStatus& t) { waveform::show_wave_recording_window(t.w.get()); };
const auto fetch_recording = [](JobStatus& t) { t.in("frm_chartlb", "Command4")->click(); };
const auto analysis = [](JobStatus& t) { waveform::show_waveform_quality_window(t.w.get()); };
const auto fetch_analysis = [](JobStatus& t) { t.in("frm_chartbx", "Command1_0")->click(); };
const auto harmonics = [](JobStatus& t) { t.open_xb(); };
const auto fetch_harmonics = [](JobStatus& t) { t.in("frm_xb", "Command1")->click(); };

const auto setting_window = [](JobStatus& t) { t.test_window("wp_07", "frm_chartzd"); };
const auto fetch_setting_curves = [](JobStatus& t) { t.in("frm_chartzd", "Command7")->click(); };

const StatusRow kRows[] = {
    {"steady_poll", nullptr, poll, false, "0%负载,召测稳态数据:成功!"},
    {"steady_poll_silent_meter", nullptr, poll, true, "0%负载,召测稳态数据:通讯失败!"},
    {"modulation", modulation, fetch_modulation, false, "召测调制数据:成功!"},
    {"modulation_silent_meter", modulation, fetch_modulation, true, "召测调制数据:通讯失败!"},
    {"wave_recording", recording, fetch_recording, false, "录波召测:成功!"},
    {"wave_recording_silent_meter", recording, fetch_recording, true, "录波召测:通讯失败!"},
    {"waveform_analysis", analysis, fetch_analysis, false, "召测波形曲线:成功!"},
    {"waveform_analysis_silent_meter", analysis, fetch_analysis, true, "召测波形数据:通讯失败!"},
    {"harmonics", harmonics, fetch_harmonics, false, "召测波形曲线:成功!"},
    {"harmonics_silent_meter", harmonics, fetch_harmonics, true, "召测谐波数据:通讯失败!"},
    {"setting_curves", setting_window, fetch_setting_curves, false, "召测波形曲线:成功!"},
    {"setting_curves_silent_meter", setting_window, fetch_setting_curves, true, "召测波形曲线:通讯失败!"},
};

}  // namespace

TEST_P(JobEndText, ReplacesTheEndTextOfTheJobBefore)
{
    const StatusRow& r = GetParam();
    // An earlier job's end stands in the status bar.
    meter::JobHandle::status(QStringLiteral("电压整定:成功!"));
    if (r.open) r.open(*this);
    if (r.silent) sim_.set_fault(Fault{Fault::NoReply});
    r.start(*this);
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 60000));
    testing_support::pump(20);
    EXPECT_EQ(status(), QString::fromUtf8(r.text));
}

INSTANTIATE_TEST_SUITE_P(Jobs, JobEndText, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<StatusRow>& i) { return std::string(i.param.name); });

// ---- a setting or fluctuation test whose results are not read --------------

namespace {

// What the user reads, and what went to the meter, when the first message
// box of the job comes.
class BoxWatch final : public ForwardingDialogs {
public:
    BoxWatch(ScriptedDialogs& inner, JobStatus& t) : ForwardingDialogs(inner), t_(t) {}
    bool seen = false;
    QString status_at_box, busy_at_box = QStringLiteral("no busy dialog");
    bool busy_shown = false, job_running = true, on_the_wire = true;
    qsizetype frames_at_box = -1;  // the frames the meter had received

protected:
    Answer do_message(const QString& text, Buttons b, Icon i, const QString& title, Answer def,
                      QWidget* owner) override
    {
        if (!seen) {
            seen = true;
            status_at_box = t_.status();
            if (const BusyDialog* d = press_if_loaded()) {
                busy_at_box = d->Label2->text();
                busy_shown = d->isVisible();
            }
            job_running = app().link_busy;
            on_the_wire = meter::meter_link().in_flight();
            frames_at_box = t_.frames().size();
        }
        return ForwardingDialogs::do_message(text, b, i, title, def, owner);
    }

private:
    JobStatus& t_;
};

struct Unread {
    const char* name;
    const char* key;     // the navigation item of the test window
    const char* window;
    int menu;            // the load-step menu: 0 of Command8 (voltage, fluctuation), 1 of Command9 (frequency)
    int row;             // a row of the own sheet the test fills
    const char* idle;    // the start button's caption
    bool stopped;        // ended by its stop button, else by its countdown
    std::function<void(metersim::MeterSim&)> fault;  // from the moment the countdown runs
    const char* box;
    const char* text;    // the status bar's and the busy dialog's end text
};

void PrintTo(const Unread& u, std::ostream* os) { *os << u.name; }

class UnreadResults : public JobStatus, public ::testing::WithParamInterface<Unread> {};

const auto read_fails = [](int reg) {
    return [reg](metersim::MeterSim& s) { s.fault_reads_of(reg, Fault{Fault::Exception, 4}); };
};
const auto no_echo = [](metersim::MeterSim& s) {
    meter::meter_link().set_time_scale(0.2);  // each write waits out a shorter time-out
    s.set_fault(Fault{Fault::NoEcho});
};

const Unread kUnread[] = {
    {"voltage_setting_read", "wp_07", "frm_chartzd", 0, 4, "电压整定", false, read_fails(5066), "召测试验数据失败！",
     "电压整定:通讯失败!"},
    {"voltage_setting_stopped_read", "wp_07", "frm_chartzd", 0, 4, "电压整定", true, read_fails(5066),
     "召测试验数据失败！", "电压整定:通讯失败!"},
    {"frequency_setting_read", "wp_07", "frm_chartzd", 1, 20, "频率整定", false, read_fails(9436),
     "召测试验数据失败！", "频率整定:通讯失败!"},
    {"fluctuation_read", "wp_06", "frm_chartbd", 0, 4, "波动试验", false, read_fails(10530), "召测试验数据失败！",
     "波动实验:通讯失败!"},
    {"fluctuation_stopped_read", "wp_06", "frm_chartbd", 0, 4, "波动试验", true, read_fails(10530),
     "召测试验数据失败！", "波动实验:通讯失败!"},
    {"fluctuation_lock", "wp_06", "frm_chartbd", 0, 4, "波动试验", false, no_echo, "锁定数据失败，请重试！",
     "波动实验:通讯失败!"},
    {"fluctuation_stopped_lock", "wp_06", "frm_chartbd", 0, 4, "波动试验", true, no_echo, "锁定数据失败，请重试！",
     "波动实验:通讯失败!"},
};

}  // namespace

TEST_P(UnreadResults, EndWithTheTestsFailureNotItsStart)
{
    const Unread& u = GetParam();
    const QString text = QString::fromUtf8(u.text);
    TestChartWindow* win = test_window(u.key, u.window, u.stopped ? 1 : 0.01);
    ASSERT_NE(win, nullptr);
    QPushButton* button = u.menu == 1 ? win->Command9 : win->Command8;  // start and stop
    const QString before = win->own.text(u.row, 2);
    BoxWatch watch(dialogs_, *this);
    app().dialogs = &watch;
    bool counted = false;
    when([] { return press_if_loaded() && press_if_loaded()->counting(); }, [&] {
        counted = true;
        u.fault(sim_);
        if (u.stopped) button->click();
    });
    win->step_menu[u.menu]->actions().front()->trigger();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
    app().dialogs = &dialogs_;
    sim_.clear_faults();
    ASSERT_TRUE(counted);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{QString::fromUtf8(u.box)});
    EXPECT_EQ(watch.status_at_box, text) << "the status bar while the box stands";
    EXPECT_EQ(watch.frames_at_box, frames().size()) << "nothing sent after the box: " << frames().join(' ').toStdString();
    EXPECT_FALSE(watch.job_running) << "the test had ended";
    if (watch.busy_at_box != QStringLiteral("no busy dialog"))
        EXPECT_EQ(watch.busy_at_box, text) << "the busy dialog while the box stands";
    EXPECT_EQ(status(), text);
    if (const BusyDialog* d = press_if_loaded()) EXPECT_EQ(d->Label2->text(), text);
    EXPECT_EQ(win->own.text(u.row, 2), before) << "nothing filed";
    EXPECT_EQ(button->text(), QString::fromUtf8(u.idle));
}

INSTANTIATE_TEST_SUITE_P(Tests, UnreadResults, ::testing::ValuesIn(kUnread),
                         [](const ::testing::TestParamInfo<Unread>& i) { return std::string(i.param.name); });

// ---- the start of a job ----------------------------------------------------

namespace {

struct Starting {
    const char* name;
    std::function<void(JobStatus&)> open;
    std::function<void(JobStatus&)> start;
};

void PrintTo(const Starting& s, std::ostream* os) { *os << s.name; }

class JobStart : public JobStatus, public ::testing::WithParamInterface<Starting> {};

const auto transient_fetch = [](JobStatus& t) { t.find(QStringLiteral("xpcmdbutton1_6"))->click(); };
const auto return_to_static = [](JobStatus& t) { t.find(QStringLiteral("CurtButton4_4"))->click(); };
const auto meter_params = [](JobStatus& t) { t.w->toolbar_button(1)->trigger(); };
const auto read_params = [](JobStatus& t) { t.in("frm_qt", "CurtButton1")->click(); };

const Starting kStarts[] = {
    {"steady_poll", nullptr, poll},
    {"transient_fetch", nullptr, transient_fetch},
    {"return_to_static", nullptr, return_to_static},
    {"meter_parameters", meter_params, read_params},
    {"modulation", modulation, fetch_modulation},
    {"wave_recording", recording, fetch_recording},
    {"waveform_analysis", analysis, fetch_analysis},
    {"harmonics", harmonics, fetch_harmonics},
    {"setting_curves", setting_window, fetch_setting_curves},
};

}  // namespace

TEST_P(JobStart, ReplacesTheOutcomeOfTheJobBefore)
{
    const Starting& s = GetParam();
    // A poll has ended; its dialog, with the outcome on it, is still up.
    poll(*this);
    const QString earlier = QStringLiteral("0%负载,召测稳态数据:成功!");
    ASSERT_EQ(status(), earlier);
    ASSERT_NE(press_if_loaded(), nullptr);
    press_if_loaded()->Timer1.stop();  // it closes when the test says
    ASSERT_EQ(press_if_loaded()->Label2->text(), earlier);
    if (s.open) s.open(*this);
    // The next job's first exchange waits for an answer that does not come.
    sim_.clear_log();
    sim_.fault_at(1, Fault{Fault::Hold});
    QString shown, busy;
    bool seen = false;
    when([this] { return sim_.holding(); }, [&] {
        seen = true;
        shown = status();
        if (const BusyDialog* d = press_if_loaded(); d && d->isVisible()) busy = d->Label2->text();
        sim_.release_held();
    });
    s.start(*this);
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 60000));
    ASSERT_TRUE(seen);
    EXPECT_NE(shown, earlier);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("请等待!"))) << shown.toStdString();
    EXPECT_NE(busy, earlier) << "the busy dialog";
}

INSTANTIATE_TEST_SUITE_P(Jobs, JobStart, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<Starting>& i) { return std::string(i.param.name); });

// ---- a lock the meter does not answer -----------------------------------------

namespace {

struct SilentLock {
    const char* name;
    std::function<void(JobStatus&)> open;
    std::function<void(JobStatus&)> start;
    std::vector<const char*> boxes;
};

void PrintTo(const SilentLock& s, std::ostream* os) { *os << s.name; }

class SilentLocks : public JobStatus, public ::testing::WithParamInterface<SilentLock> {};

const char* const kLockFailed = "锁定数据失败，请重试！";
const auto factory_capture = [](JobStatus& t) { t.in("frm_bglx", "xpcmdbutton4")->click(); };
const auto collection = [](JobStatus& t) { t.in("frm_bglx", "xpcmdbutton5")->click(); };

const SilentLock kSilentLocks[] = {
    {"steady_poll", nullptr, poll, {kLockFailed}},
    {"transient_fetch", nullptr, transient_fetch, {kLockFailed}},
    {"setting_curves", setting_window, fetch_setting_curves, {kLockFailed}},
    {"waveform_analysis", analysis, fetch_analysis, {kLockFailed}},
    {"harmonics", harmonics, fetch_harmonics, {kLockFailed}},
    {"modulation", modulation, fetch_modulation, {kLockFailed}},
    {"wave_recording", recording, fetch_recording, {kLockFailed}},
    {"factory_record_capture", [](JobStatus& t) { t.w->action(QStringLiteral("ichu"))->trigger(); },
     factory_capture, {kLockFailed}},
    {"inspection_report", [](JobStatus& t) { t.w->action(QStringLiteral("ixjbg"))->trigger(); }, collection,
     {kLockFailed}},
    {"meter_parameters", meter_params, read_params, {"锁定数据:设置失败！", kLockFailed}},
};

}  // namespace

// The meter answers neither the lock nor the release that follows it. The
// box comes once the job has ended: its release has gone out (nothing is
// sent after the box), the status bar shows the job's end, not "请等待!",
// and no busy dialog stands behind the box.
TEST_P(SilentLocks, AreToldOnceTheJobHasEnded)
{
    const SilentLock& s = GetParam();
    if (s.open) s.open(*this);
    dialogs_.clear();
    sim_.clear_log();
    meter::meter_link().set_time_scale(0.2);  // each unanswered frame waits out a shorter time-out
    sim_.set_fault(Fault{Fault::NoReply});
    BoxWatch watch(dialogs_, *this);
    app().dialogs = &watch;
    s.start(*this);
    ASSERT_TRUE(wait_for([] { return !app().link_busy && !meter::meter_link().in_flight(); }, 60000));
    app().dialogs = &dialogs_;
    sim_.clear_faults();
    std::vector<QString> boxes;
    for (const char* b : s.boxes) boxes.push_back(QString::fromUtf8(b));
    EXPECT_EQ(dialogs_.messages(), boxes);
    ASSERT_TRUE(watch.seen);
    EXPECT_FALSE(watch.job_running) << "the job had ended";
    EXPECT_FALSE(watch.on_the_wire);
    EXPECT_EQ(watch.frames_at_box, frames().size()) << frames().join(' ').toStdString();
    EXPECT_TRUE(last_frame_is_release()) << frames().join(' ').toStdString();
    EXPECT_EQ(watch.status_at_box, status()) << "the job's end stood when the box came";
    EXPECT_TRUE(watch.status_at_box.endsWith(QStringLiteral("通讯失败!"))) << watch.status_at_box.toStdString();
    EXPECT_FALSE(watch.busy_shown);
}

INSTANTIATE_TEST_SUITE_P(Jobs, SilentLocks, ::testing::ValuesIn(kSilentLocks),
                         [](const ::testing::TestParamInfo<SilentLock>& i) { return std::string(i.param.name); });

// The poll's lock unanswered: while its release waits for the meter, the
// busy dialog is up and the status bar says that the poll still runs; once
// the release has timed out the poll ends "通讯失败!" and only then comes
// the box.
TEST_F(JobStatus, AnUnansweredPollLockKeepsTheBusyDialogUpUntilItsRelease)
{
    meter::meter_link().set_time_scale(0.2);
    sim_.set_fault(Fault{Fault::NoReply});
    QString status_releasing;
    bool busy_up_releasing = false;
    when([this] { return meter::meter_link().in_flight() && last_frame_is_release(); }, [&] {
        status_releasing = status();
        busy_up_releasing = press_if_loaded() && press_if_loaded()->isVisible();
    });
    BoxWatch watch(dialogs_, *this);
    app().dialogs = &watch;
    poll(*this);
    app().dialogs = &dialogs_;
    sim_.clear_faults();
    EXPECT_EQ(status_releasing, QStringLiteral("0%负载,召测稳态数据:请等待!"));
    EXPECT_TRUE(busy_up_releasing);
    EXPECT_EQ(frames(), (QStringList{"W0=128", "W0=0"}));
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{kLockFailed});
    EXPECT_EQ(watch.status_at_box, QStringLiteral("0%负载,召测稳态数据:通讯失败!"));
    EXPECT_FALSE(watch.busy_shown);
    EXPECT_FALSE(watch.job_running);
}

namespace {

// A set button of the parameter window and its clock button: the outcome
// box of the write comes once the job that made it has ended.
struct OutcomeBox {
    const char* name;
    const char* button;
    bool silent;
    const char* box;
};

void PrintTo(const OutcomeBox& o, std::ostream* os) { *os << o.name; }

class OutcomeBoxes : public JobStatus, public ::testing::WithParamInterface<OutcomeBox> {};

const OutcomeBox kOutcomeBoxes[] = {
    {"voltage_set", "CurtButton10", false, "设置额定电压:设置成功！"},
    {"voltage_set_silent_meter", "CurtButton10", true, "设置额定电压:设置失败！"},
    {"clock", "CurtButton18", false, "校准时间:成功!"},
    {"clock_silent_meter", "CurtButton18", true, "校准时间:通讯失败!"},
};

}  // namespace

TEST_P(OutcomeBoxes, ComeOnceTheJobHasEnded)
{
    const OutcomeBox& o = GetParam();
    meter_params(*this);
    meter::meter_link().set_time_scale(0.2);
    if (o.silent) sim_.set_fault(Fault{Fault::NoReply});
    dialogs_.clear();
    BoxWatch watch(dialogs_, *this);
    app().dialogs = &watch;
    in("frm_qt", o.button)->click();
    ASSERT_TRUE(wait_for([] { return !app().link_busy && !meter::meter_link().in_flight(); }, 30000));
    app().dialogs = &dialogs_;
    sim_.clear_faults();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{QString::fromUtf8(o.box)});
    ASSERT_TRUE(watch.seen);
    EXPECT_FALSE(watch.job_running) << "the job had ended";
    EXPECT_FALSE(watch.on_the_wire);
    EXPECT_FALSE(watch.busy_shown);
}

INSTANTIATE_TEST_SUITE_P(Jobs, OutcomeBoxes, ::testing::ValuesIn(kOutcomeBoxes),
                         [](const ::testing::TestParamInfo<OutcomeBox>& i) { return std::string(i.param.name); });
