// How the jobs end: after a lock the release follows whatever the lock's
// reply was; "返回静态" during a countdown is that test's own stop; the
// wave recording's stop reports through the start-a-test routine; a curve
// fetch keeps the main window's title; the busy dialog steps aside for the
// failure prompt in every window; a new record stops the alarms.
#include "realtime/alarm_chime.h"
#include "realtime/realtime.h"
#include "testcontrol/frm_chart.h"
#include "waveform/entry.h"
#include "waveform/frm_xb.h"
#include "widgets/indicators.h"
#include "widgets/sup_menu.h"
#include "wired_main.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

using metersim::Fault;
using testcontrol::frm_chart;

namespace {

class JobEndings : public WiredMainTest {
public:
    frm_chart* test_window(const char* key, const char* name, double scale = 0.01)
    {
        w->menu_left()->SetClickButton(QStringLiteral("CheckDnb2"), QLatin1String(key));
        auto* c = w->findChild<frm_chart*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        if (c) c->runner().time_scale = scale;
        return c;
    }
    QPushButton* in(const char* window, const char* button)
    {
        QWidget* win = w->findChild<QWidget*>(QLatin1String(window));
        if (!win && w->meter_params_window() && w->meter_params_window()->objectName() == QLatin1String(window))
            win = w->meter_params_window();
        QPushButton* b = win ? win->findChild<QPushButton*>(QLatin1String(button)) : nullptr;
        EXPECT_NE(b, nullptr) << window << " " << button;
        return b;
    }
    void open_xb()
    {
        auto* xb = new waveform::frm_xb(waveform::host_of_main(w.get()), w.get());
        xb->setObjectName(QStringLiteral("frm_xb"));
        xb->show();
    }
    int locked_page()
    {
        int p = -2;
        sim_.with_model([&](metersim::MeterModel& m) { p = m.locked_page(); });
        return p;
    }
    // Presses `press` once cond holds, from inside the waits of a running job
    // (the probe looks at every pass of the event loop, so even a short
    // exchange is seen).
    void when(const std::function<bool()>& cond, std::function<void()> press)
    {
        probe_.disconnect();
        probe_.setInterval(0);
        QObject::connect(&probe_, &QTimer::timeout, [this, cond, press = std::move(press)] {
            if (!cond()) return;
            probe_.stop();
            press();
        });
        probe_.start();
    }
    QTimer probe_;
};

// ---- after a lock, the release -------------------------------------------

struct LockingJob {
    const char* name;
    std::function<void(JobEndings&)> open;
    std::function<void(JobEndings&)> start;
    int lock_frame = 1;  // the lock is this request of the job
};

void PrintTo(const LockingJob& j, std::ostream* os) { *os << j.name; }

class LockReleased : public JobEndings,
                     public ::testing::WithParamInterface<std::tuple<LockingJob, Fault::Kind>> {};

const LockingJob kLockingJobs[] = {
    {"poll", nullptr, [](JobEndings& t) { t.find(QStringLiteral("xpcmdbutton1_0"))->click(); }},
    {"transient_fetch", nullptr, [](JobEndings& t) { t.find(QStringLiteral("xpcmdbutton1_6"))->click(); }},
    {"setting_curve_fetch", [](JobEndings& t) { t.test_window("wp_07", "frm_chartzd"); },
     [](JobEndings& t) { t.in("frm_chartzd", "Command7")->click(); }},
    {"fluctuation_test", [](JobEndings& t) { t.test_window("wp_06", "frm_chartbd"); },
     [](JobEndings& t) {
         auto* bd = t.w->findChild<frm_chart*>(QStringLiteral("frm_chartbd"));
         bd->step_menu[0]->actions().front()->trigger();
     },
     2},
    {"waveform", [](JobEndings& t) { waveform::show_frm_chartbx(t.w.get()); },
     [](JobEndings& t) { t.in("frm_chartbx", "Command1_0")->click(); }},
    {"harmonics", [](JobEndings& t) { t.open_xb(); }, [](JobEndings& t) { t.in("frm_xb", "Command1")->click(); }},
    {"modulation", [](JobEndings& t) { waveform::show_frm_charttz(t.w.get()); },
     [](JobEndings& t) { t.in("frm_charttz", "Command4")->click(); }},
    {"wave_recording_fetch", [](JobEndings& t) { waveform::show_frm_chartlb(t.w.get()); },
     [](JobEndings& t) { t.in("frm_chartlb", "Command4")->click(); }},
    {"report_capture", [](JobEndings& t) { t.w->action(QStringLiteral("ixjbg"))->trigger(); },
     [](JobEndings& t) { t.in("frm_bglx", "xpcmdbutton4")->click(); }},
    {"report_collection", [](JobEndings& t) { t.w->action(QStringLiteral("ixjbg"))->trigger(); },
     [](JobEndings& t) { t.in("frm_bglx", "xpcmdbutton5")->click(); }},
    {"meter_parameters", [](JobEndings& t) { t.w->toolbar_button(1)->trigger(); },
     [](JobEndings& t) { t.in("frm_qt", "CurtButton1")->click(); }},
};

}  // namespace

