#pragma once
// The steady-state poll as the user meets it, timed: the main window's
// button 召测稳态数据 clicked, the events run until the poll has ended and
// what it changed is painted, against the simulated meter on a pty without
// pacing. Its figure is the time beyond the link's prescribed pauses (20 ms
// before each of the 8 reads; target: at most 20 ms), and the part of it
// that the link's own exchanges take (the same 12 frames sent bare). A
// pause ends on a precise timer set to the next whole millisecond after its
// time, so that it never ends early: the pauses subtracted are the 8 pauses
// as they last, timed bare in the same run, so that the timer's lateness
// counts as pause, not as the poll's work; the time beyond the nominal
// 8 x 20 ms is printed beside it. The simulated meter's values do not move
// between polls: the cells a poll writes are emptied before each one, so
// that each poll writes and paints all its values as with a live meter.
// Used by bench_realtime_bench and bench_link_costs.
#include "bench_report.h"
#include "link/endpoint.h"
#include "main_window_setup.h"
#include "platform/wait.h"
#include "realtime/realtime.h"
#include "realtime/steady_sheet.h"
#include "workbook/sheet_view.h"

#include <QPushButton>
#include <vector>

namespace bench {

class SteadyPollClicks {
public:
    explicit SteadyPollClicks(MainWindow& w)
        : rt_(w.findChild<realtime::Realtime*>()),
          button_(w.findChild<QPushButton*>(QStringLiteral("xpcmdbutton1_0"))),
          sheet_(w.findChild<SheetView*>(QStringLiteral("F1Book1_3")))
    {
    }
    // The button and the steady-state sheet are on the window, in view.
    bool ready() const { return rt_ && button_ && sheet_ && sheet_->isVisible(); }
    realtime::Realtime& realtime() { return *rt_; }

