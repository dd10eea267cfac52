// How the jobs end: "返回静态" during a countdown is that test's own stop;
// the wave recording's stop reports through the start-a-test routine; a
// curve fetch keeps the main window's title; a new record stops the alarms;
// the controls around a running job; the status bar's end text of each job.
#include "link/register_map.h"
#include "realtime/alarm_chime.h"
#include "realtime/realtime.h"
#include "testcontrol/test_chart_window.h"
#include "testcontrol/test_control.h"
#include "waveform/install.h"
#include "waveform/harmonics_window.h"
#include "widgets/indicators.h"
#include "widgets/navigation_menu.h"
#include "wired_main.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

using metersim::Fault;
using testcontrol::TestChartWindow;

// Adds nothing to WiredMainTest. It gives the plain tests here a suite of their own and is the
// type the Countdown table's lambdas take, so a table entry can call the fixture's helpers while
// the parameterised fixture derived from it passes itself in.
class JobEndings : public WiredMainTest {};

// ---- "返回静态" during a countdown ------------------------------------------

namespace {

struct Countdown {
    const char* name;
    // Null where the starting button sits in the main window. It runs before the frame log is
    // cleared, so nothing it sends counts towards frames.
    std::function<void(JobEndings&)> open;
    std::function<void(JobEndings&)> start;
    std::function<QString(JobEndings&)> idle;  // the start button's caption afterwards
    QString idle_caption;
    QStringList frames;  // the whole conversation: one stop, one release where one is due
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the type's own
// namespace; a failure then prints the case's name instead of the raw bytes of the struct.
void PrintTo(const Countdown& c, std::ostream* os) { *os << c.name; }

class ReturnToStatic : public JobEndings, public ::testing::WithParamInterface<Countdown> {};

// In the entries for tests that job_countdowns_test.cpp also runs to their natural end, the stop
// shows as one inserted frame. The setting test there sends W0=33, W0=0 and two reads; here W0=32
// comes second and the rest is unchanged, so the stopped test still does its own reads and its
// single release. The wave recording ends on W0=32 with no W0=0 after it.
const Countdown kCountdowns[] = {
    {"voltage_setting_test", [](JobEndings& t) { t.test_window("wp_07", "frm_chartzd", 1); },
     [](JobEndings& t) {
         t.w->findChild<TestChartWindow*>(QStringLiteral("frm_chartzd"))->step_menu[0]->actions().front()->trigger();
     },
     [](JobEndings& t) { return t.in("frm_chartzd", "Command8")->text(); }, QStringLiteral("电压整定"),
     {"W0=33", "W0=32", "W0=0", "R5066x48", "R0x1"}},
    {"fluctuation_test", [](JobEndings& t) { t.test_window("wp_06", "frm_chartbd", 1); },
     [](JobEndings& t) {
         t.w->findChild<TestChartWindow*>(QStringLiteral("frm_chartbd"))->step_menu[0]->actions().front()->trigger();
     },
     [](JobEndings& t) { return t.in("frm_chartbd", "Command8")->text(); }, QStringLiteral("波动试验"),
     {"W0=35", "W0=32", "W0=128", "R10530x30", "R0x1", "W0=0"}},
    {"wave_recording", [](JobEndings& t) { waveform::show_wave_recording_window(t.w.get()); },
     [](JobEndings& t) { t.in("frm_chartlb", "Command3")->click(); },
     [](JobEndings& t) { return t.in("frm_chartlb", "Command3")->text(); }, QStringLiteral("启动录波"),
     {"W3=1", "W0=49", "W0=32"}},
    {"sudden_load", nullptr, [](JobEndings& t) { t.find(QStringLiteral("Btntjtx_0"))->click(); },
     [](JobEndings& t) { return t.find(QStringLiteral("Btntjtx_0"))->text(); }, QStringLiteral("突加"),
     {"W0=36", "W0=32", "W0=0"}},
};

}  // namespace

TEST_P(ReturnToStatic, DuringACountdownIsThatTestsOwnStop)
{
    const Countdown& c = GetParam();
    if (c.open) c.open(*this);
    sim_.clear_log();
    bool pressed = false;
    // Registered before the start, because the press has to land while the countdown is running.
    // The pointer is tested first, since there may be no dialog yet when the condition is first
    // looked at.
    when([] { return press_if_loaded() && press_if_loaded()->counting(); }, [&] {
        pressed = true;
        find(QStringLiteral("CurtButton4_4"))->click();
    });
    c.start(*this);
    // Both halves matter: an idle link alone would also satisfy a run in which the button was
    // never pressed, and the frame comparison would then judge the wrong conversation.
    ASSERT_TRUE(wait_for([&] { return pressed && !app().link_busy; }, 30000));
    // Lets timers and events still pending run, so a late second stop or release would show up in
    // the exact comparison of the frames.
    testing_support::pump(50);
    EXPECT_EQ(frames(), c.frames);
    EXPECT_EQ(c.idle(*this), c.idle_caption);
    EXPECT_FALSE(press_if_loaded() && press_if_loaded()->counting());
    EXPECT_TRUE(find(QStringLiteral("xpcmdbutton1_0"))->isEnabled());
}

// The name becomes the suffix of the test's full name, so each entry needs a unique one made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Countdowns, ReturnToStatic, ::testing::ValuesIn(kCountdowns),
                         [](const ::testing::TestParamInfo<Countdown>& i) { return std::string(i.param.name); });

