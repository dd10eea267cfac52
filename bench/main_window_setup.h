#pragma once
// The program's main window for the benchmarks, as the user has it: a fresh
// home, every subsystem installed, the load step run and the window shown at
// a screen's size, with the simulated meter (steady scenario) on port 1.
#include "app/entry.h"
#include "bench_report.h"
#include "link/meter_link.h"
#include "metersim/meter_sim.h"
#include "platform/app_state.h"
#include "platform/beeper.h"
#include "platform/dialogs.h"
#include "platform/home.h"
#include "platform/settings_store.h"
#include "shell/main_window.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace bench {

struct MainWindowSetup {
    QTemporaryDir tmp;
    ScriptedDialogs dialogs;
    RecordingBeeper beeper;
    metersim::MeterSim sim;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<meter::MeterLink> link;
    std::unique_ptr<MainWindow> w;
    // The simulated meter's own threads: its processor time is the
    // device's, not the program's.
    std::vector<pid_t> sim_threads;

    // The program's processor time so far.
    double program_cpu_ms() const { return process_cpu_ms_without(sim_threads); }

    bool start(QSize size = {1366, 768})
    {
        qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
        const QString home_dir = tmp.filePath(QStringLiteral("home"));
        QString error;
        if (!home::prepare(home_dir, home::factory_dir(), &error)) return fail("home", error);
        const std::vector<pid_t> before = thread_ids();
        if (!sim.start(&error)) return fail("simulator", error);
        for (pid_t t : thread_ids())
            if (std::find(before.begin(), before.end(), t) == before.end()) sim_threads.push_back(t);
        sim.with_model([&](metersim::MeterModel& m) {
            m.load_scenario(testing_support::source_dir() + "/tools/metersim/scenarios/steady.json", &error);
        });
        settings = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("config/gentest/settings.ini")));
        settings->set_port_device(1, sim.device());
        AppState& st = app();
        st.home = home_dir;
        st.dialogs = &dialogs;
        st.settings = settings.get();
        st.beeper = &beeper;
        link = std::make_unique<meter::MeterLink>(meter::LinkSettingsSource{},
                                                  meter::LinkParts{nullptr, settings.get(), &dialogs});
        meter::set_program_link(link.get());
        w = std::make_unique<MainWindow>();
        w->on_quit = [] {};
        install_subsystems(*w);
        if (!w->start_up(&error)) return fail("start-up", error);
        st.main_loaded = true;  // as the program's entry sets it after the load
        w->resize(size);
        w->show();
        QCoreApplication::processEvents();
        dialogs.clear();
        return true;
    }
    ~MainWindowSetup()
    {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        meter::set_program_link(nullptr);
        link.reset();
        AppState& st = app();
        st.dialogs = nullptr;
        st.settings = nullptr;
        st.beeper = nullptr;
        st.main_loaded = false;
        sim.stop();
    }

private:
    static bool fail(const char* what, const QString& error)
    {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(error));
        return false;
    }
};

}  // namespace bench
