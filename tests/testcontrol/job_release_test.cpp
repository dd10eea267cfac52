// After a lock the release follows whatever the lock's reply was; the busy
// dialog steps aside for the link's failure prompt in every window.
#include "testcontrol/test_chart_window.h"
#include "waveform/install.h"
#include "support/forwarding_dialogs.h"
#include "wired_main.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

using metersim::Fault;
using testcontrol::TestChartWindow;

namespace {

// Both test groups below derive from this fixture. The lambdas in the job tables take it by
// reference, so a table can be written before its own parametrised class is instantiated.
class JobRelease : public WiredMainTest {};

// ---- after a lock, the release -------------------------------------------

struct LockingJob {
    const char* name;
    // Null for the jobs of the main window, which need no other window first; the test checks
    // before calling it.
    std::function<void(JobRelease&)> open;
    std::function<void(JobRelease&)> start;
    int lock_frame = 1;  // the lock is this request of the job
};

// googletest finds this overload by argument-dependent lookup and prints the job's name in a
// failure instead of the bytes of the struct.
void PrintTo(const LockingJob& j, std::ostream* os) { *os << j.name; }

class LockReleased : public JobRelease,
                     public ::testing::WithParamInterface<std::tuple<LockingJob, Fault::Kind>> {};

const LockingJob kLockingJobs[] = {
    {"poll", nullptr, [](JobRelease& t) { t.find(QStringLiteral("xpcmdbutton1_0"))->click(); }},
    {"transient_fetch", nullptr, [](JobRelease& t) { t.find(QStringLiteral("xpcmdbutton1_6"))->click(); }},
    {"setting_curve_fetch", [](JobRelease& t) { t.test_window("wp_07", "frm_chartzd"); },
     [](JobRelease& t) { t.in("frm_chartzd", "Command7")->click(); }},
    {"fluctuation_test", [](JobRelease& t) { t.test_window("wp_06", "frm_chartbd"); },
     [](JobRelease& t) {
         // Looked up by name because open drops the pointer it gets. The test starts from the
         // first entry of a load-step menu, not from a button, and its lock is its second request,
         // hence the 2 after this lambda.
         auto* bd = t.w->findChild<TestChartWindow*>(QStringLiteral("frm_chartbd"));
         bd->step_menu[0]->actions().front()->trigger();
     },
     2},
    {"waveform", [](JobRelease& t) { waveform::show_waveform_quality_window(t.w.get()); },
     [](JobRelease& t) { t.in("frm_chartbx", "Command1_0")->click(); }},
    {"harmonics", [](JobRelease& t) { t.open_xb(); }, [](JobRelease& t) { t.in("frm_xb", "Command1")->click(); }},
    {"modulation", [](JobRelease& t) { waveform::show_modulation_window(t.w.get()); },
     [](JobRelease& t) { t.in("frm_charttz", "Command4")->click(); }},
    {"wave_recording_fetch", [](JobRelease& t) { waveform::show_wave_recording_window(t.w.get()); },
     [](JobRelease& t) { t.in("frm_chartlb", "Command4")->click(); }},
    {"report_capture", [](JobRelease& t) { t.w->action(QStringLiteral("ichu"))->trigger(); },
     [](JobRelease& t) { t.in("frm_bglx", "xpcmdbutton4")->click(); }},
    {"report_collection", [](JobRelease& t) { t.w->action(QStringLiteral("ixjbg"))->trigger(); },
     [](JobRelease& t) { t.in("frm_bglx", "xpcmdbutton5")->click(); }},
    {"meter_parameters", [](JobRelease& t) { t.w->toolbar_button(1)->trigger(); },
     [](JobRelease& t) { t.in("frm_qt", "CurtButton1")->click(); }},
};

}  // namespace

TEST_P(LockReleased, WhateverTheLocksReplyWas)
{
    const auto& [job, fault] = GetParam();
    if (job.open) job.open(*this);
    // Cleared after the window has opened, so that the frames checked and printed at the end are
    // the job's own.
    sim_.clear_log();
    // The lock reaches the meter (which locks its data); its echo comes back damaged.
    sim_.fault_at(job.lock_frame, Fault{fault, 4});
    job.start(*this);
    // A collection runs on after its first reading: its stop ends it.
    if (QPushButton* b = w->findChild<QPushButton*>(QStringLiteral("xpcmdbutton5"));
        b && b->text() == QStringLiteral("停止"))
        b->click();
    // The start may return while the job still runs, so the checks wait until the link is no
    // longer busy.
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 60000));
    sim_.clear_faults();
    // This asks the simulated meter whether a page is still locked, and -1 means none. The next
    // check looks at the order of the frames: a release followed by one more read would pass here
    // and fail there.
    EXPECT_EQ(locked_page(), -1) << frames().join(' ').toStdString();
    EXPECT_TRUE(last_frame_is_release()) << frames().join(' ').toStdString();
}