// ---- the wave recording's stop ----------------------------------------------

TEST_F(JobEndings, WaveRecordingStopReportsThroughTheStartATestRoutine)
{
    waveform::show_wave_recording_window(w.get());
    QPushButton* start = in("frm_chartlb", "Command3");
    // Both rounds use the same window and button, so the second start also shows that a stop that
    // succeeded leaves the recording ready to start again.
    for (const bool echo : {true, false}) {
        start->click();
        ASSERT_EQ(start->text(), QStringLiteral("停止录波"));
        // Set after the start, since fault_at counts from the frames still to come: 1 is the
        // stop's write. Set before the start click, it would spoil the start instead.
        if (!echo) sim_.fault_at(1, Fault{Fault::NoEcho});
        QString during;
        // The waiting text lasts only while the request is on the wire; by the time click()
        // returns the end text has replaced it, so it is copied from inside the exchange.
        when([&] { return link_->in_flight(); }, [&] { during = status(); });
        start->click();  // "停止录波"
        EXPECT_EQ(during, QStringLiteral("停止录波:实验进行中，请等待!"));
        EXPECT_EQ(status(), echo ? QStringLiteral("停止录波:成功!") : QStringLiteral("停止录波:通讯失败!"));
        ASSERT_NE(press_if_loaded(), nullptr);
        EXPECT_EQ(press_if_loaded()->Label2->text(), status());
        EXPECT_EQ(start->text(), QStringLiteral("启动录波"));
        EXPECT_FALSE(app().link_busy);
    }
}

// ---- the curve fetch's title -------------------------------------------------

TEST_F(JobEndings, CurveFetchUsesTheWindowsOwnTitle)
{
    TestChartWindow* zd = test_window("wp_07", "frm_chartzd");
    // A title that differs from the fetch's own is planted first; if the fetch wrote its title
    // here, the last check would see it.
    app().task_title = QStringLiteral("0%负载,召测稳态数据:");
    QString refusal;
    // The refusal is built from the running job's title, so it has to be read while the job is
    // busy. Here "召测波形曲线:" followed by ",进行中!请勿操做此项!" gives the expected text.
    when([] { return app().link_busy; }, [&] { refusal = meter::JobHandle::refusal(); });
    zd->Command7->click();
    EXPECT_EQ(refusal, QStringLiteral("召测波形曲线:,进行中!请勿操做此项!"));
    EXPECT_EQ(zd->runner().task_title, QStringLiteral("召测波形曲线:"));
    EXPECT_EQ(app().task_title, QStringLiteral("0%负载,召测稳态数据:")) << "the main window's title stays";
}