TEST_P(LockReleased, WhateverTheLocksReplyWas)
{
    const auto& [job, fault] = GetParam();
    if (job.open) job.open(*this);
    sim_.clear_log();
    // The lock reaches the meter (which locks its data); its echo comes back damaged.
    sim_.fault_at(job.lock_frame, Fault{fault, 4});
    job.start(*this);
    // A collection runs on after its first reading: its stop ends it.
    if (QPushButton* b = w->findChild<QPushButton*>(QStringLiteral("xpcmdbutton5"));
        b && b->text() == QStringLiteral("停止"))
        b->click();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }, 60000));
    sim_.clear_faults();
    EXPECT_EQ(locked_page(), -1) << frames().join(' ').toStdString();
    EXPECT_TRUE(last_frame_is_release()) << frames().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, LockReleased,
    ::testing::Combine(::testing::ValuesIn(kLockingJobs),
                       ::testing::Values(Fault::BadCrc, Fault::WrongStation, Fault::Exception)),
    [](const ::testing::TestParamInfo<LockReleased::ParamType>& i) {
        const char* f = std::get<1>(i.param) == Fault::BadCrc ? "bad_crc"
                        : std::get<1>(i.param) == Fault::WrongStation ? "wrong_station" : "exception";
        return std::string(std::get<0>(i.param).name) + "_" + f;
    });

// ---- "返回静态" during a countdown ------------------------------------------

