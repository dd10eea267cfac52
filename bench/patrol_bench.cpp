// Periodic inspection as the user watches it: the program's main window at
// 1366x768, the application set up as the program sets it up (style, font,
// hinting, translations, window placement).
// 1. The inspection as the user meets it when the program has just opened,
//    in the layout it opens with (the steady-state sheet "稳态数据" in
//    front, the real-time chart behind its tab): 巡检 ticked, an interval of
//    1 s, 召测稳态数据 pressed, Timer2's ticks polling the simulated meter,
//    whose values move at every poll as a live meter's do (then again with
//    values that never move, printed beside it);
//    the program's processor time per tick over 60 ticks, its pauses and
//    its idle time between ticks included, the simulator's own threads not
//    (target: at most 6 ms), and whether each row's time is one second
//    after the one before.
// 2. Then with the real-time chart's pane in front: the same inspection
//    over 20 ticks with the chart fresh, and again after step 3 (printed).
// 3. The log emptied by "清空", one steady-state poll's values in the sheet,
//    then the tick (the log row and the chart point) and everything it leaves
//    behind, the repaint of the visible chart and log included, as fast as it
//    goes, from the first tick up to the log's last row 65,501 and on past
//    its wrap to row 1 (the tick after 65,501 writes row 1 again; the chart
//    then lets its oldest points go). The median cost of a tick in each phase
//    of points shown (20 from the start, 200 from tick 1,000, 1,000 from tick
//    10,000 on across the wrap; target: at most 1 ms with 1,000 shown) and
//    the heap the chart and the log take per point up to the log's last row
//    (target: at most 120 bytes).
// Runs on the platform QT_QPA_PLATFORM names (scripts/bench: a virtual X
// screen where one can be started), offscreen where none is named.
// Usage: bench_patrol_bench [ticks [from count]]  (ticks of step 3: 66,000 unless given)
//        bench_patrol_bench --opening [from count]  (step 1 alone)
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no), only the
// ticks from..from+count-1 of step 3 are counted, or with --opening the
// intervals from..from+count-1 of step 1 (each from the end of one tick to
// the end of the next, its idle time included), so that their instructions
// can be read a tick at a time.
#include "app/application_setup.h"
#include "bench_report.h"
#include "main_window_setup.h"
#include "realtime/patrol_rules.h"
#include "realtime/panes.h"
#include "realtime/realtime.h"
#include "realtime/steady_sheet.h"
#include "realtime/rt_chart.h"
#include "widgets/window_placement.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTime>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <utility>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

// Periodic inspection started by its controls (巡检 ticked, interval "1",
// 召测稳态数据 pressed) and stopped by "停止" after n + 1 logged ticks; the
// figures are of the n intervals from the end of the first logged tick.
struct CpuPerTick {
    int ticks = 0;
    double cpu_ms = 0, sim_cpu_ms = 0, wall_ms = 0;
    double main_user_ms = 0, main_system_ms = 0;  // of it, the main thread's in user and in kernel mode
    int steps_of_one_second = 0;  // rows whose time is 1 s after the one before
};

// The calling thread's processor time in user and in kernel mode, ms.
std::pair<double, double> thread_user_system_ms()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {ms(u.ru_utime), ms(u.ru_stime)};
}

