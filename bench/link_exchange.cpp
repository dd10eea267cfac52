// Cost of one meter exchange: a 66-register float read (8 bytes out, 137
// back) against the simulated meter on a pty, by our link, by a libmodbus
// client and bare (the frame written and the reply read on the pty by hand,
// nothing of ours around it) in the same run, in alternating blocks so that
// the machine's load weighs on all alike.
//  1. without pacing: ours / libmodbus (target: at most 1.5), and ours /
//     bare, what the link itself adds to an exchange;
//  2. paced at 115200 baud: each one's read time / the wire time of its 145
//     bytes at 10 bits a byte (target for ours: at most 1.05), and each
//     one's processor time per read (the simulated meter's threads left
//     out: bench/read_cpu.h).
// Then what a window's read costs when the meter misbehaves (a lost request,
// a silent meter, a late reply), in real milliseconds of a 1000 ms
// time-out: bench/link_fault_costs.h.
#include "bench_report.h"
#include "link/meter_link.h"
#include "link_fault_costs.h"
#include "read_cpu.h"
#include "metersim/meter_sim.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#ifdef GENTEST_HAVE_LIBMODBUS
#include <modbus.h>
#endif

namespace {

constexpr int kRegisters = 66, kReply = 5 + 2 * kRegisters;

// The exchange with nothing of ours around it: the frame written on the pty
// and the reply read back with poll and read, its CRC checked.
class BarePty {
public:
    ~BarePty()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    bool open(const QString& device)
    {
        fd_ = ::open(qPrintable(device), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) return false;
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return false;
        cfmakeraw(&t);
        cfsetspeed(&t, B115200);
        t.c_cflag |= CLOCAL | CREAD;
        return tcsetattr(fd_, TCSANOW, &t) == 0;
    }
    bool exchange(const QByteArray& frame, int expected, int timeout_ms)
    {
        if (::write(fd_, frame.constData(), static_cast<size_t>(frame.size())) != frame.size()) return false;
        char buf[512];
        int got = 0;
        const double until = bench::now_ms() + timeout_ms;
        while (got < expected) {
            const int left = static_cast<int>(until - bench::now_ms());
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) continue;
            const ssize_t n = ::read(fd_, buf + got, sizeof buf - static_cast<size_t>(got));
            if (n > 0) got += static_cast<int>(n);
        }
        return meter::reply_good(QByteArray(buf, got), frame, expected);
    }

private:
    int fd_ = -1;
};

struct Runner {
    meter::MeterLink& link;
    BarePty& pty;
#ifdef GENTEST_HAVE_LIBMODBUS
    modbus_t* ctx = nullptr;
#endif
    int failures = 0;

