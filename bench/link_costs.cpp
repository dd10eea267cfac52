// What the meter link costs the user, row by row against its bound, and
// the simulation's counts beside them:
//  1. a clean line: the steady poll through the main window beyond its
//     pauses (the pty; bench/steady_poll_clicks.h, as bench_realtime_bench
//     times it);
//  2-8. the faults, on the virtual line in virtual time, the same figures
//     on every machine (bench/virtual_cost_rows.h,
//     bench/virtual_transient_and_counts.h);
//  9. the processor time of a paced 66-register read (the pty, paced at
//     115200 baud; bench/read_cpu.h);
// then every single fault of the simulation on every job at every answer
// time (line_sim::run_singles): runs, violations by kind, named cases.
// Usage: bench_link_costs [row ...]   rows 1 to 9 and "sim"; all by default.
// GENTEST_BENCH_TRANSIENT=1 runs the transient fetch's single faults too
// (hours).
#include "app/application_setup.h"
#include "link/meter_link.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/home.h"
#include "platform/settings_store.h"
#include "read_cpu.h"
#include "steady_poll_clicks.h"
#include "support/fixtures.h"
#include "virtual_cost_rows.h"
#include "virtual_transient_and_counts.h"
#include "widgets/window_placement.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

// The virtual rows' program state, as a test's home sets it up.
struct VirtualHome {
    QTemporaryDir tmp;
    ScriptedDialogs dialogs;
    std::unique_ptr<SettingsStore> settings;
    bool start()
    {
        qputenv("XDG_CONFIG_HOME", QDir(tmp.path()).filePath(QStringLiteral("config")).toUtf8());
        const QString home_dir = QDir(tmp.path()).filePath(QStringLiteral("home"));
        QString error;
        if (!home::prepare(home_dir, testing_support::factory_dir(), &error)) {
            std::fprintf(stderr, "home: %s\n", qPrintable(error));
            return false;
        }
        settings = std::make_unique<SettingsStore>(
            QDir(tmp.path()).filePath(QStringLiteral("config/gentest/settings.ini")));
        AppState& st = app();
        st.reset();
        st.home = home_dir;
        st.dialogs = &dialogs;
        st.settings = settings.get();
        return true;
    }
    ~VirtualHome()
    {
        AppState& st = app();
        st.dialogs = nullptr;
        st.settings = nullptr;
        st.reset();
    }
};

// 1. The steady poll on a clean line, through the main window.
bool clean_poll()
{
    bench::MainWindowSetup s;
    if (!s.start()) return false;
    bench::SteadyPollClicks clicks(*s.w);
    if (!clicks.ready()) {
        std::fprintf(stderr, "the poll button or the steady-state sheet is not on the window\n");
        return false;
    }
    std::printf("1. a clean line, the steady poll through the main window (pty, unpaced; as bench_realtime_bench):\n");
    bench::SteadyPollClicks::report(clicks.time(30), QStringLiteral("link 1: "));
    return true;
}

// 9. The processor time of a paced 66-register read: the link's exchange
// (what bench_link_exchange times) and a window's read through its
// endpoint (form A, its 20 ms pause first).
bool read_cpu()
{
    QTemporaryDir tmp;
    SettingsStore store(tmp.filePath(QStringLiteral("settings.ini")));
    app().settings = &store;
    metersim::MeterSim sim;
    QString error;
    bool started = false;
    const std::vector<pid_t> sim_threads = bench::threads_started_by([&] { return sim.start(&error); }, &started);
    if (!started) {
        std::fprintf(stderr, "metersim: %s\n", qPrintable(error));
        app().settings = nullptr;
        return false;
    }
    store.set_port_device(1, sim.device());
    meter::LinkSettings boxes;
    boxes.baud = QStringLiteral("115200");
    ScriptedDialogs dialogs;
    {
        meter::MeterLink link([&] { return boxes; }, {nullptr, &store, &dialogs});
        meter::LinkEndpoint ep(QStringLiteral("frm_chartbx"), 1000, meter::ReadForm::A, &link);
        sim.set_pacing(115200);
        const meter::ReadAsk ask{1, meter::blocks::steady_block_a.reg, meter::tp_single, 66};
        const bench::ReadCpu exchange = bench::read_cpu(200, sim_threads, [&] {
            return link.read_serial(ask, 1000).reply_state == meter::reply_good_state;
        });
        const bench::ReadCpu window = bench::read_cpu(100, sim_threads, [&] {
            link.reset_failures();
            return ep.TX(1, ask.reg, meter::tp_single, 66).ok;
        });
        sim.set_pacing(0);
        std::printf("9. a 66-register read paced at 115200 baud (pty; the simulated meter's threads left out): the "
                    "link's exchange %.3f ms of CPU per read (%.2f ms each), a window's read (form A, its 20 ms "
                    "pause first) %.3f ms (%.2f ms each)%s\n",
                    exchange.cpu_ms, exchange.wall_ms, window.cpu_ms, window.wall_ms,
                    exchange.failures + window.failures ? ", some reads FAILED" : "");
        bench::result(QStringLiteral("link 9: processor time of a paced 66-register read (the link's exchange; a "
                                     "window's read beside it)"),
                      QStringLiteral("%1 ms (window's read %2 ms)")
                          .arg(bench::num(exchange.cpu_ms, 3), bench::num(window.cpu_ms, 3)),
                      QStringLiteral("2.2-3.0 ms (a reference)"),
                      exchange.cpu_ms <= 3.0 && exchange.failures + window.failures == 0);
    }
    sim.stop();
    app().settings = nullptr;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application as the program sets it up before its first widget.
    application_setup::before_application();
    QApplication qapp(argc, argv);
    placement::Keeper keeper;
    application_setup::after_application(qapp, keeper);
    QStringList rows = QCoreApplication::arguments().mid(1);
    if (rows.isEmpty()) rows = QStringLiteral("1 2 3 4 5 6 7 8 9 sim").split(QLatin1Char(' '));
    const auto want = [&](const char* row) { return rows.contains(QLatin1String(row)); };

    if (want("1") && !clean_poll()) return 1;
    {
        VirtualHome vh;
        if (!vh.start()) return 1;
        if (want("2") || want("3") || want("4") || want("5") || want("6") || want("7") || want("8"))
            std::printf("2-8. on the virtual line (virtual time; 9600 baud; each case at every answer time of 5, 400, "
                        "1000 and 3000 ms well inside the window's time-out, a fault on one frame, against a clean "
                        "run; T: the window's time-out):\n");
        if (want("2")) bench::vline::lost_read();
        if (want("3")) bench::vline::lost_write();
        if (want("4")) bench::vline::slow_inside();
        if (want("5")) bench::vline::late_beyond();
        if (want("6")) bench::vline::silent_meter();
        if (want("7")) bench::vline::transient_after_faults();
        if (want("8")) bench::vline::repeated();
    }
    if (want("9") && !read_cpu()) return 1;
    if (want("sim")) {
        VirtualHome vh;
        if (!vh.start()) return 1;
        bench::vline::simulation_counts(qEnvironmentVariableIntValue("GENTEST_BENCH_TRANSIENT") == 1);
    }
    return 0;
}