// Under callgrind, the intervals profile_from..profile_from+profile_count-1
// are counted (interval 1 ends with the second logged tick).
CpuPerTick run_inspection(MainWindow& w, const bench::MainWindowSetup& s, int n,
                          const std::function<void()>& after_tick = {}, int profile_from = 0,
                          int profile_count = 0)
{
    CpuPerTick out;
    auto* rt = w.findChild<realtime::Realtime*>();
    auto* check1 = w.findChild<QCheckBox*>(QStringLiteral("Check1"));
    auto* text3 = w.findChild<QLineEdit*>(QStringLiteral("Text3"));
    auto* poll = w.findChild<QPushButton*>(QStringLiteral("xpcmdbutton1_0"));
    auto* stop = w.findChild<QPushButton*>(QStringLiteral("CurtButton3"));
    if (!rt || !check1 || !text3 || !poll || !stop) return out;
    check1->setChecked(true);
    text3->setText(QStringLiteral("1"));
    poll->click();
    if (!rt->inspecting()) return out;
    const Workbook& log = *rt->books().rt;
    auto sim_cpu = [&] {
        double ms = 0;
        for (pid_t t : s.sim_threads) ms += bench::thread_cpu_ms(t);
        return ms;
    };
    int last = *rt->books().tick_count, logged = 0;
    QTime previous;
    double cpu0 = 0, sim0 = 0, wall0 = 0;
    std::pair<double, double> main0;
    QEventLoop loop;
    // After Timer2's own handler, which was connected first: the tick is over.
    QObject::connect(&rt->timer2(), &QTimer::timeout, &loop, [&] {
        const int row = *rt->books().tick_count;
        if (row == last) return;  // skipped, or its poll failed
        last = row;
        if (after_tick) after_tick();
        const QTime at = QTime::fromString(log.text(1, row, 1), QStringLiteral("hh:mm:ss"));
        ++logged;
        if (profile_count > 0 && logged == profile_from) CALLGRIND_START_INSTRUMENTATION;
        if (profile_count > 0 && logged == profile_from + profile_count) CALLGRIND_STOP_INSTRUMENTATION;
        if (logged == 1) {
            cpu0 = s.program_cpu_ms();
            sim0 = sim_cpu();
            wall0 = bench::now_ms();
            main0 = thread_user_system_ms();
        } else if (previous.isValid() && at.isValid() && (previous.secsTo(at) + 86400) % 86400 == 1) {
            ++out.steps_of_one_second;
        }
        previous = at;
        if (logged == n + 1) loop.quit();
    });
    QTimer::singleShot((n + 5) * 2000, &loop, &QEventLoop::quit);  // a tick that never comes
    loop.exec();
    if (logged == n + 1) {
        out.ticks = n;
        out.cpu_ms = (s.program_cpu_ms() - cpu0) / n;
        out.sim_cpu_ms = (sim_cpu() - sim0) / n;
        out.wall_ms = (bench::now_ms() - wall0) / n;
        const std::pair<double, double> main1 = thread_user_system_ms();
        out.main_user_ms = (main1.first - main0.first) / n;
        out.main_system_ms = (main1.second - main0.second) / n;
    }
    stop->click();
    check1->setChecked(false);
    QCoreApplication::processEvents();
    return out;
}

// A live meter's readings move between polls. After each tick every single
// value a steady-state poll reads is set a step away from its value in the
// scenario, by turns 0.2 % above and below it, so that the next poll finds
// each one changed in its printed decimals (a voltage, a current, a power
// factor, the frequency alike).
class MovingValues {
public:
    explicit MovingValues(metersim::MeterSim& sim) : sim_(sim)
    {
        sim_.with_model([this](metersim::MeterModel& m) {
            for (const realtime::SteadyRead& r : realtime::steady_reads)
                if (r.type == 4)
                    for (int k = 0; k < r.count; k += 2) base_.emplace_back(r.reg + k, m.get_float(0, r.reg + k));
        });
    }
    void step()
    {
        const float f = ++n_ % 2 ? 1.002f : 0.998f;
        sim_.with_model([&](metersim::MeterModel& m) {
            for (const auto& [reg, v] : base_) m.set_float(0, reg, v * f);
        });
    }
    void restore()
    {
        sim_.with_model([&](metersim::MeterModel& m) {
            for (const auto& [reg, v] : base_) m.set_float(0, reg, v);
        });
    }

private:
    metersim::MeterSim& sim_;
    std::vector<std::pair<int, float>> base_;
    int n_ = 0;
};