// Combine pairs each of the 11 jobs with each of the 3 faults, which makes 33 tests, such as
// poll_bad_crc.
INSTANTIATE_TEST_SUITE_P(
    Jobs, LockReleased,
    ::testing::Combine(::testing::ValuesIn(kLockingJobs),
                       ::testing::Values(Fault::BadCrc, Fault::WrongStation, Fault::Exception)),
    [](const ::testing::TestParamInfo<LockReleased::ParamType>& i) {
        // Any kind other than the first two is named "exception". A fourth kind in the list above
        // needs its own branch here, since test names must be unique within a suite.
        const char* f = std::get<1>(i.param) == Fault::BadCrc ? "bad_crc"
                        : std::get<1>(i.param) == Fault::WrongStation ? "wrong_station" : "exception";
        return std::string(std::get<0>(i.param).name) + "_" + f;
    });

// ---- the busy dialog and the failure prompt ----------------------------------

namespace {

// Watches the busy dialog when the link's failure prompt comes.
class PromptWatch final : public ForwardingDialogs {
public:
    explicit PromptWatch(ScriptedDialogs& inner) : ForwardingDialogs(inner) {}
    int prompts = 0;
    // Sticky over several prompts: once true it stays true, so one prompt under a visible busy
    // dialog fails the test even if later ones are fine.
    bool busy_shown_at_prompt = false;
    bool busy_shown_after = false;

protected:
    Answer do_message(const QString& text, Buttons b, Icon i, const QString& title, Answer def,
                      QWidget* owner) override
    {
        // Only the link's prompt starts with this text; other messages pass through uncounted.
        if (text.startsWith(QStringLiteral("通讯失败："))) {
            ++prompts;
            // Read before the message is forwarded, while the prompt is about to come up. A busy
            // dialog that is not loaded counts as not shown.
            busy_shown_at_prompt = busy_shown_at_prompt || (press_if_loaded() && press_if_loaded()->isVisible());
            // Seen at the next wait of the job, once the prompt has gone.
            QTimer::singleShot(0, [this] { busy_shown_after = press_if_loaded() && press_if_loaded()->isVisible(); });
        }
        return ForwardingDialogs::do_message(text, b, i, title, def, owner);
    }
};

// No lock frame here: the prompt is brought on by the link's failure count, not by a fault at a
// chosen request.
struct PromptingJob {
    const char* name;
    std::function<void(JobRelease&)> open;
    std::function<void(JobRelease&)> start;
};

void PrintTo(const PromptingJob& j, std::ostream* os) { *os << j.name; }

class BusyDialogAside : public JobRelease, public ::testing::WithParamInterface<PromptingJob> {};

const PromptingJob kPromptingJobs[] = {
    {"setting_curve_fetch", [](JobRelease& t) { t.test_window("wp_07", "frm_chartzd"); },
     [](JobRelease& t) { t.in("frm_chartzd", "Command7")->click(); }},
    {"modulation", [](JobRelease& t) { waveform::show_modulation_window(t.w.get()); },
     [](JobRelease& t) { t.in("frm_charttz", "Command4")->click(); }},
    {"harmonics", [](JobRelease& t) { t.open_xb(); }, [](JobRelease& t) { t.in("frm_xb", "Command1")->click(); }},
    {"report_capture", [](JobRelease& t) { t.w->action(QStringLiteral("ichu"))->trigger(); },
     [](JobRelease& t) { t.in("frm_bglx", "xpcmdbutton4")->click(); }},
};

}  // namespace

TEST_P(BusyDialogAside, ForTheFailurePromptInEveryWindow)
{
    const PromptingJob& j = GetParam();
    if (j.open) j.open(*this);
    PromptWatch watch(dialogs_);
    // The application and the link each hold their own dialogs pointer, so both are redirected, or
    // a prompt could bypass the watch.
    app().dialogs = &watch;
    meter::meter_link().set_dialogs(&watch);
    press().show();  // up, as a job leaves it while it talks to the meter
    meter::meter_link().set_failure_count(5);  // the next read asks whether to go on
    j.start(*this);
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    // Both pointers go back before the checks, because the watch is a local object and must not be
    // reachable once the test returns.
    app().dialogs = &dialogs_;
    meter::meter_link().set_dialogs(&dialogs_);
    // Without this check a run with no prompt would pass the next one, whose flag starts as false.
    EXPECT_GE(watch.prompts, 1);
    EXPECT_FALSE(watch.busy_shown_at_prompt) << "the prompt is not under the busy dialog";
    EXPECT_TRUE(watch.busy_shown_after) << "and the dialog comes back after it";
}

INSTANTIATE_TEST_SUITE_P(Windows, BusyDialogAside, ::testing::ValuesIn(kPromptingJobs),
                         [](const ::testing::TestParamInfo<PromptingJob>& i) { return std::string(i.param.name); });

