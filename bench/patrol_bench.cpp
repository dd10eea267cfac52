// Periodic inspection's chart and log: the tick's append (the log row and
// the chart point, with the events it leaves behind) from the first tick up
// to the log's limit of 65,500, one steady-state poll's values in the
// sheet. Reports the median cost of a tick in each phase of points shown
// (20 from the start, 200 from tick 1,000, 1,000 from tick 10,000; target:
// at most 1 ms with 1,000 shown) and the memory the chart and the log take
// per point (target: under 200 bytes).
// Usage: bench_patrol_bench [ticks]
#include "bench_report.h"
#include "realtime/patrol_rules.h"
#include "realtime/rt_chart.h"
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
    s.panel->xpcmdbutton1_0->click();  // one poll: the values the ticks log
    // The chart is built when first shown; the user watches it during an
    // inspection, so the ticks are timed with it built.
    s.rtp->Pego1->ensure_built();
    QCoreApplication::processEvents();

    const int ticks = argc > 1 ? std::atoi(argv[1]) : 65500;
    struct Phase {
        int shown, first, last;
        std::vector<double> ms;
    };
    Phase phases[] = {{realtime::kInitialPointsShown, 1, 999, {}},
                      {200, 1000, 9999, {}},
                      {1000, 10000, realtime::kLogRows - 1, {}}};
    // Heap in use rather than resident pages: freed memory the allocator
    // keeps does not count as growth.
    const long before = bench::heap_bytes(), rss_before = bench::rss_bytes();
    long at_10000 = 0;
    for (int i = 1; i <= ticks; ++i) {
        const double t = bench::now_ms();
        s.rt->log_tick();
        QCoreApplication::processEvents();  // what the tick queued runs before the next
        const double ms = bench::now_ms() - t;
        for (Phase& p : phases)
            if (i >= p.first && i <= p.last) p.ms.push_back(ms);
        if (i == 10000) at_10000 = bench::heap_bytes();
    }
    const long after = bench::heap_bytes();
    const double per_point = double(after - before) / ticks;
    const double rss_per_point = double(bench::rss_bytes() - rss_before) / ticks;
    for (const Phase& p : phases)
        if (!p.ms.empty())
            std::printf("inspection: %4d points shown, ticks %d-%d: median %.3f ms, 95%% %.3f ms, worst %.3f ms\n",
                        p.shown, p.first, std::min(p.last, ticks), bench::median(p.ms),
                        bench::quantile(p.ms, 0.95), bench::quantile(p.ms, 1.0));
    if (at_10000 && ticks > 10000)
        std::printf("memory: %.1f bytes per point over the first 10,000 ticks, %.1f over the rest\n",
                    double(at_10000 - before) / 10000, double(after - at_10000) / (ticks - 10000));
    std::printf("memory: chart and log %.1f bytes per point over %d ticks (resident: %.1f; the chart holds %d points)\n",
                per_point, ticks, rss_per_point, s.rtp->Pego1->model().count());

    // Drawing is the view's, once a tick while it is on screen: for scale.
    s.rtp->Pego1->resize(900, 420);
    s.rtp->Pego1->grab();
    std::vector<double> paint;
    for (int i = 0; i < 20; ++i) {
        const double t = bench::now_ms();
        s.rtp->Pego1->grab();
        paint.push_back(bench::now_ms() - t);
    }
    std::printf("drawing the chart with %d points in view: %.2f ms (median)\n", s.rtp->Pego1->points_in_view(),
                bench::median(paint));

    const Phase& big = phases[2];
    const double m = bench::median(big.ms);
    bench::result(QStringLiteral("inspection: cost per tick, 1,000 points shown (ticks 10,000-%1)").arg(ticks),
                  QStringLiteral("%1 ms (20 shown: %2, 200 shown: %3)")
                      .arg(bench::num(m, 3), bench::num(bench::median(phases[0].ms), 3),
                           bench::num(bench::median(phases[1].ms), 3)),
                  QStringLiteral("<= 1 ms"), !big.ms.empty() && m <= 1.0);
    bench::result(QStringLiteral("inspection: memory of chart and log per point (%1 ticks)").arg(ticks),
                  QStringLiteral("%1 bytes").arg(bench::num(per_point, 0)), QStringLiteral("< 200 bytes"),
                  per_point < 200);
    return 0;
}
