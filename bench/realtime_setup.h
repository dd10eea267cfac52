/*
 * Puts a complete measuring side together in start() and takes it apart in the destructor, so that
 * a benchmark only has to keep one object alive. The parts meet through shared state: the fields
 * of app() and the program link point into this struct, so two of them cannot be in use side by
 * side. The simulator must run first, because its device name goes into the settings that the link
 * is then given.
 */
#pragma once
// The measuring side as the main window holds it, for the benchmarks: the
// simulated meter on a pty with the steady scenario, the three panes, the
// poll with a main-window host and the steady-state book built.
#include "link/meter_link.h"
#include "metersim/meter_sim.h"
#include "platform/app_state.h"
#include "platform/beeper.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"
#include "realtime/panes.h"
#include "realtime/realtime.h"
#include "realtime/steady_sheet.h"
#include "support/fixtures.h"

#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <memory>

namespace bench {

struct RealtimeSetup {
    ScriptedDialogs dialogs;
    RecordingBeeper beeper;
    metersim::MeterSim sim;
    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<meter::MeterLink> link;
    QWidget main;
    // The three panes are owned by `main` as their Qt parent, so they are never deleted here; `rt`
    // holds the same pointers and is declared last to go before them.
    realtime::VirtualInstrumentPane* vi = nullptr;
    realtime::RtChartPane* rtp = nullptr;
    realtime::TestControlPanel* panel = nullptr;
    std::unique_ptr<realtime::Realtime> rt;

    bool start()
    {
        app().dialogs = &dialogs;
        app().beeper = &beeper;
        QString error;
        if (!sim.start(&error)) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
            return false;
        }
        sim.with_model([&](metersim::MeterModel& m) {
            m.load_scenario(testing_support::source_dir() + "/tools/metersim/scenarios/steady.json", &error);
        });
        // The file lies in `tmp`, declared earlier and so removed only after the store is
        // destroyed.
        settings = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("bench.ini")));
        settings->set_port_device(1, sim.device());
        app().settings = settings.get();
        link = std::make_unique<meter::MeterLink>(
            [] { return meter::LinkSettings{}; }, meter::LinkParts{nullptr, settings.get(), &dialogs});
        meter::set_program_link(link.get());
        app().press_parent = &main;
        vi = new realtime::VirtualInstrumentPane(&main);
        rtp = new realtime::RtChartPane(&main);
        panel = new realtime::TestControlPanel(&main);
        vi->resize(900, 600);
        rtp->resize(900, 500);
        rt = std::make_unique<realtime::Realtime>(vi, rtp, panel);
        realtime::Realtime::Host h;
        h.station_text = [] { return QStringLiteral(" 1"); };
        rt->set_host(h);
        realtime::build_steady_book(*rt->books().steady);
        app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
        return true;
    }
    // Also runs after a start() that returned false, when `rt` is still null and reset() does
    // nothing.
    ~RealtimeSetup()
    {
        // The poll goes first, while the link, settings and panes it was built on still exist; the
        // globals are cleared before the members they point to are destroyed.
        rt.reset();
        meter::set_program_link(nullptr);
        app().settings = nullptr;
        app().dialogs = nullptr;
        app().beeper = nullptr;
        app().press_parent = nullptr;
        sim.stop();
    }
};

}  // namespace bench
