#pragma once
// The windows that run meter jobs, each with the press that starts one of
// its jobs: the rows of the tables that check what a close, a session end
// or a quit does to a window whose job waits for the meter.
#include "waveform/harmonics_window.h"
#include "waveform/install.h"
#include "wired_main.h"

#include <QAction>
#include <QMenu>
#include <functional>
#include <ostream>
#include <vector>

struct JobWindow {
    const char* name;
    const char* window;                          // its object name
    std::function<void(WiredMainTest&)> open;
    std::function<void(WiredMainTest&)> start;   // the press that starts the job
    std::function<void(WiredMainTest&)> finish;  // what ends a job that runs on (its stop)
    int ends_locked_on = -1;  // the page the meter keeps locked after the job; -1 released
};

inline void PrintTo(const JobWindow& j, std::ostream* os) { *os << j.name; }

// The first load step of a test window's start button (its item: the
// headless platform cannot grab the keyboard for the pop-up).
inline void choose_first_step(WiredMainTest& t, const char* window)
{
    t.w->findChild<TestChartWindow*>(QLatin1String(window))->step_menu[0]->actions().front()->trigger();
}

inline std::vector<JobWindow> job_windows()
{
    using T = WiredMainTest;
    return {
        {"voltage_setting_test", "frm_chartzd", [](T& t) { t.test_window("wp_07", "frm_chartzd"); },
         [](T& t) { choose_first_step(t, "frm_chartzd"); }, nullptr},
        {"setting_curve_fetch", "frm_chartzd", [](T& t) { t.test_window("wp_07", "frm_chartzd"); },
         [](T& t) { t.in("frm_chartzd", "Command7")->click(); }, nullptr},
        {"fluctuation_test", "frm_chartbd", [](T& t) { t.test_window("wp_06", "frm_chartbd"); },
         [](T& t) { choose_first_step(t, "frm_chartbd"); }, nullptr},
        {"fluctuation_curve_fetch", "frm_chartbd", [](T& t) { t.test_window("wp_06", "frm_chartbd"); },
         [](T& t) { t.in("frm_chartbd", "Command7")->click(); }, nullptr},
        {"wave_recording", "frm_chartlb", [](T& t) { waveform::show_wave_recording_window(t.w.get()); },
         [](T& t) { t.in("frm_chartlb", "Command3")->click(); }, nullptr},
        {"wave_recording_fetch", "frm_chartlb", [](T& t) { waveform::show_wave_recording_window(t.w.get()); },
         [](T& t) { t.in("frm_chartlb", "Command4")->click(); }, nullptr},
        {"waveform", "frm_chartbx", [](T& t) { waveform::show_waveform_quality_window(t.w.get()); },
         [](T& t) { t.in("frm_chartbx", "Command1_0")->click(); }, nullptr},
        {"modulation", "frm_charttz", [](T& t) { waveform::show_modulation_window(t.w.get()); },
         [](T& t) { t.in("frm_charttz", "Command4")->click(); }, nullptr},
        {"harmonics", "frm_xb", [](T& t) { t.open_xb(); }, [](T& t) { t.in("frm_xb", "Command1")->click(); },
         nullptr},
        {"inspection_report", "frm_bglx", [](T& t) { t.w->action(QStringLiteral("ixjbg"))->trigger(); },
         [](T& t) { t.in("frm_bglx", "xpcmdbutton5")->click(); },
         [](T& t) { t.in("frm_bglx", "xpcmdbutton5")->click(); }},
        {"parallel_run", "frm_bgbl", [](T& t) { t.w->action(QStringLiteral("mnubl"))->trigger(); },
         [](T& t) { t.in("frm_bgbl", "xpcmdbutton5")->click(); },
         [](T& t) { t.in("frm_bgbl", "xpcmdbutton5")->click(); }},
        // The parameter read leaves the meter locked on page 0.
        {"meter_parameters", "frm_qt", [](T& t) { t.w->toolbar_button(1)->trigger(); },
         [](T& t) { t.in("frm_qt", "CurtButton1")->click(); }, nullptr, 0},
    };
}
