// Speed of the steady-state poll: one complete poll (button click to the
// sheet, displays and phasor drawn) against the simulated meter on a pty
// without pacing, as the time beyond the link's prescribed pauses (20 ms
// before each of the 8 reads; target: at most 20 ms), and the part of it
// that the link's own exchanges take (the same 12 frames sent bare).
// Usage: bench_realtime_bench [polls]
#include "bench_report.h"
#include "link/endpoint.h"
#include "realtime_setup.h"

#include <QApplication>
#include <QPushButton>
#include <cstdlib>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    bench::RealtimeSetup s;
    if (!s.start()) return 1;

    const int polls = argc > 1 ? std::atoi(argv[1]) : 30;
    const double prescribed = 8 * 20.0;
    // Polls and bare exchanges alternate, so that the machine's load weighs
    // on both alike; the difference is the poll's own work and drawing.
    auto bare_exchanges = [&] {
        meter::LinkEndpoint& ep = s.rt->endpoint();
        ep.para_set(0, 128, 2);
        ep.para_set(0, 128, 2);
        for (const auto& r : realtime::steady_reads) ep.TX(1, r.reg, r.type, r.count);
        ep.para_set(0, 0, 2);
        ep.para_set(0, 0, 2);
    };
    std::vector<double> poll, wire, draw;
    for (int i = 0; i < polls + 2; ++i) {
        double t = bench::now_ms();
        s.panel->xpcmdbutton1_0->click();
        s.vi->grab();  // the displays and the phasor diagram drawn
        const double p = bench::now_ms() - t;
        t = bench::now_ms();
        bare_exchanges();
        const double w = bench::now_ms() - t;
        if (i < 2) continue;  // warm-up
        poll.push_back(p);
        wire.push_back(w);
        t = bench::now_ms();
        s.vi->grab();
        draw.push_back(bench::now_ms() - t);
    }
    const double beyond = bench::median(poll) - prescribed;
    const double link = bench::median(wire) - prescribed;
    std::printf("poll: median %.2f ms in all, %.2f ms beyond the %.0f ms of prescribed pauses\n",
                bench::median(poll), beyond, prescribed);
    std::printf("      the same 12 frames sent bare: %.2f ms, %.2f ms beyond the pauses (the link's part)\n",
                bench::median(wire), link);
    std::printf("      drawing the virtual instrument pane alone: %.2f ms (median)\n", bench::median(draw));
    bench::result(QStringLiteral("poll: time beyond the 160 ms of pauses (of it in the link)"),
                  QStringLiteral("%1 ms (%2 ms)").arg(bench::num(beyond, 1), bench::num(link, 1)),
                  QStringLiteral("<= 20 ms"), beyond <= 20);
    return 0;
}