// ---- a new record and the alarms ---------------------------------------------

TEST_F(JobEndings, NewRecordStopsTheBlinkingAndTheChime)
{
    QString error;
    bool ok = false;
    sim_.with_model([&](metersim::MeterModel& m) {
        ok = m.load_scenario(testing_support::source_dir() + "/tools/metersim/scenarios/steady_over.json", &error);
    });
    // Asserted outside the lambda, because a failed ASSERT inside it would return from the lambda
    // only and the test would go on with the wrong scenario.
    ASSERT_TRUE(ok) << qPrintable(error);
    app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
    app().alarm_enabled = true;
    app().alarm_flash = true;
    find(QStringLiteral("xpcmdbutton1_0"))->click();
    auto* rt = w->findChild<realtime::Realtime*>();
    ASSERT_NE(rt, nullptr);
    auto* led = find<SegmentDisplay>(QStringLiteral("GXLEDDisplay1_0"));
    // These two must hold before the new record is made; without a running alarm the checks for
    // silence at the end would pass with nothing to stop.
    ASSERT_TRUE(led->blinking());
    ASSERT_TRUE(rt->chime().repeating());

    w->action(QStringLiteral("inew"))->trigger();
    EXPECT_FALSE(led->blinking());
    EXPECT_FALSE(rt->chime().repeating());
}

// ---- controls around a running job -----------------------------------------

TEST_F(JobEndings, SuddenLoadDuringASettingTestIsRefusedAndTheTestFilesItsResults)
{
    TestChartWindow* zd = test_window("wp_07", "frm_chartzd");
    sim_.clear_log();
    QString refused;
    when([] { return press_if_loaded() && press_if_loaded()->counting(); }, [&] {
        find(QStringLiteral("Btntjtx_0"))->click();
        // Taken right after the click, while the setting test still counts down. The empty check
        // guards back(), which is undefined on an empty vector.
        refused = dialogs_.messages().empty() ? QString() : dialogs_.messages().back();
    });
    zd->step_menu[0]->actions().front()->trigger();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    EXPECT_EQ(refused, QStringLiteral("电压整定,进行中!请勿操做此项!"));
    // The same frames as an undisturbed setting test: no W0=36 from the refused sudden load
    // appears among them.
    EXPECT_EQ(frames(), (QStringList{"W0=33", "W0=0", "R5066x48", "R0x1"}));
    EXPECT_EQ(zd->own.text(4, 2), QStringLiteral("5082.0/5066.0"));
    EXPECT_EQ(find(QStringLiteral("Btntjtx_0"))->text(), QStringLiteral("突加"));
}

// Only the toolbar's instrument button refuses during a job: the print
// button's face presses "仪表参数...", which opens the parameter window.
TEST_F(JobEndings, CurveButtonIsLockedAndThePrintFaceOpensTheParametersDuringAJob)
{
    ASSERT_TRUE(find(QStringLiteral("CurtButton2_8"))->isEnabled()) << "the parameters are confirmed at start";
    bool curves_locked = false, instrument_locked = false;
    QWidget* opened = nullptr;
    // Waits for the busy state as well as a frame on the wire, so the buttons are looked at with
    // the job under way and not before its locks.
    when([&] { return app().link_busy && link_->in_flight(); }, [&] {
        curves_locked = !find(QStringLiteral("CurtButton4_0"))->isEnabled();
        instrument_locked = !w->toolbar_button(1)->isEnabled();
        w->toolbar_button(12)->trigger();  // the print button's face
        opened = w->meter_params_window();
    });
    find(QStringLiteral("xpcmdbutton1_0"))->click();
    EXPECT_TRUE(curves_locked);
    EXPECT_TRUE(instrument_locked);
    // The streamed front() is evaluated only when the check fails, which is when there is a
    // message to read.
    EXPECT_TRUE(dialogs_.messages().empty()) << dialogs_.messages().front().toStdString();
    ASSERT_NE(opened, nullptr) << "opened during the job";
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(status(), QStringLiteral("0%负载,召测稳态数据:成功!")) << "the job ran on undisturbed";
    EXPECT_TRUE(find(QStringLiteral("CurtButton4_0"))->isEnabled());
}