// The panes in front, by id (1..6).
QString panes_in_front(const MainWindow& w)
{
    QStringList ids;
    for (int id = 1; id <= 6; ++id)
        if (QDockWidget* d = w.pane(id); d && d->isVisible() && !d->visibleRegion().isEmpty())
            ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application as the program sets it up before its first widget.
    application_setup::before_application();
    QApplication qapp(argc, argv);
    placement::Keeper keeper;
    application_setup::after_application(qapp, keeper);
    const bool opening_only = argc > 1 && std::strcmp(argv[1], "--opening") == 0;
    bench::MainWindowSetup s;
    if (!s.start()) return 1;
    MainWindow& w = *s.w;
    auto* rtp = w.findChild<realtime::RtChartPane*>();
    auto* rt = w.findChild<realtime::Realtime*>();
    auto* poll = w.findChild<QPushButton*>(QStringLiteral("xpcmdbutton1_0"));
    if (!rtp || !rt || !poll) {
        std::fprintf(stderr, "the real-time panes are missing\n");
        return 1;
    }

    // The window as it opens: the steady-state sheet in front, the chart
    // behind its tab.
    const QString opening_panes = panes_in_front(w);
    const QDockWidget* steady_pane = w.pane_by_title(QStringLiteral("稳态数据"));
    if (!steady_pane || !steady_pane->isVisible() || steady_pane->visibleRegion().isEmpty()
        || !w.pane(4)->visibleRegion().isEmpty()) {
        std::fprintf(stderr, "the window did not open with the steady-state sheet in front (panes in front: %s)\n",
                     qPrintable(opening_panes));
        return 1;
    }
    constexpr int kOpeningTicks = 60;
    // A live meter's values move between polls, so every poll writes and
    // repaints its cells: the row is measured so, the meter's values moving
    // at every poll; the same run with values that never move (after the
    // first poll no cell changes and nothing is drawn again) is printed
    // beside it.
    MovingValues moving(s.sim);
    const auto step = [&moving] { moving.step(); };
    moving.step();
    const CpuPerTick opening = opening_only && argc > 3
                                   ? run_inspection(w, s, kOpeningTicks, step, std::atoi(argv[2]), std::atoi(argv[3]))
                                   : run_inspection(w, s, kOpeningTicks, step);
    moving.restore();
    const CpuPerTick still = opening_only ? CpuPerTick{} : run_inspection(w, s, kOpeningTicks);
    std::printf("inspection run by its controls at 1 s in the opening layout (panes in front: %s), the meter's"
                " values moving at every poll: %d ticks,"
                " program CPU %.2f ms a tick (its main thread %.2f ms in user mode, %.2f ms in the kernel; the"
                " simulated meter %.2f ms), %.1f ms apart; %d of %d rows one second after the one before\n",
                qPrintable(opening_panes), opening.ticks, opening.cpu_ms, opening.main_user_ms,
                opening.main_system_ms, opening.sim_cpu_ms, opening.wall_ms, opening.steps_of_one_second,
                opening.ticks);
    if (still.ticks > 0)
        std::printf("the same with values that never move: %d ticks, program CPU %.2f ms a tick (%.2f ms user,"
                    " %.2f ms kernel)\n",
                    still.ticks, still.cpu_ms, still.main_user_ms, still.main_system_ms);
    if (opening.ticks == 0) {
        std::fprintf(stderr, "the inspection did not tick\n");
        return 1;
    }
    const bool opening_on_time = opening.steps_of_one_second == opening.ticks;
    bench::result(QStringLiteral("inspection: program CPU per tick against the simulated meter, interval 1 s,"
                                 " values moving at every poll (opening layout, steady-state sheet in front,"
                                 " %1 ticks)")
                      .arg(opening.ticks),
                  QStringLiteral("%1 ms (rows one second apart: %2 of %3; values that never move: %4 ms)")
                      .arg(bench::num(opening.cpu_ms, 2))
                      .arg(opening.steps_of_one_second)
                      .arg(opening.ticks)
                      .arg(still.ticks > 0 ? bench::num(still.cpu_ms, 2) : QStringLiteral("-")),
                  QStringLiteral("<= 6 ms"), opening.cpu_ms <= 6 && opening_on_time);
    if (opening_only) return 0;

    // The pane's tab clicked: the chart pane in front.
    w.pane(4)->show();
    w.pane(4)->raise();
    QCoreApplication::processEvents();
    if (!rtp->Pego1->isVisible()) {
        std::fprintf(stderr, "the real-time chart is not on the screen\n");
        return 1;
    }
    // The inspection run by its controls as the user starts it, the chart
    // fresh; then the log emptied by its button "清空" (answered OK), and
    // one poll: the values the fast ticks log.
    const CpuPerTick fresh = run_inspection(w, s, 20);
    s.dialogs.push(Answer::Ok);
    rtp->CurtButton4_2->click();
    poll->click();
    QCoreApplication::processEvents();
    if (fresh.ticks == 0 || *rt->books().tick_count != 0) {
        std::fprintf(stderr, "the inspection did not tick, or its log was not emptied\n");
        return 1;
    }
    bench::PaintCount paints;
    rtp->Pego1->view()->viewport()->installEventFilter(&paints);

    // Each fast tick carries the time a tick at an interval of 1 s would.
    const QTime first_time(8, 0, 0);
    const int ticks = argc > 1 ? std::atoi(argv[1]) : realtime::kLogRows + 499;
    const int profile_from = argc > 3 ? std::atoi(argv[2]) : 0;
    const int profile_to = argc > 3 ? profile_from + std::atoi(argv[3]) : 0;
    struct Phase {
        int shown, first, last;
        std::vector<double> ms;
        int paints = 0;
    };
    // The last phase goes on across the wrap: the view keeps 1,000 points
    // until the counter comes to 1,000 again.
    Phase phases[] = {{realtime::kInitialPointsShown, 1, 999, {}},
                      {200, 1000, 9999, {}},
                      {1000, 10000, realtime::kLogRows + 999, {}},
                      {1000, realtime::kLogRows + 1, realtime::kLogRows + 999, {}}};
    const Phase& after_wrap = phases[3];
    // Heap in use rather than resident pages: freed memory the allocator
    // keeps does not count as growth.
    const long before = bench::heap_bytes(), rss_before = bench::rss_bytes();
    long at_10000 = 0, at_full = 0, rss_at_full = 0;
    for (int i = 1; i <= ticks; ++i) {
        if (i == profile_from) CALLGRIND_START_INSTRUMENTATION;
        if (i == profile_to) CALLGRIND_STOP_INSTRUMENTATION;
        const int painted = paints.n;
        const QTime at = first_time.addSecs(i % 86400);
        const double t = bench::now_ms();
        rt->log_tick(at, rt->active_sheet());
        QCoreApplication::processEvents();  // what the tick queued, the repaint too, runs before the next
        const double ms = bench::now_ms() - t;
        for (Phase& p : phases)
            if (i >= p.first && i <= p.last) {
                p.ms.push_back(ms);
                p.paints += paints.n - painted;
            }
        if (i == 10000) at_10000 = bench::heap_bytes();
        if (i == realtime::kLogRows) {
            at_full = bench::heap_bytes();
            rss_at_full = bench::rss_bytes();
        }
    }
    const int grown = std::min(ticks, realtime::kLogRows);  // ticks that added a row
    if (!at_full) {
        at_full = bench::heap_bytes();
        rss_at_full = bench::rss_bytes();
    }
    const double per_point = double(at_full - before) / grown;
    const double rss_per_point = double(rss_at_full - rss_before) / grown;
    for (const Phase& p : phases)
        if (!p.ms.empty())
            std::printf("inspection: %4d points shown, ticks %d-%d%s: median %.3f ms, 95%% %.3f ms, worst %.3f ms;"
                        " chart painted %.2f times a tick\n",
                        p.shown, p.first, std::min(p.last, ticks), &p == &after_wrap ? " (after the wrap)" : "",
                        bench::median(p.ms), bench::quantile(p.ms, 0.95), bench::quantile(p.ms, 1.0),
                        double(p.paints) / double(p.ms.size()));
    if (at_10000 && grown > 10000)
        std::printf("memory: %.1f bytes per point over the first 10,000 ticks, %.1f over the rest up to row %d\n",
                    double(at_10000 - before) / 10000, double(at_full - at_10000) / (grown - 10000), grown);
    std::printf("memory: chart and log %.1f bytes per point over %d ticks (resident: %.1f); the chart holds %d"
                " points, the log %d rows\n",
                per_point, grown, rss_per_point, rtp->Pego1->model().count(), rt->books().rt->row_count(1));
    if (ticks > grown)
        std::printf("memory: after the wrap %+.0f bytes in all over %d ticks\n",
                    double(bench::heap_bytes() - at_full), ticks - grown);

    const Phase& big = phases[2];
    const double m = bench::median(big.ms);
    const bool painted = !big.ms.empty() && big.paints >= int(big.ms.size());
    const QString across = ticks > realtime::kLogRows ? QStringLiteral(", across the wrap at 65,501") : QString();
    bench::result(QStringLiteral("inspection: cost per tick with the chart painted, 1,000 points shown"
                                 " (ticks 10,000-%1%2)").arg(QLocale(QLocale::English).toString(ticks), across),
                  QStringLiteral("%1 ms (20 shown: %2, 200 shown: %3%4)%5")
                      .arg(bench::num(m, 3), bench::num(bench::median(phases[0].ms), 3),
                           bench::num(bench::median(phases[1].ms), 3),
                           after_wrap.ms.empty() ? QString()
                                                 : QStringLiteral("; after the wrap %1, worst %2")
                                                       .arg(bench::num(bench::median(after_wrap.ms), 3),
                                                            bench::num(bench::quantile(after_wrap.ms, 1.0), 3)),
                           painted ? QString() : QStringLiteral(", chart not painted every tick")),
                  QStringLiteral("<= 1 ms"), painted && m <= 1.0);
    bench::result(QStringLiteral("inspection: memory of chart and log per point (%1 ticks, to the log's last row)")
                      .arg(QLocale(QLocale::English).toString(grown)),
                  QStringLiteral("%1 bytes").arg(bench::num(per_point, 0)), QStringLiteral("<= 120 bytes"),
                  per_point <= 120);

    const CpuPerTick later = run_inspection(w, s, 20);
    if (later.ticks == 0) {
        std::fprintf(stderr, "the inspection did not tick\n");
        return 1;
    }
    for (const CpuPerTick* c : {&fresh, &later})
        std::printf("inspection run by its controls at 1 s with the chart in front, %s: %d ticks, program CPU"
                    " %.2f ms a tick (the simulated meter %.2f ms), %.1f ms apart; %d of %d rows one second after"
                    " the one before\n",
                    c == &fresh ? "the chart fresh" : "after the ticks above", c->ticks, c->cpu_ms, c->sim_cpu_ms,
                    c->wall_ms, c->steps_of_one_second, c->ticks);
    return 0;
}
