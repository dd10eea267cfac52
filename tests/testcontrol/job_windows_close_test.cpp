// The close rule of every window that runs jobs: while its job runs, a real
// close event is refused with the busy refusal; the window stays alive, its
// job ends as its own and leaves the meter as that job leaves it (released,
// or locked on page 0 after a parameter read); afterwards it closes.
#include "testcontrol/test_chart_window.h"
#include "waveform/install.h"
#include "waveform/harmonics_window.h"
#include "widgets/navigation_menu.h"
#include "wired_main.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using testcontrol::TestChartWindow;

namespace {

class JobWindowClose;

struct JobWindow {
    const char* name;
    const char* window;                           // its object name
    std::function<void(JobWindowClose&)> open;
    std::function<void(JobWindowClose&)> start;   // the press that starts the job
    std::function<void(JobWindowClose&)> finish;  // what ends a job that runs on (a stop)
    int ends_locked_on = -1;  // the page the meter keeps locked after the job; -1 released
};

void PrintTo(const JobWindow& j, std::ostream* os) { *os << j.name; }

class JobWindowClose : public WiredMainTest, public ::testing::WithParamInterface<JobWindow> {
public:
    QWidget* window() const
    {
        const QString name = QLatin1String(GetParam().window);
        if (QWidget* own = w->meter_params_window(); own && own->objectName() == name) return own;
        return w->findChild<QWidget*>(name);
    }
    QPushButton* button(const char* name) const
    {
        QPushButton* b = window() ? window()->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    TestChartWindow* test_window(const char* key)
    {
        w->menu_left()->SetClickButton(QStringLiteral("CheckDnb2"), QLatin1String(key));
        auto* c = qobject_cast<TestChartWindow*>(window());
        if (c) c->runner().time_scale = 0.01;  // a countdown of well under a second
        return c;
    }
    // The first load step of the test button's menu (its item: the headless
    // platform cannot grab the keyboard for the pop-up).
    void choose_first_step(int menu)
    {
        auto* c = qobject_cast<TestChartWindow*>(window());
        c->step_menu[menu]->actions().front()->trigger();
    }
    int locked_page()
    {
        int p = -2;
        sim_.with_model([&](metersim::MeterModel& m) { p = m.locked_page(); });
        return p;
    }
};

}  // namespace

TEST_P(JobWindowClose, RefusedWhileItsJobRunsAndTheMeterEndsAsItsJobLeavesIt)
{
    const JobWindow& j = GetParam();
    j.open(*this);
    QPointer<QWidget> win = window();
    ASSERT_TRUE(win);
    dialogs_.clear();

    // A real close event, sent while the window's job waits for the meter.
    bool tried = false, closed = true;
    QTimer probe;
    probe.setInterval(0);  // every pass of the event loop: even a short job is seen
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (tried || !app().link_busy || !win) return;
        tried = true;
        closed = win->close();
    });
    probe.start();
    j.start(*this);
    ASSERT_TRUE(wait_for([&] { return tried; }));
    if (j.finish) j.finish(*this);
    ASSERT_TRUE(wait_for([&] { return !app().link_busy; }, 60000));
    probe.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(closed);
    ASSERT_TRUE(win) << "the window lived through its job";
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_TRUE(dialogs_.messages().front().endsWith(QStringLiteral(",进行中!请勿操做此项!")))
        << dialogs_.messages().front().toStdString();
    EXPECT_EQ(locked_page(), j.ends_locked_on) << "the meter ends as the job leaves it";

    // With the job over the window closes.
    EXPECT_TRUE(win->close());
}

namespace {

const JobWindow kWindows[] = {
    {"voltage_setting_test", "frm_chartzd", [](JobWindowClose& t) { t.test_window("wp_07"); },
     [](JobWindowClose& t) { t.choose_first_step(0); }, nullptr},
    {"setting_curve_fetch", "frm_chartzd", [](JobWindowClose& t) { t.test_window("wp_07"); },
     [](JobWindowClose& t) { t.button("Command7")->click(); }, nullptr},
    {"fluctuation_test", "frm_chartbd", [](JobWindowClose& t) { t.test_window("wp_06"); },
     [](JobWindowClose& t) { t.choose_first_step(0); }, nullptr},
    {"fluctuation_curve_fetch", "frm_chartbd", [](JobWindowClose& t) { t.test_window("wp_06"); },
     [](JobWindowClose& t) { t.button("Command7")->click(); }, nullptr},
    {"wave_recording", "frm_chartlb", [](JobWindowClose& t) { waveform::show_wave_recording_window(t.w.get()); },
     [](JobWindowClose& t) { t.button("Command3")->click(); }, nullptr},
    {"wave_recording_fetch", "frm_chartlb", [](JobWindowClose& t) { waveform::show_wave_recording_window(t.w.get()); },
     [](JobWindowClose& t) { t.button("Command4")->click(); }, nullptr},
    {"waveform", "frm_chartbx", [](JobWindowClose& t) { waveform::show_waveform_quality_window(t.w.get()); },
     [](JobWindowClose& t) { t.button("Command1_0")->click(); }, nullptr},
    {"modulation", "frm_charttz", [](JobWindowClose& t) { waveform::show_modulation_window(t.w.get()); },
     [](JobWindowClose& t) { t.button("Command4")->click(); }, nullptr},
    {"harmonics", "frm_xb",
     [](JobWindowClose& t) {
         auto* xb = new waveform::HarmonicsWindow(waveform::host_of_main(t.w.get()), t.w.get());
         xb->setObjectName(QStringLiteral("frm_xb"));
         xb->show();
     },
     [](JobWindowClose& t) { t.button("Command1")->click(); }, nullptr},
    {"inspection_report", "frm_bglx", [](JobWindowClose& t) { t.w->action(QStringLiteral("ixjbg"))->trigger(); },
     [](JobWindowClose& t) { t.button("xpcmdbutton5")->click(); },
     [](JobWindowClose& t) { t.button("xpcmdbutton5")->click(); }},
    {"parallel_run", "frm_bgbl", [](JobWindowClose& t) { t.w->action(QStringLiteral("mnubl"))->trigger(); },
     [](JobWindowClose& t) { t.button("xpcmdbutton5")->click(); },
     [](JobWindowClose& t) { t.button("xpcmdbutton5")->click(); }},
    // The parameter read leaves the meter locked on page 0.
    {"meter_parameters", "frm_qt", [](JobWindowClose& t) { t.w->toolbar_button(1)->trigger(); },
     [](JobWindowClose& t) { t.button("CurtButton1")->click(); }, nullptr, 0},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Windows, JobWindowClose, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<JobWindow>& i) { return std::string(i.param.name); });