TEST_F(JobEndings, InspectionStoppedDuringAPollEndsWithThePollsEndText)
{
    auto* rt = w->findChild<realtime::Realtime*>();
    ASSERT_NE(rt, nullptr);
    // With the interval field at 1 this makes a tick every 100 ms, twice the 50 ms that 0.05 gives
    // in the next test.
    rt->set_time_scale(0.1);
    find<QCheckBox>(QStringLiteral("Check1"))->setChecked(true);
    find<QLineEdit>(QStringLiteral("Text3"))->setText(QStringLiteral("1"));
    find(QStringLiteral("xpcmdbutton1_0"))->click();
    ASSERT_TRUE(rt->inspecting());
    // Lets the first tick be counted before the fault is set, so that the held exchange belongs to
    // a later tick and not to the start of the inspection.
    ASSERT_TRUE(wait_for([&] { return *rt->books().tick_count >= 1; }));
    // The next tick's first exchange waits until "停止" has been pressed.
    sim_.fault_at(1, Fault{Fault::Hold});
    QString during;
    bool polling = false;
    when([&] { return sim_.holding(); }, [&] {
        // Read before the stop is pressed, so it tells whether the stop really fell within a poll.
        // The reply is released last; otherwise the poll could run on before the stop.
        polling = rt->polling();
        during = status();
        find(QStringLiteral("CurtButton3"))->click();
        sim_.release_held();
    });
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    sim_.clear_faults();
    EXPECT_TRUE(polling) << "stopped during a poll";
    EXPECT_TRUE(during.endsWith(QStringLiteral("请等待!"))) << during.toStdString();
    EXPECT_TRUE(status().endsWith(QStringLiteral("成功!"))) << status().toStdString();
    EXPECT_TRUE(last_frame_is_release());
}

TEST_F(JobEndings, InspectionTicksFallingDueDuringAnotherExchangeAreSkipped)
{
    auto* rt = w->findChild<realtime::Realtime*>();
    ASSERT_NE(rt, nullptr);
    rt->set_time_scale(0.05);  // a tick every 50 ms
    find<QCheckBox>(QStringLiteral("Check1"))->setChecked(true);
    find<QLineEdit>(QStringLiteral("Text3"))->setText(QStringLiteral("1"));
    find(QStringLiteral("xpcmdbutton1_0"))->click();
    // Also waits for the poll to be over, so the test's own exchange does not begin in the middle
    // of one.
    ASSERT_TRUE(wait_for([&] { return *rt->books().tick_count >= 1 && !rt->polling(); }));
    // An exchange of the test's own (a read no poll makes), whose reply the
    // meter holds until three ticks have fallen due: none sends a frame.
    sim_.fault_reads_of(meter::reg::settings_block, Fault{Fault::Hold});
    meter::LinkEndpoint other(QStringLiteral("frm_other"), 60000, meter::ReadForm::C);
    const int ticks_before = *rt->books().tick_count;
    int due = 0;
    QObject counting;  // the count's connection lives no longer than the count
    QObject::connect(&rt->timer2(), &QTimer::timeout, &counting, [&] {
        // Ticks due before the meter holds the reply are free to poll, so only those falling in
        // the hold are counted. Three of them at 50 ms keep the exchange open for roughly 150 ms.
        if (sim_.holding()) ++due;
    });
    QStringList at_release;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!sim_.holding() || due < 3) return;
        watch.stop();
        // Copied before the release, because ticks after it may poll again and add frames of their
        // own to the log.
        at_release = frames();
        sim_.release_held();
    });
    watch.start();
    EXPECT_TRUE(other.TX(1, meter::reg::settings_block, meter::tp_single, 14).ok);
    watch.stop();
    sim_.clear_faults();
    // An empty list means the watch never released the reply; it would also make last() below
    // invalid.
    ASSERT_FALSE(at_release.isEmpty());
    EXPECT_EQ(at_release.last(), QStringLiteral("R6x14")) << "no tick joined the exchange on the wire";
    // Takes the larger of the two counts, so the wait that follows needs a tick beyond both: with
    // 2 before and 2 now, it ends at 3.
    const int ticks = std::max(ticks_before, *rt->books().tick_count);
    // The inspection goes on, and its stop releases last.
    ASSERT_TRUE(wait_for([&] { return *rt->books().tick_count > ticks; }));
    find(QStringLiteral("CurtButton3"))->click();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    EXPECT_TRUE(last_frame_is_release());
}

