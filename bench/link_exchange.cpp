// Cost of one meter exchange: a 66-register float read (8 bytes out, 137
// back) against the simulated meter on a pty.
//  1. without pacing: the link's own overhead per exchange (median, p99;
//     goal: median under 1 ms);
//  2. paced at 115200 baud: read time / wire time of 145 bytes at 10 bits
//     (goal: at most 1.10).
#include "link/meter_link.h"
#include "metersim/meter_sim.h"
#include "platform/app_state.h"
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Stats {
    double median, p99;
};

Stats measure(meter::MeterLink& link, int n)
{
    const QByteArray frame = meter::read_frame(1, 30, 66);
    std::vector<double> us;
    us.reserve(n);
    int bad = 0;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        const meter::SerialOutcome out = link.serial_exchange(frame, 137, 1000);
        us.push_back(t.nsecsElapsed() / 1000.0);
        if (out.reply_state != meter::reply_good_state) ++bad;
    }
    if (bad) std::printf("  %d of %d exchanges failed\n", bad, n);
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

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
    meter::MeterLink link([&] { return boxes; });

    measure(link, 50);  // warm-up
    const Stats raw = measure(link, 2000);
    std::printf("66-register float read, no pacing: median %.0f us, p99 %.0f us (goal: median < 1000 us)\n",
                raw.median, raw.p99);

    sim.set_pacing(115200);
    const double wire_us = 145.0 * 10 / 115200 * 1e6;
    const Stats paced = measure(link, 200);
    std::printf("paced at 115200 baud: median %.0f us, p99 %.0f us, wire time %.0f us, "
                "ratio %.3f (p99 %.3f; goal <= 1.10)\n",
                paced.median, paced.p99, wire_us, paced.median / wire_us, paced.p99 / wire_us);
    sim.stop();
    app().settings = nullptr;
    return raw.median < 1000 && paced.median / wire_us <= 1.10 ? 0 : 3;
}
