// Cost of one meter exchange: a 66-register float read (8 bytes out, 137
// back) against the simulated meter on a pty, by our link and by a libmodbus
// client in the same run, in alternating blocks so that the machine's load
// weighs on both alike.
//  1. without pacing: ours / libmodbus (target: at most 1.5);
//  2. paced at 115200 baud: each one's read time / the wire time of its 145
//     bytes at 10 bits a byte (target for ours: at most 1.05).
#include "bench_report.h"
#include "link/meter_link.h"
#include "metersim/meter_sim.h"
#include "platform/app_state.h"
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#ifdef GENTEST_HAVE_LIBMODBUS
#include <modbus.h>
#endif

namespace {

constexpr int kRegisters = 66, kReply = 5 + 2 * kRegisters;

struct Runner {
    meter::MeterLink& link;
#ifdef GENTEST_HAVE_LIBMODBUS
    modbus_t* ctx = nullptr;
#endif
    int failures = 0;

    void ours(int n, std::vector<double>& out)
    {
        const QByteArray frame = meter::read_frame(1, 30, kRegisters);
        for (int i = 0; i < n; ++i) {
            const double t = bench::now_ms();
            const meter::SerialOutcome r = link.serial_exchange(frame, kReply, 1000);
            out.push_back((bench::now_ms() - t) * 1000.0);
            if (r.reply_state != meter::reply_good_state) ++failures;
        }
    }
    bool theirs(int n, std::vector<double>& out)
    {
#ifdef GENTEST_HAVE_LIBMODBUS
        std::uint16_t regs[kRegisters];
        for (int i = 0; i < n; ++i) {
            const double t = bench::now_ms();
            const int got = modbus_read_registers(ctx, 30, kRegisters, regs);
            out.push_back((bench::now_ms() - t) * 1000.0);
            if (got != kRegisters) ++failures;
        }
        return true;
#else
        (void)n;
        (void)out;
        return false;
#endif
    }
    // rounds blocks of n exchanges each, ours and theirs in turn.
    bool alternate(int rounds, int n, std::vector<double>& a, std::vector<double>& b)
    {
        bool have = true;
        for (int r = 0; r < rounds; ++r) {
            ours(n, a);
            have = theirs(n, b) && have;
        }
        return have;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    QTemporaryDir tmp;
    SettingsStore store(tmp.filePath(QStringLiteral("settings.ini")));
    app().settings = &store;

    metersim::MeterSim sim;
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "metersim: %s\n", qPrintable(error));
        return 1;
    }
    store.set_port_device(1, sim.device());
    meter::LinkSettings boxes;
    boxes.baud = QStringLiteral("115200");
    meter::MeterLink link([&] { return boxes; }, {nullptr, &store, nullptr});
    Runner run{link};
#ifdef GENTEST_HAVE_LIBMODBUS
    // Connected first: our link holds the port exclusively while it is open.
    run.ctx = modbus_new_rtu(qPrintable(sim.device()), 115200, 'N', 8, 1);
    if (!run.ctx || modbus_set_slave(run.ctx, 1) != 0 || modbus_connect(run.ctx) != 0) {
        std::fprintf(stderr, "libmodbus: %s\n", modbus_strerror(errno));
        return 1;
    }
    modbus_set_response_timeout(run.ctx, 1, 0);
#endif

    std::vector<double> warm_a, warm_b, ours, theirs;
    run.alternate(2, 25, warm_a, warm_b);
    const bool have_peer = run.alternate(20, 100, ours, theirs);
    const double wire_us = (8.0 + kReply) * 10 / 115200 * 1e6;
    std::printf("66-register float read, no pacing: ours median %.0f us (p99 %.0f)", bench::median(ours),
                bench::quantile(ours, 0.99));
    if (have_peer)
        std::printf(", libmodbus median %.0f us (p99 %.0f)", bench::median(theirs), bench::quantile(theirs, 0.99));
    std::printf("\n");

    sim.set_pacing(115200);
    std::vector<double> paced_ours, paced_theirs;
    run.alternate(10, 20, paced_ours, paced_theirs);
    sim.set_pacing(0);
    const double po = bench::median(paced_ours) / wire_us;
    std::printf("paced at 115200 baud (wire time %.0f us): ours median %.0f us = %.3f x wire (p99 %.3f)",
                wire_us, bench::median(paced_ours), po, bench::quantile(paced_ours, 0.99) / wire_us);
    if (have_peer)
        std::printf(", libmodbus %.0f us = %.3f x wire", bench::median(paced_theirs),
                    bench::median(paced_theirs) / wire_us);
    std::printf("\n");
    if (run.failures) std::printf("  %d exchanges failed\n", run.failures);

    if (have_peer) {
        const double ratio = bench::median(ours) / bench::median(theirs);
        bench::result(QStringLiteral("link: 66-register read, unpaced, ours / libmodbus"),
                      QStringLiteral("%1 us / %2 us = %3x")
                          .arg(bench::num(bench::median(ours), 0), bench::num(bench::median(theirs), 0),
                               bench::num(ratio, 2)),
                      QStringLiteral("<= 1.5x"), ratio <= 1.5 && run.failures == 0);
    } else {
        bench::result(QStringLiteral("link: 66-register read, unpaced, ours / libmodbus"),
                      QStringLiteral("libmodbus not installed"), QStringLiteral("<= 1.5x"), false);
    }
    bench::result(QStringLiteral("link: the same read paced at 115200 baud / wire time"),
                  QStringLiteral("%1 (libmodbus %2)")
                      .arg(bench::num(po, 3),
                           have_peer ? bench::num(bench::median(paced_theirs) / wire_us, 3) : QStringLiteral("-")),
                  QStringLiteral("<= 1.05"), po <= 1.05 && run.failures == 0);
#ifdef GENTEST_HAVE_LIBMODBUS
    modbus_close(run.ctx);
    modbus_free(run.ctx);
#endif
    sim.stop();
    app().settings = nullptr;
    return 0;
}
