// A countdown's end reaches the job that started that countdown, whatever an
// earlier job left on the busy dialog: each first job below ends, and in the
// last moment before its dialog closes itself, while the meter is slow to
// echo, a countdown test (or "返回静态") starts on that same dialog. The
// dialog stays in view with the countdown or the outcome on it, and the test
// ends as its own: its end text, the busy state free, the controls enabled,
// and on the wire its own frames and nothing after them.
#include "testcontrol/test_control.h"
#include "waveform/install.h"
#include "wired_main.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

class JobCountdowns;

struct FirstJob {
    const char* name;
    std::function<void(JobCountdowns&)> run;  // returns with the job over
};

struct CountdownTest {
    const char* name;
    std::function<void(JobCountdowns&)> open;  // before the first job: the start itself is quick
    std::function<void(JobCountdowns&)> start;
    QString end_text;  // also the dialog's outcome of a job without a countdown
    QStringList frames;
};

struct Case {
    FirstJob first;
    CountdownTest second;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.first.name << "_then_" << c.second.name; }

class JobCountdowns : public WiredMainTest, public ::testing::WithParamInterface<Case> {
public:
    TestChartWindow* window(const char* name) { return w->findChild<TestChartWindow*>(QLatin1String(name)); }
    // The first load step of a test window's start button.
    void first_step(const char* name) { window(name)->step_menu[0]->actions().front()->trigger(); }
    // A test window's test, started at full length and stopped by its own
    // button once its countdown runs.
    void stopped_test(const char* key, const char* name)
    {
        test_window(key, name, 1);
        bool stopped = false;
        when([] { return press_if_loaded() && press_if_loaded()->counting(); }, [this, name, &stopped] {
            stopped = true;
            in(name, "Command8")->click();
        });
        first_step(name);
        ASSERT_TRUE(stopped);
    }
    void press_and_wait(QPushButton* b)
    {
        ASSERT_NE(b, nullptr);
        b->click();
        ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
    }
};

const FirstJob kFirstJobs[] = {
    {"waveform_quality_fetch",
     [](JobCountdowns& t) {
         waveform::show_waveform_quality_window(t.w.get());
         t.press_and_wait(t.in("frm_chartbx", "Command1_0"));
     }},
    {"wave_recording_fetch",
     [](JobCountdowns& t) {
         waveform::show_wave_recording_window(t.w.get());
         t.press_and_wait(t.in("frm_chartlb", "Command4"));
     }},
    {"stopped_setting_test", [](JobCountdowns& t) { t.stopped_test("wp_07", "frm_chartzd"); }},
    {"stopped_fluctuation_test", [](JobCountdowns& t) { t.stopped_test("wp_06", "frm_chartbd"); }},
    {"steady_state_poll", [](JobCountdowns& t) { t.press_and_wait(t.find(QStringLiteral("xpcmdbutton1_0"))); }},
};

const CountdownTest kSecondJobs[] = {
    {"sudden_load_on", nullptr, [](JobCountdowns& t) { t.find(QStringLiteral("Btntjtx_0"))->click(); },
     QStringLiteral("突加实验:成功!"), {"W0=36"}},
    {"sudden_load_off", nullptr, [](JobCountdowns& t) { t.find(QStringLiteral("Btntjtx_1"))->click(); },
     QStringLiteral("突卸实验:成功!"), {"W0=37"}},
    {"setting_test", [](JobCountdowns& t) { t.test_window("wp_07", "frm_chartzd"); },
     [](JobCountdowns& t) {
         t.window("frm_chartzd")->runner().time_scale = 0.01;
         t.first_step("frm_chartzd");
     },
     QStringLiteral("电压整定:成功!"), {"W0=33", "W0=0", "R5066x48", "R0x*"}},
    {"fluctuation_test", [](JobCountdowns& t) { t.test_window("wp_06", "frm_chartbd"); },
     [](JobCountdowns& t) {
         t.window("frm_chartbd")->runner().time_scale = 0.01;
         t.first_step("frm_chartbd");
     },
     QStringLiteral("波动实验:成功!"), {"W0=35", "W0=128", "R10530x30", "R0x*", "W0=0"}},
    {"return_to_static", nullptr, [](JobCountdowns& t) { t.find(QStringLiteral("CurtButton4_4"))->click(); },
     QStringLiteral("返回静态:成功!"), {"W0=32", "W0=0"}},
};