// ---- the end texts of the main window's jobs --------------------------------

namespace {

struct EndText {
    const char* name;
    const char* button;  // the main window's button that starts the job
    QString end;         // the status bar's text once the job is over
    bool releases;       // a job that locked (or stopped) ends with the release
};

void PrintTo(const EndText& e, std::ostream* os) { *os << e.name; }

class EndTexts : public JobEndings, public ::testing::WithParamInterface<EndText> {};

// The sudden-load entries expect no release, and the test then demands exactly one frame. The
// others finish with W0=0, as return_to_static does after its W0=32.
const EndText kEndTexts[] = {
    {"sudden_load_on", "Btntjtx_0", QStringLiteral("突加实验:成功!"), false},
    {"sudden_load_off", "Btntjtx_1", QStringLiteral("突卸实验:成功!"), false},
    {"return_to_static", "CurtButton4_4", QStringLiteral("返回静态:成功!"), true},
    {"transient_fetch", "xpcmdbutton1_6", QStringLiteral("召测瞬态曲线数据:成功!"), true},
    {"poll", "xpcmdbutton1_0", QStringLiteral("0%负载,召测稳态数据:成功!"), true},
};

}  // namespace

TEST_P(EndTexts, TheStatusBarShowsTheJobsEndOnceItIsOver)
{
    auto* tc = w->findChild<testcontrol::TestControl*>();
    ASSERT_NE(tc, nullptr);
    tc->dispatcher().routine().time_scale = 0.01;  // a countdown of well under a second
    // While the job talks to the meter the status bar asks the user to wait.
    bool waited = false;
    // Looks on every pass of the event loop and keeps the flag once set, so the waiting text may
    // appear during any of the job's frames. The end text later overwrites it, so it could not be
    // checked afterwards.
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (link_->in_flight() && status().endsWith(QStringLiteral("请等待!"))) waited = true;
    });
    probe.start();
    find(QLatin1String(GetParam().button))->click();
    // The click can return while a countdown is still running, so the end is awaited through the
    // busy state before the status is compared.
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 30000));
    testing_support::pump(50);
    probe.stop();
    EXPECT_TRUE(waited);
    EXPECT_EQ(status(), GetParam().end);
    // The log is not cleared in this test, so a size of 1 also requires that nothing was logged
    // before the press.
    if (GetParam().releases) EXPECT_TRUE(last_frame_is_release());
    else EXPECT_EQ(frames().size(), 1) << "the start alone: the meter runs the test by itself";
}

INSTANTIATE_TEST_SUITE_P(Jobs, EndTexts, ::testing::ValuesIn(kEndTexts),
                         [](const ::testing::TestParamInfo<EndText>& i) { return std::string(i.param.name); });
