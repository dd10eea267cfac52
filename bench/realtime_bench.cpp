// Speed of the steady-state poll: one complete poll (button click to the
// sheet, displays and phasor drawn) against the simulated meter on a pty
// without pacing, as the time beyond the link's prescribed pauses (20 ms
// before each of the 8 reads; target: at most 20 ms), and the part of it
// that the link's own exchanges take (the same 12 frames sent bare). A
// pause ends on a timer, a little after its time: the pauses counted are
// the 8 pauses as they last, timed bare in the same run, so that a timer's
// lateness counts as pause, not as the poll's work. Also prints what one
// pause costs in processor time.
// Usage: bench_realtime_bench [polls]
#include "bench_report.h"
#include "link/endpoint.h"
#include "platform/wait.h"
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
    std::vector<double> poll, wire, draw, pauses, pause_cpu;
    for (int i = 0; i < polls + 2; ++i) {
        double t = bench::now_ms();
        const double cpu = bench::cpu_ms_of(CLOCK_THREAD_CPUTIME_ID);
        for (int k = 0; k < 8; ++k) platform::pump_wait(20);
        if (i >= 2) {
            pauses.push_back(bench::now_ms() - t);
            pause_cpu.push_back((bench::cpu_ms_of(CLOCK_THREAD_CPUTIME_ID) - cpu) / 8);
        }
        t = bench::now_ms();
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
    const double paused = bench::median(pauses);
    const double beyond = bench::median(poll) - paused;
    const double link = bench::median(wire) - paused;
    std::printf("pauses: 8 x 20 ms last %.2f ms (median; %.3f ms late each), %.3f ms of CPU each\n", paused,
                (paused - prescribed) / 8, bench::median(pause_cpu));
    std::printf("poll: median %.2f ms in all, %.2f ms beyond the %.2f ms of its pauses\n",
                bench::median(poll), beyond, paused);
    std::printf("      the same 12 frames sent bare: %.2f ms, %.2f ms beyond the pauses (the link's part)\n",
                bench::median(wire), link);
    std::printf("      drawing the virtual instrument pane alone: %.2f ms (median)\n", bench::median(draw));
    bench::result(QStringLiteral("poll: time beyond its 8 pauses of 20 ms (of it in the link)"),
                  QStringLiteral("%1 ms (%2 ms; the pauses %3 ms)")
                      .arg(bench::num(beyond, 1), bench::num(link, 1), bench::num(paused, 1)),
                  QStringLiteral("<= 20 ms"), beyond <= 20);
    return 0;
}