std::vector<Case> all_cases()
{
    std::vector<Case> out;
    for (const FirstJob& f : kFirstJobs)
        for (const CountdownTest& s : kSecondJobs) out.push_back({f, s});
    return out;
}

}  // namespace

TEST_P(JobCountdowns, StartedInTheClosingSecondEndsAsItsOwn)
{
    const Case& c = GetParam();
    w->findChild<testcontrol::TestControl*>()->dispatcher().routine().time_scale = 0.01;
    if (c.second.open) c.second.open(*this);
    // The first job's dialog closes itself when the test says, not a second
    // after its end, which a loaded machine may let pass unseen.
    press().Timer1.setInterval(3600 * 1000);
    c.first.run(*this);
    if (HasFatalFailure()) return;
    QPointer<BusyDialog> left = press_if_loaded();
    ASSERT_NE(left, nullptr);
    ASSERT_TRUE(left->Timer1.isActive()) << "the first job's dialog is about to close";
    ASSERT_GT(left->Timer1.interval(), 1000) << "on the dialog whose close the test holds";
    // Its close falls due at once: the press comes in its last moment, and
    // the start's echo only after it (the meter holds the echo until the
    // close has had its chance).
    left->Timer1.start(0);
    sim_.clear_log();
    sim_.fault_at(1, metersim::Fault{metersim::Fault::Hold});
    QTimer echo;
    echo.setInterval(0);
    QObject::connect(&echo, &QTimer::timeout, [&] {
        if (!sim_.holding() || (left && left->Timer1.isActive())) return;
        echo.stop();
        if (left) left->Timer1.setInterval(1000);  // the second job's outcome closes as usual
        sim_.release_held();
    });
    echo.start();

    // The dialog as it first shows the countdown, or the outcome of a job
    // without one (a test window's job ends well after that).
    bool seen = false, on_left = false, in_view = false;
    when([&] {
        const BusyDialog* d = press_if_loaded();
        return d && (d->counting() || d->Label2->text() == c.second.end_text);
    }, [&] {
        seen = true;
        on_left = press_if_loaded() == left.data();
        in_view = press_if_loaded()->isVisible();
    });
    c.second.start(*this);
    ASSERT_TRUE(wait_for([&] { return seen; }));
    EXPECT_TRUE(on_left) << "the countdown runs on the dialog the first job left";
    EXPECT_TRUE(in_view) << "nothing on screen";
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000)) << "the program stays busy";
    testing_support::pump(50);
    EXPECT_EQ(status(), c.second.end_text);
    EXPECT_EQ(any_closing_read(frames()), c.second.frames);
    EXPECT_TRUE(find(QStringLiteral("xpcmdbutton1_0"))->isEnabled());
    EXPECT_TRUE(find(QStringLiteral("xpcmdbutton1_6"))->isEnabled());
    EXPECT_TRUE(w->menu_left()->isEnabled());
    EXPECT_EQ(find(QStringLiteral("Btntjtx_0"))->text(), QStringLiteral("突加"));
    EXPECT_EQ(find(QStringLiteral("Btntjtx_1"))->text(), QStringLiteral("突卸"));
}

INSTANTIATE_TEST_SUITE_P(Jobs, JobCountdowns, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.first.name) + "_then_" + i.param.second.name;
                         });

// ---- the sudden-load button's stop -----------------------------------------

class SuddenLoadButtons : public WiredMainTest {};