namespace {

struct Countdown {
    const char* name;
    std::function<void(JobEndings&)> open;
    std::function<void(JobEndings&)> start;
    std::function<QString(JobEndings&)> idle;  // the start button's caption afterwards
    QString idle_caption;
    QStringList frames;  // the whole conversation: one stop, one release where one is due
};

void PrintTo(const Countdown& c, std::ostream* os) { *os << c.name; }

class ReturnToStatic : public JobEndings, public ::testing::WithParamInterface<Countdown> {};

const Countdown kCountdowns[] = {
    {"voltage_setting_test", [](JobEndings& t) { t.test_window("wp_07", "frm_chartzd", 1); },
     [](JobEndings& t) {
         t.w->findChild<frm_chart*>(QStringLiteral("frm_chartzd"))->step_menu[0]->actions().front()->trigger();
     },
     [](JobEndings& t) { return t.in("frm_chartzd", "Command8")->text(); }, QStringLiteral("电压整定"),
     {"W0=33", "W0=32", "W0=0", "R5066x48"}},
    {"fluctuation_test", [](JobEndings& t) { t.test_window("wp_06", "frm_chartbd", 1); },
     [](JobEndings& t) {
         t.w->findChild<frm_chart*>(QStringLiteral("frm_chartbd"))->step_menu[0]->actions().front()->trigger();
     },
     [](JobEndings& t) { return t.in("frm_chartbd", "Command8")->text(); }, QStringLiteral("波动试验"),
     {"W0=35", "W0=32", "W0=128", "R10530x30", "W0=0"}},
    {"wave_recording", [](JobEndings& t) { waveform::show_frm_chartlb(t.w.get()); },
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
    when([] { return press_if_loaded() && press_if_loaded()->counting(); }, [&] {
        pressed = true;
        find(QStringLiteral("CurtButton4_4"))->click();
    });
    c.start(*this);
    ASSERT_TRUE(wait_for([&] { return pressed && !app().link_busy; }, 30000));
    testing_support::pump(50);
    EXPECT_EQ(frames(), c.frames);
    EXPECT_EQ(c.idle(*this), c.idle_caption);
    EXPECT_FALSE(press_if_loaded() && press_if_loaded()->counting());
    EXPECT_TRUE(find(QStringLiteral("xpcmdbutton1_0"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Countdowns, ReturnToStatic, ::testing::ValuesIn(kCountdowns),
                         [](const ::testing::TestParamInfo<Countdown>& i) { return std::string(i.param.name); });

// ---- the wave recording's stop ----------------------------------------------

TEST_F(JobEndings, WaveRecordingStopReportsThroughTheStartATestRoutine)
{
    waveform::show_frm_chartlb(w.get());
    QPushButton* start = in("frm_chartlb", "Command3");
    for (const bool echo : {true, false}) {
        start->click();
        ASSERT_EQ(start->text(), QStringLiteral("停止录波"));
        if (!echo) sim_.fault_at(1, Fault{Fault::NoEcho});
        QString during;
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
    frm_chart* zd = test_window("wp_07", "frm_chartzd");
    app().task_title = QStringLiteral("0%负载,召测稳态数据:");
    QString refusal;
    when([] { return app().link_busy; }, [&] { refusal = meter::JobHandle::refusal(); });
    zd->Command7->click();
    EXPECT_EQ(refusal, QStringLiteral("召测波形曲线:,进行中!请勿操做此项!"));
    EXPECT_EQ(zd->runner().task_title, QStringLiteral("召测波形曲线:"));
    EXPECT_EQ(app().task_title, QStringLiteral("0%负载,召测稳态数据:")) << "the main window's title stays";
}

// ---- the busy dialog and the failure prompt ----------------------------------

namespace {

// Watches the busy dialog when the link's failure prompt comes.
class PromptWatch final : public Dialogs {
public:
    explicit PromptWatch(ScriptedDialogs& inner) : inner_(inner) {}
    QString open_file(const QString& t, const QString& d, const QString& f) override { return inner_.open_file(t, d, f); }
    QString save_file(const QString& t, const QString& d, const QString& f) override { return inner_.save_file(t, d, f); }
    bool print_setup(QPrinter& p) override { return inner_.print_setup(p); }
    bool page_setup(wb::PageSetup& s) override { return inner_.page_setup(s); }
    int prompts = 0;
    bool busy_shown_at_prompt = false;
    bool busy_shown_after = false;

protected:
    Answer do_message(const QString& text, Buttons b, Icon i, const QString& title, Answer def) override
    {
        if (text.startsWith(QStringLiteral("通讯失败："))) {
            ++prompts;
            busy_shown_at_prompt = busy_shown_at_prompt || (press_if_loaded() && press_if_loaded()->isVisible());
            // Seen at the next wait of the job, once the prompt has gone.
            QTimer::singleShot(0, [this] { busy_shown_after = press_if_loaded() && press_if_loaded()->isVisible(); });
        }
        return inner_.do_message(text, b, i, title, def);
    }
    std::optional<QString> do_input(const QString& p, const QString& t, const QString& i) override
    {
        return inner_.do_input(p, t, i);
    }

private:
    ScriptedDialogs& inner_;
};

struct PromptingJob {
    const char* name;
    std::function<void(JobEndings&)> open;
    std::function<void(JobEndings&)> start;
};

void PrintTo(const PromptingJob& j, std::ostream* os) { *os << j.name; }

class BusyDialogAside : public JobEndings, public ::testing::WithParamInterface<PromptingJob> {};

const PromptingJob kPromptingJobs[] = {
    {"setting_curve_fetch", [](JobEndings& t) { t.test_window("wp_07", "frm_chartzd"); },
     [](JobEndings& t) { t.in("frm_chartzd", "Command7")->click(); }},
    {"modulation", [](JobEndings& t) { waveform::show_frm_charttz(t.w.get()); },
     [](JobEndings& t) { t.in("frm_charttz", "Command4")->click(); }},
    {"harmonics", [](JobEndings& t) { t.open_xb(); }, [](JobEndings& t) { t.in("frm_xb", "Command1")->click(); }},
    {"report_capture", [](JobEndings& t) { t.w->action(QStringLiteral("ixjbg"))->trigger(); },
     [](JobEndings& t) { t.in("frm_bglx", "xpcmdbutton4")->click(); }},
};

}  // namespace

TEST_P(BusyDialogAside, ForTheFailurePromptInEveryWindow)
{
    const PromptingJob& j = GetParam();
    if (j.open) j.open(*this);
    PromptWatch watch(dialogs_);
    app().dialogs = &watch;
    press().show();  // up, as a job leaves it while it talks to the meter
    app().comm_fail_count = 5;  // the next read asks whether to go on
    j.start(*this);
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    app().dialogs = &dialogs_;
    EXPECT_GE(watch.prompts, 1);
    EXPECT_FALSE(watch.busy_shown_at_prompt) << "the prompt is not under the busy dialog";
    EXPECT_TRUE(watch.busy_shown_after) << "and the dialog comes back after it";
}

INSTANTIATE_TEST_SUITE_P(Windows, BusyDialogAside, ::testing::ValuesIn(kPromptingJobs),
                         [](const ::testing::TestParamInfo<PromptingJob>& i) { return std::string(i.param.name); });

// ---- a new record and the alarms ---------------------------------------------

TEST_F(JobEndings, NewRecordStopsTheBlinkingAndTheChime)
{
    QString error;
    bool ok = false;
    sim_.with_model([&](metersim::MeterModel& m) {
        ok = m.load_scenario(testing_support::source_dir() + "/tools/metersim/scenarios/steady_over.json", &error);
    });
    ASSERT_TRUE(ok) << qPrintable(error);
    app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
    app().alarm_enabled = true;
    app().alarm_flash = true;
    find(QStringLiteral("xpcmdbutton1_0"))->click();
    auto* rt = w->findChild<realtime::Realtime*>();
    ASSERT_NE(rt, nullptr);
    auto* led = find<SegmentDisplay>(QStringLiteral("GXLEDDisplay1_0"));
    ASSERT_TRUE(led->blinking());
    ASSERT_TRUE(rt->chime().repeating());

    w->action(QStringLiteral("inew"))->trigger();
    EXPECT_FALSE(led->blinking());
    EXPECT_FALSE(rt->chime().repeating());
}

// ---- controls around a running job -----------------------------------------

TEST_F(JobEndings, SuddenLoadDuringASettingTestIsRefusedAndTheTestFilesItsResults)
{
    frm_chart* zd = test_window("wp_07", "frm_chartzd");
    sim_.clear_log();
    QString refused;
    when([] { return press_if_loaded() && press_if_loaded()->counting(); }, [&] {
        find(QStringLiteral("Btntjtx_0"))->click();
        refused = dialogs_.messages().empty() ? QString() : dialogs_.messages().back();
    });
    zd->step_menu[0]->actions().front()->trigger();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    EXPECT_EQ(refused, QStringLiteral("电压整定,进行中!请勿操做此项!"));
    EXPECT_EQ(frames(), (QStringList{"W0=33", "W0=0", "R5066x48"}));
    EXPECT_EQ(zd->own.text(4, 2), QStringLiteral("5082.0/5066.0"));
    EXPECT_EQ(find(QStringLiteral("Btntjtx_0"))->text(), QStringLiteral("突加"));
}

TEST_F(JobEndings, CurveButtonIsLockedAndThePrintFaceRefusesDuringAJob)
{
    bool curves_locked = false;
    when([] { return app().link_busy; }, [&] {
        curves_locked = !find(QStringLiteral("CurtButton4_0"))->isEnabled();
        w->toolbar_button(12)->trigger();  // the print button's face
    });
    find(QStringLiteral("xpcmdbutton1_0"))->click();
    EXPECT_TRUE(curves_locked);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"0%负载,召测稳态数据:,进行中!请勿操做此项!"});
    EXPECT_EQ(w->meter_params_window(), nullptr);
    EXPECT_TRUE(find(QStringLiteral("CurtButton4_0"))->isEnabled());
}

TEST_F(JobEndings, InspectionStoppedDuringAPollEndsWithThePollsEndText)
{
    auto* rt = w->findChild<realtime::Realtime*>();
    ASSERT_NE(rt, nullptr);
    rt->set_time_scale(0.1);
    find<QCheckBox>(QStringLiteral("Check1"))->setChecked(true);
    find<QLineEdit>(QStringLiteral("Text3"))->setText(QStringLiteral("1"));
    find(QStringLiteral("xpcmdbutton1_0"))->click();
    ASSERT_TRUE(rt->inspecting());
    ASSERT_TRUE(wait_for([&] { return *rt->books().tick_count >= 1; }));
    sim_.set_fault(Fault{Fault::Delay, 100});
    QString during;
    when([&] { return rt->polling() && link_->in_flight(); }, [&] {
        during = status();
        find(QStringLiteral("CurtButton3"))->click();
    });
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    sim_.clear_faults();
    EXPECT_TRUE(during.endsWith(QStringLiteral("请等待!"))) << during.toStdString();
    EXPECT_TRUE(status().endsWith(QStringLiteral("成功!"))) << status().toStdString();
    EXPECT_TRUE(last_frame_is_release());
}