    void ours(int n, std::vector<double>& out)
    {
        const meter::ReadAsk ask{1, 30, meter::tp_single, kRegisters};
        for (int i = 0; i < n; ++i) {
            const double t = bench::now_ms();
            const meter::SerialOutcome r = link.read_serial(ask, 1000);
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
    void bare(int n, std::vector<double>& out)
    {
        const QByteArray frame = meter::read_frame(1, 30, kRegisters);
        for (int i = 0; i < n; ++i) {
            const double t = bench::now_ms();
            const bool good = pty.exchange(frame, kReply, 1000);
            out.push_back((bench::now_ms() - t) * 1000.0);
            if (!good) ++failures;
        }
    }
    // rounds blocks of n exchanges each, ours, theirs and bare in turn.
    bool alternate(int rounds, int n, std::vector<double>& a, std::vector<double>& b, std::vector<double>& c)
    {
        bool have = true;
        for (int r = 0; r < rounds; ++r) {
            ours(n, a);
            have = theirs(n, b) && have;
            bare(n, c);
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
    bool started = false;
    const std::vector<pid_t> sim_threads = bench::threads_started_by([&] { return sim.start(&error); }, &started);
    if (!started) {
        std::fprintf(stderr, "metersim: %s\n", qPrintable(error));
        return 1;
    }
    store.set_port_device(1, sim.device());
    meter::LinkSettings boxes;
    boxes.baud = QStringLiteral("115200");
    ScriptedDialogs dialogs;  // no read is let come to a failure prompt; one shown is reported
    meter::MeterLink link([&] { return boxes; }, {nullptr, &store, &dialogs});
    meter::set_program_link(&link);
    // Opened before the link's first exchange, as libmodbus is connected.
    BarePty pty;
    if (!pty.open(sim.device())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sim.device()), std::strerror(errno));
        return 1;
    }
    Runner run{link, pty};
#ifdef GENTEST_HAVE_LIBMODBUS
    // Connected first: our link holds the port exclusively while it is open.
    run.ctx = modbus_new_rtu(qPrintable(sim.device()), 115200, 'N', 8, 1);
    if (!run.ctx || modbus_set_slave(run.ctx, 1) != 0 || modbus_connect(run.ctx) != 0) {
        std::fprintf(stderr, "libmodbus: %s\n", modbus_strerror(errno));
        return 1;
    }
    modbus_set_response_timeout(run.ctx, 1, 0);
#endif

    std::vector<double> warm_a, warm_b, warm_c, ours, theirs, bare;
    run.alternate(2, 25, warm_a, warm_b, warm_c);
    const bool have_peer = run.alternate(20, 100, ours, theirs, bare);
    const double wire_us = (8.0 + kReply) * 10 / 115200 * 1e6;
    std::printf("66-register float read, no pacing: ours median %.0f us (p99 %.0f)", bench::median(ours),
                bench::quantile(ours, 0.99));
    if (have_peer)
        std::printf(", libmodbus median %.0f us (p99 %.0f)", bench::median(theirs), bench::quantile(theirs, 0.99));
    std::printf("\n");
    const double over_bare = bench::median(ours) / bench::median(bare);
    std::printf("the same read through the link / bare on the pty (frame written, reply read by hand): "
                "%.0f us / %.0f us (p99 %.0f) = %.2f x\n",
                bench::median(ours), bench::median(bare), bench::quantile(bare, 0.99), over_bare);

    sim.set_pacing(115200);
    std::vector<double> paced_ours, paced_theirs, paced_bare;
    run.alternate(10, 20, paced_ours, paced_theirs, paced_bare);
    constexpr int kCpuReads = 100;
    std::vector<double> one;
    const bench::ReadCpu cpu_ours = bench::read_cpu(kCpuReads, sim_threads, [&] {
        one.clear();
        run.ours(1, one);
        return true;
    });
    const bench::ReadCpu cpu_bare = bench::read_cpu(kCpuReads, sim_threads, [&] {
        one.clear();
        run.bare(1, one);
        return true;
    });
    bench::ReadCpu cpu_theirs;
    if (have_peer)
        cpu_theirs = bench::read_cpu(kCpuReads, sim_threads, [&] {
            one.clear();
            return run.theirs(1, one);
        });
    sim.set_pacing(0);
    const double po = bench::median(paced_ours) / wire_us;
    std::printf("paced at 115200 baud (wire time %.0f us): ours median %.0f us = %.3f x wire (p99 %.3f)",
                wire_us, bench::median(paced_ours), po, bench::quantile(paced_ours, 0.99) / wire_us);
    if (have_peer)
        std::printf(", libmodbus %.0f us = %.3f x wire", bench::median(paced_theirs),
                    bench::median(paced_theirs) / wire_us);
    std::printf(", bare %.0f us = %.3f x wire\n", bench::median(paced_bare), bench::median(paced_bare) / wire_us);
    std::printf("  processor time per paced read (%d reads; the simulated meter's threads left out): ours %.3f ms",
                kCpuReads, cpu_ours.cpu_ms);
    if (have_peer) std::printf(", libmodbus %.3f ms", cpu_theirs.cpu_ms);
    std::printf(", bare %.3f ms\n", cpu_bare.cpu_ms);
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

    bench::LinkFaultCosts faults(link, sim);
    faults.run();
    if (faults.failures()) std::printf("  %d reads failed that should not have\n", faults.failures());
    if (!dialogs.shown().empty()) std::printf("  %zu boxes were shown\n", dialogs.shown().size());

#ifdef GENTEST_HAVE_LIBMODBUS
    modbus_close(run.ctx);
    modbus_free(run.ctx);
#endif
    meter::set_program_link(nullptr);
    sim.stop();
    app().settings = nullptr;
    return 0;
}