TEST_F(SuddenLoadButtons, StopSendsTheRequestBeforeTheLightGoesOut)
{
    w->findChild<testcontrol::TestControl*>()->dispatcher().routine().time_scale = 1;
    QPushButton* on = find(QStringLiteral("Btntjtx_0"));
    QPushButton* off = find(QStringLiteral("Btntjtx_1"));
    on->click();
    ASSERT_EQ(on->text(), QStringLiteral("停止"));
    ASSERT_TRUE(on->isChecked());
    ASSERT_TRUE(off->isHidden());
    sim_.clear_log();
    // What the buttons show while the stop request is on the wire.
    QString caption_on, caption_off;
    bool lit = false, other_hidden = false, seen = false;
    when([&] { return link_->in_flight(); }, [&] {
        seen = true;
        caption_on = on->text();
        caption_off = off->text();
        lit = on->isChecked();
        other_hidden = off->isHidden();
    });
    on->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(caption_on, QStringLiteral("突加"));
    EXPECT_EQ(caption_off, QStringLiteral("突卸"));
    EXPECT_TRUE(lit) << "the light goes out after the request";
    EXPECT_TRUE(other_hidden) << "the other button comes back after the request";
    EXPECT_EQ(frames(), (QStringList{"W0=32", "W0=0"}));
    EXPECT_FALSE(on->isChecked());
    EXPECT_FALSE(off->isHidden());
    EXPECT_FALSE(app().link_busy);
}

// A stop whose writes the meter does not take ends with its failure, also
// when the countdown runs out while one of them waits for its echo: that
// end writes nothing, neither a success nor an end of the stopped test.
struct FailedStop {
    const char* name;
    const char* runs_out_during;  // the write during which the countdown's last tick is due; null: none
};

void PrintTo(const FailedStop& f, std::ostream* os) { *os << f.name; }

class FailedStops : public WiredMainTest, public ::testing::WithParamInterface<FailedStop> {};

TEST_P(FailedStops, EndWithTheirFailure)
{
    const FailedStop& c = GetParam();
    w->findChild<testcontrol::TestControl*>()->dispatcher().routine().time_scale = 1;
    QStringList shown;
    gather_job_status(shown);
    QPushButton* on = find(QStringLiteral("Btntjtx_0"));
    on->click();
    ASSERT_TRUE(press().counting());
    // Every echo comes slowly and spoilt.
    sim_.clear_log();
    sim_.set_pacing(300);
    sim_.set_fault(metersim::Fault{metersim::Fault::BadCrc});
    shown.clear();
    bool ran_out = false;
    if (c.runs_out_during)
        when([&] { return link_->in_flight() && frames().endsWith(QLatin1String(c.runs_out_during)); }, [&] {
            ran_out = true;
            app().press_ticks = 150;  // the next tick is the last
        });
    on->click();
    EXPECT_EQ(ran_out, c.runs_out_during != nullptr);
    EXPECT_EQ(frames(), (QStringList{"W0=32", "W0=0"}));
    EXPECT_FALSE(app().link_busy);
    // The failed stop has stopped the countdown: none is left to run out
    // during the release.
    BusyDialog* d = press_if_loaded();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->counting());
    EXPECT_TRUE(d->Picture2->isVisible());
    EXPECT_EQ(d->Label2->text(), QStringLiteral("返回静态:通讯失败!"));
    // The failure stays: the dialog closes by itself a second later and
    // nothing counts down any more.
    ASSERT_TRUE(wait_for([] { return press_if_loaded() == nullptr; }, 5000));
    testing_support::pump(150);
    EXPECT_EQ(shown, (QStringList{"返回静态:实验进行中，请等待!", "返回静态:通讯失败!"}));
    EXPECT_EQ(status(), QStringLiteral("返回静态:通讯失败!"));
    EXPECT_EQ(on->text(), QStringLiteral("突加"));
    EXPECT_FALSE(on->isChecked());
    EXPECT_FALSE(find(QStringLiteral("Btntjtx_1"))->isHidden());
    EXPECT_TRUE(find(QStringLiteral("xpcmdbutton1_6"))->isEnabled());
}

const FailedStop kFailedStops[] = {
    {"countdown_runs_on", nullptr},
    {"countdown_runs_out_during_the_stop", "W0=32"},
    {"countdown_due_to_run_out_during_the_release", "W0=0"},
};

INSTANTIATE_TEST_SUITE_P(SuddenLoad, FailedStops, ::testing::ValuesIn(kFailedStops),
                         [](const ::testing::TestParamInfo<FailedStop>& i) { return std::string(i.param.name); });
