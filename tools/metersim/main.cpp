// metersim: the simulated meter as a program. Prints the serial device the
// program should open on its first line, then serves until interrupted.
//   metersim [--station N] [--scenario FILE] [--device TTY] [--baud N]
//            [--log FILE] [--fault KIND[:ARG][@K]]... [--set-port N]
#include "metersim/meter_sim.h"
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QCommandLineParser>

#include <csignal>
#include <cstdio>

// Options are applied to the simulator before it starts, so the first request already meets the
// chosen station, scenario, faults and pacing. Exit code 2 means a bad scenario or fault, 1 a
// failure to start or to store the setting.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Simulated gentest meter on a pseudo-terminal"));
    p.addHelpOption();
    p.addOption({QStringLiteral("station"), QStringLiteral("Station served (default 1)."), QStringLiteral("N"), QStringLiteral("1")});
    p.addOption({QStringLiteral("scenario"), QStringLiteral("Scenario file (JSON)."), QStringLiteral("FILE")});
    p.addOption({QStringLiteral("device"), QStringLiteral("Serve this tty instead of a new pty."), QStringLiteral("TTY")});
    p.addOption({QStringLiteral("baud"), QStringLiteral("Pace bytes as the wire at this rate."), QStringLiteral("N"), QStringLiteral("0")});
    p.addOption({QStringLiteral("log"), QStringLiteral("Append every request and reply here."), QStringLiteral("FILE")});
    p.addOption({QStringLiteral("fault"),
                 QStringLiteral("no-reply, short[:N], bad-crc, wrong-station, delay:MS, late:MS, repeat:MS, no-echo, "
                                "exception[:CODE]; @K: only the K-th request. Repeatable."),
                 QStringLiteral("FAULT")});
    p.addOption({QStringLiteral("set-port"),
                 QStringLiteral("Point the user's setting Ports/<N> at the served device."),
                 QStringLiteral("N")});
    p.process(app);

    // Block the stop signals before the serving thread starts, then wait
    // for one here.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGHUP);
    // Threads inherit the mask, so the serving thread cannot take these signals either. Unblocked,
    // they would end the process by default before sim.stop() runs.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    metersim::MeterSim sim;
    QString error;
    bool ok = true;
    sim.with_model([&](metersim::MeterModel& m) {
        // Set before the scenario loads: a scenario with its own station overrides the option, one
        // without keeps it.
        m.station = p.value(QStringLiteral("station")).toInt();
        if (p.isSet(QStringLiteral("scenario")))
            ok = m.load_scenario(p.value(QStringLiteral("scenario")), &error);
    });
    if (!ok) {
        std::fprintf(stderr, "metersim: %s\n", qPrintable(error));
        return 2;
    }
    for (const QString& fault_arg : p.values(QStringLiteral("fault"))) {
        bool fok = false;
        const metersim::Fault f = metersim::parse_fault(fault_arg.section(u'@', 0, 0), &fok);
        // "delay:300@2" splits into the fault "delay:300" and k = 2. Without an @, k is 0 and the
        // fault applies to all requests; "@0" or "@x" also gives 0 and is refused below.
        const int k = fault_arg.contains(u'@') ? fault_arg.section(u'@', 1).toInt() : 0;
        if (!fok || (fault_arg.contains(u'@') && k < 1)) {
            std::fprintf(stderr, "metersim: unknown fault \"%s\"\n", qPrintable(fault_arg));
            return 2;
        }
        // Numbered faults add up, while a second unnumbered one replaces the first.
        if (k > 0) sim.fault_at(k, f);
        else sim.set_fault(f);
    }
    sim.set_pacing(p.value(QStringLiteral("baud")).toInt());
    if (p.isSet(QStringLiteral("log"))) sim.set_log_file(p.value(QStringLiteral("log")));
    if (!sim.start(&error, p.value(QStringLiteral("device")))) {
        std::fprintf(stderr, "metersim: %s\n", qPrintable(error));
        return 1;
    }
    if (p.isSet(QStringLiteral("set-port"))) {
        SettingsStore store;
        // Done after the start because the name of a new pseudo-terminal is known only then.
        store.set_port_device(p.value(QStringLiteral("set-port")).toInt(), sim.device());
        if (!store.sync(&error)) {
            std::fprintf(stderr, "metersim: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("%s\n", qPrintable(sim.device()));
    // Output to a pipe is buffered in blocks, so without the flush a parent process waiting for
    // the device name would not see it.
    std::fflush(stdout);
    int sig = 0;
    // Sleeps until one of the blocked signals is pending; stop() then ends the serving thread and
    // closes the device.
    sigwait(&stop_signals, &sig);
    sim.stop();
    return 0;
}