    // The click, then the events until the poll has given the link back,
    // then once more for the repaint of what it changed.
    void poll()
    {
        button_->click();
        while (app().link_busy) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The simulated meter gives the same values at every poll, and a value
    // written again over itself changes nothing on the screen; a live
    // meter's values move. Before each timed poll (and untimed) the cells
    // the poll writes are emptied and the sheet painted so, so that the
    // poll writes and paints every one of its values, as with a live meter.
    void empty_written()
    {
        Workbook& book = *rt_->books().steady;
        for (const At& a : written_) book.clear_cell(a.s, a.r, a.c);
        QCoreApplication::processEvents();
    }

    struct Timing {
        double paused = 0;  // the 8 pauses timed bare, median
        double took = 0;    // the poll, median
        double wire = 0;    // its 12 frames sent bare, median
        double pause_cpu = 0;
        int polls = 0, painted = 0, paints = 0, cells = 0;
        double beyond() const { return took - paused; }
        double beyond_nominal() const { return took - kNominal; }
        double link() const { return wire - paused; }
        bool all_painted() const { return painted == polls; }
    };
    static constexpr double kNominal = 8 * 20.0;

    // polls timed polls after two untimed; polls and bare exchanges
    // alternate, so that the machine's load weighs on both alike; the
    // difference is the poll's own work and drawing.
    Timing time(int polls)
    {
        // The sheet draws its cells in a canvas of its own: the paints of
        // the view and of every widget in it.
        PaintCount sheet_paints;
        sheet_->installEventFilter(&sheet_paints);
        for (QWidget* part : sheet_->findChildren<QWidget*>()) part->installEventFilter(&sheet_paints);
        std::vector<double> took, wire, pauses, pause_cpu;
        Timing t;
        for (int i = 0; i < polls + 2; ++i) {
            if (i == 1) find_written();
            empty_written();
            double t0 = now_ms();
            const double cpu = cpu_ms_of(CLOCK_THREAD_CPUTIME_ID);
            for (int k = 0; k < 8; ++k) platform::pump_wait(20);
            if (i >= 2) {
                pauses.push_back(now_ms() - t0);
                pause_cpu.push_back((cpu_ms_of(CLOCK_THREAD_CPUTIME_ID) - cpu) / 8);
            }
            const int paints_before = sheet_paints.n;
            t0 = now_ms();
            poll();
            const double p = now_ms() - t0;
            t0 = now_ms();
            bare_exchanges();
            const double x = now_ms() - t0;
            if (i < 2) continue;  // warm-up
            took.push_back(p);
            wire.push_back(x);
            if (sheet_paints.n > paints_before) ++t.painted;
            t.paints += sheet_paints.n - paints_before;
        }
        for (QWidget* part : sheet_->findChildren<QWidget*>()) part->removeEventFilter(&sheet_paints);
        sheet_->removeEventFilter(&sheet_paints);
        t.paused = median(pauses);
        t.took = median(took);
        t.wire = median(wire);
        t.pause_cpu = median(pause_cpu);
        t.polls = int(took.size());
        t.cells = int(written_.size());
        return t;
    }

    // The timing's lines and its RESULT row.
    static void report(const Timing& t, const QString& figure_prefix = QString())
    {
        std::printf("pauses: 8 x 20 ms last %.2f ms timed bare (median; %.3f ms late each), %.3f ms of CPU each\n",
                    t.paused, (t.paused - kNominal) / 8, t.pause_cpu);
        std::printf("poll through the main window: median %.2f ms in all, %.2f ms beyond its pauses as timed bare"
                    " (%.2f ms), %.2f ms beyond the nominal %.0f ms; the steady-state sheet painted after %d of %d"
                    " polls (%.1f paints a poll)\n",
                    t.took, t.beyond(), t.paused, t.beyond_nominal(), kNominal, t.painted, t.polls,
                    double(t.paints) / double(t.polls));
        std::printf("      the same 12 frames sent bare: %.2f ms, %.2f ms beyond the pauses (the link's part);"
                    " %d cells written anew at each poll\n",
                    t.wire, t.link(), t.cells);
        result(figure_prefix
                   + QStringLiteral("poll through the main window (召测稳态数据 clicked to its changes painted):"
                                    " time beyond its 8 pauses as timed bare, %1 ms (nominal %2)")
                         .arg(num(t.paused, 1), num(kNominal, 0)),
               QStringLiteral("%1 ms (beyond the nominal %2 ms: %3 ms; in the link %4 ms)%5")
                   .arg(num(t.beyond(), 1), num(kNominal, 0), num(t.beyond_nominal(), 1), num(t.link(), 1),
                        t.all_painted() ? QString() : QStringLiteral(", sheet not painted after every poll")),
               QStringLiteral("<= 20 ms"), t.all_painted() && t.beyond() <= 20);
    }

private:
    struct At {
        int s, r, c;
    };
    // The cells a poll writes: those that differ from a fresh sheet after
    // the first poll.
    void find_written()
    {
        Workbook& book = *rt_->books().steady;
        Workbook fresh;
        realtime::build_steady_book(fresh);
        written_.clear();
        for (int sh = 1; sh <= book.sheet_count(); ++sh)
            for (int r = 1; r <= book.last_row(sh); ++r)
                for (int c = 1; c <= book.last_col(sh); ++c)
                    if (!book.entry(sh, r, c).isEmpty() && book.entry(sh, r, c) != fresh.entry(sh, r, c))
                        written_.push_back({sh, r, c});
    }
    void bare_exchanges()
    {
        meter::LinkEndpoint& ep = rt_->endpoint();
        ep.para_set(0, 128, 2);
        ep.para_set(0, 128, 2);
        for (const auto& r : realtime::steady_reads) ep.TX(1, r.reg, r.type, r.count);
        ep.para_set(0, 0, 2);
        ep.para_set(0, 0, 2);
    }

    realtime::Realtime* rt_;
    QPushButton* button_;
    SheetView* sheet_;
    std::vector<At> written_;
};

}  // namespace bench
