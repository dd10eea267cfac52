// Periodic inspection as the user watches it: the program's main window at
// 1366x768 with the real-time chart's pane in front, one steady-state poll's
// values in the sheet, then the tick (the log row and the chart point) and
// everything it leaves behind, the repaint of the visible chart and log
// included, from the first tick up to the log's limit of 65,500. Reports the
// median cost of a tick in each phase of points shown (20 from the start,
// 200 from tick 1,000, 1,000 from tick 10,000; target: at most 1 ms with
// 1,000 shown) and the heap the chart and the log take per point (target:
// at most 120 bytes).
// Usage: bench_patrol_bench [ticks [from count]]
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no), only the
// ticks from..from+count-1 are counted, so that their instructions can be
// read a tick at a time.
#include "app/inline_paint_pool.h"
#include "bench_report.h"
#include "main_window_setup.h"
#include "realtime/patrol_rules.h"
#include "realtime/panes.h"
#include "realtime/realtime.h"
#include "realtime/rt_chart.h"

#include <QApplication>
#include <QChartView>
#include <QDockWidget>
#include <QPushButton>
#include <cstdlib>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

// Counts the paints of one widget.
class PaintCount : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    inline_paint_pool::enable();  // as the program does: painting stays on this thread
    QApplication qapp(argc, argv);
    bench::MainWindowSetup s;
    if (!s.start()) return 1;
    MainWindow& w = *s.w;
    // The pane's tab clicked: the chart pane in front.
    w.pane(4)->show();
    w.pane(4)->raise();
    QCoreApplication::processEvents();
    auto* rtp = w.findChild<realtime::RtChartPane*>();
    auto* rt = w.findChild<realtime::Realtime*>();
    auto* poll = w.findChild<QPushButton*>(QStringLiteral("xpcmdbutton1_0"));
    if (!rtp || !rt || !poll || !rtp->Pego1->isVisible()) {
        std::fprintf(stderr, "the real-time chart is not on the screen\n");
        return 1;
    }
    poll->click();  // one poll: the values the ticks log
    QCoreApplication::processEvents();
    PaintCount paints;
    rtp->Pego1->view()->viewport()->installEventFilter(&paints);

    const int ticks = argc > 1 ? std::atoi(argv[1]) : 65500;
    const int profile_from = argc > 3 ? std::atoi(argv[2]) : 0;
    const int profile_to = argc > 3 ? profile_from + std::atoi(argv[3]) : 0;
    struct Phase {
        int shown, first, last;
        std::vector<double> ms;
        int paints = 0;
    };
    Phase phases[] = {{realtime::kInitialPointsShown, 1, 999, {}},
                      {200, 1000, 9999, {}},
                      {1000, 10000, realtime::kLogRows - 1, {}}};
    // Heap in use rather than resident pages: freed memory the allocator
    // keeps does not count as growth.
    const long before = bench::heap_bytes(), rss_before = bench::rss_bytes();
    long at_10000 = 0;
    for (int i = 1; i <= ticks; ++i) {
        if (i == profile_from) CALLGRIND_START_INSTRUMENTATION;
        if (i == profile_to) CALLGRIND_STOP_INSTRUMENTATION;
        const int painted = paints.n;
        const double t = bench::now_ms();
        rt->log_tick();
        QCoreApplication::processEvents();  // what the tick queued, the repaint too, runs before the next
        const double ms = bench::now_ms() - t;
        for (Phase& p : phases)
            if (i >= p.first && i <= p.last) {
                p.ms.push_back(ms);
                p.paints += paints.n - painted;
            }
        if (i == 10000) at_10000 = bench::heap_bytes();
    }
    const long after = bench::heap_bytes();
    const double per_point = double(after - before) / ticks;
    const double rss_per_point = double(bench::rss_bytes() - rss_before) / ticks;
    for (const Phase& p : phases)
        if (!p.ms.empty())
            std::printf("inspection: %4d points shown, ticks %d-%d: median %.3f ms, 95%% %.3f ms, worst %.3f ms;"
                        " chart painted %.2f times a tick\n",
                        p.shown, p.first, std::min(p.last, ticks), bench::median(p.ms), bench::quantile(p.ms, 0.95),
                        bench::quantile(p.ms, 1.0), double(p.paints) / double(p.ms.size()));
    if (at_10000 && ticks > 10000)
        std::printf("memory: %.1f bytes per point over the first 10,000 ticks, %.1f over the rest\n",
                    double(at_10000 - before) / 10000, double(after - at_10000) / (ticks - 10000));
    std::printf("memory: chart and log %.1f bytes per point over %d ticks (resident: %.1f; the chart holds %d points)\n",
                per_point, ticks, rss_per_point, rtp->Pego1->model().count());

    const Phase& big = phases[2];
    const double m = bench::median(big.ms);
    const bool painted = !big.ms.empty() && big.paints >= int(big.ms.size());
    bench::result(QStringLiteral("inspection: cost per tick with the chart painted, 1,000 points shown"
                                 " (ticks 10,000-%1)").arg(ticks),
                  QStringLiteral("%1 ms (20 shown: %2, 200 shown: %3)%4")
                      .arg(bench::num(m, 3), bench::num(bench::median(phases[0].ms), 3),
                           bench::num(bench::median(phases[1].ms), 3),
                           painted ? QString() : QStringLiteral(", chart not painted every tick")),
                  QStringLiteral("<= 1 ms"), painted && m <= 1.0);
    bench::result(QStringLiteral("inspection: memory of chart and log per point (%1 ticks)").arg(ticks),
                  QStringLiteral("%1 bytes").arg(bench::num(per_point, 0)), QStringLiteral("<= 120 bytes"),
                  per_point <= 120);
    return 0;
}
