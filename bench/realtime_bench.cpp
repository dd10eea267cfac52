// Speed of the steady-state poll as the user meets it: the program's main
// window at 1366x768 as it opens (the application set up as the program
// sets it up), its button 召测稳态数据 clicked, the events run until the
// poll has ended and what it changed is painted (the steady-state sheet in
// front, the status bar, the lamps), against the simulated meter on a pty
// without pacing. Its figure is the time beyond the link's prescribed
// pauses (20 ms before each of the 8 reads; target: at most 20 ms), and the
// part of it that the link's own exchanges take (the same 12 frames sent
// bare). A pause ends on a precise timer set to the next whole millisecond
// after its time, so that it never ends early: the pauses subtracted are
// the 8 pauses as they last, timed bare in the same run, so that the
// timer's lateness counts as pause, not as the poll's work; the time beyond
// the nominal 8 x 20 ms is printed beside it. The simulated meter's values
// do not move between polls: the cells a poll writes are emptied before
// each one, so that each poll writes and paints all its values as with a
// live meter. Also prints what one pause costs in processor time.
// Then one poll while the alarm chime repeats against one without it, in
// turns, the meter past every upper limit both times (so both write their
// alarm rows), the chime on the program's own speaker of a machine without
// a sound device, where the user hears nothing: its figure is what the
// chime adds to the poll (target: nothing to speak of, at most 5 ms).
// Usage: bench_realtime_bench [polls]
#include "app/application_setup.h"
#include "bench_report.h"
#include "link/endpoint.h"
#include "main_window_setup.h"
#include "platform/beeper.h"
#include "platform/wait.h"
#include "realtime/realtime.h"
#include "realtime/steady_sheet.h"
#include "widgets/window_placement.h"
#include "workbook/sheet_view.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <cstdlib>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application as the program sets it up before its first widget.
    application_setup::before_application();
    QApplication qapp(argc, argv);
    placement::Keeper keeper;
    application_setup::after_application(qapp, keeper);
    bench::MainWindowSetup s;
    if (!s.start()) return 1;
    MainWindow& w = *s.w;
    auto* rt = w.findChild<realtime::Realtime*>();
    auto* button = w.findChild<QPushButton*>(QStringLiteral("xpcmdbutton1_0"));
    auto* sheet = w.findChild<SheetView*>(QStringLiteral("F1Book1_3"));
    if (!rt || !button || !sheet || !sheet->isVisible()) {
        std::fprintf(stderr, "the poll button or the steady-state sheet is not on the window\n");
        return 1;
    }
    // The sheet draws its cells in a canvas of its own: the paints of the
    // view and of every widget in it.
    bench::PaintCount sheet_paints;
    sheet->installEventFilter(&sheet_paints);
    for (QWidget* part : sheet->findChildren<QWidget*>()) part->installEventFilter(&sheet_paints);

    const int polls = argc > 1 ? std::atoi(argv[1]) : 30;
    const double nominal = 8 * 20.0;
    // Polls and bare exchanges alternate, so that the machine's load weighs
    // on both alike; the difference is the poll's own work and drawing.
    auto bare_exchanges = [&] {
        meter::LinkEndpoint& ep = rt->endpoint();
        ep.para_set(0, 128, 2);
        ep.para_set(0, 128, 2);
        for (const auto& r : realtime::steady_reads) ep.TX(1, r.reg, r.type, r.count);
        ep.para_set(0, 0, 2);
        ep.para_set(0, 0, 2);
    };
    // The click, then the events until the poll has given the link back,
    // then once more for the repaint of what it changed.
    auto poll = [&] {
        button->click();
        while (app().link_busy) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    // The simulated meter gives the same values at every poll, and a value
    // written again over itself changes nothing on the screen; a live meter's
    // values move. Before each timed poll (and untimed) the cells the poll
    // writes are emptied and the sheet painted so, so that the poll writes
    // and paints every one of its values, as with a live meter.
    Workbook& book = *rt->books().steady;
    struct At { int s, r, c; };
    std::vector<At> written;
    auto empty_written = [&] {
        for (const At& a : written) book.clear_cell(a.s, a.r, a.c);
        QCoreApplication::processEvents();
    };
    std::vector<double> took, wire, pauses, pause_cpu;
    int painted = 0, paints = 0;
    for (int i = 0; i < polls + 2; ++i) {
        if (i == 1) {
            Workbook fresh;
            realtime::build_steady_book(fresh);
            for (int sh = 1; sh <= book.sheet_count(); ++sh)
                for (int r = 1; r <= book.last_row(sh); ++r)
                    for (int c = 1; c <= book.last_col(sh); ++c)
                        if (!book.entry(sh, r, c).isEmpty() && book.entry(sh, r, c) != fresh.entry(sh, r, c))
                            written.push_back({sh, r, c});
        }
        empty_written();
        double t = bench::now_ms();
        const double cpu = bench::cpu_ms_of(CLOCK_THREAD_CPUTIME_ID);
        for (int k = 0; k < 8; ++k) platform::pump_wait(20);
        if (i >= 2) {
            pauses.push_back(bench::now_ms() - t);
            pause_cpu.push_back((bench::cpu_ms_of(CLOCK_THREAD_CPUTIME_ID) - cpu) / 8);
        }
        const int paints_before = sheet_paints.n;
        t = bench::now_ms();
        poll();
        const double p = bench::now_ms() - t;
        t = bench::now_ms();
        bare_exchanges();
        const double x = bench::now_ms() - t;
        if (i < 2) continue;  // warm-up
        took.push_back(p);
        wire.push_back(x);
        if (sheet_paints.n > paints_before) ++painted;
        paints += sheet_paints.n - paints_before;
    }
    const double paused = bench::median(pauses);
    const double beyond = bench::median(took) - paused;
    const double beyond_nominal = bench::median(took) - nominal;
    const double link = bench::median(wire) - paused;
    std::printf("pauses: 8 x 20 ms last %.2f ms timed bare (median; %.3f ms late each), %.3f ms of CPU each\n",
                paused, (paused - nominal) / 8, bench::median(pause_cpu));
    std::printf("poll through the main window: median %.2f ms in all, %.2f ms beyond its pauses as timed bare"
                " (%.2f ms), %.2f ms beyond the nominal %.0f ms; the steady-state sheet painted after %d of %d"
                " polls (%.1f paints a poll)\n",
                bench::median(took), beyond, paused, beyond_nominal, nominal, painted, int(took.size()),
                double(paints) / double(took.size()));
    std::printf("      the same 12 frames sent bare: %.2f ms, %.2f ms beyond the pauses (the link's part);"
                " %d cells written anew at each poll\n",
                bench::median(wire), link, int(written.size()));
    const bool all_painted = painted == int(took.size());
    bench::result(QStringLiteral("poll through the main window (召测稳态数据 clicked to its changes painted):"
                                 " time beyond its 8 pauses as timed bare, %1 ms (nominal %2)")
                      .arg(bench::num(paused, 1), bench::num(nominal, 0)),
                  QStringLiteral("%1 ms (beyond the nominal %2 ms: %3 ms; in the link %4 ms)%5")
                      .arg(bench::num(beyond, 1), bench::num(nominal, 0), bench::num(beyond_nominal, 1),
                           bench::num(link, 1),
                           all_painted ? QString() : QStringLiteral(", sheet not painted after every poll")),
                  QStringLiteral("<= 20 ms"), all_painted && beyond <= 20);

    // Under the repeating chime. The sound is switched by its icons, as the
    // user switches it; with it off the alarm stage stops the chime. Each
    // timed poll under the chime comes once its repetition runs (Timer3
    // started after the chime of the poll before).
    PcSpeakerBeeper speaker(QStringLiteral("/nonexistent/pcspkr"));  // no sound device
    app().beeper = &speaker;
    s.sim.with_model([](metersim::MeterModel& m) {
        m.load_scenario(testing_support::source_dir() + "/tools/metersim/scenarios/steady_over.json", nullptr);
    });
    app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
    app().alarm_enabled = true;
    auto set_sound = [&](bool on) {
        if (app().alarm_sound != on)
            w.findChild<QToolButton*>(on ? QStringLiteral("Image2_1") : QStringLiteral("Image2_0"))->click();
    };
    realtime::AlarmChime& chime = rt->chime();
    std::vector<double> calm, chimed;
    int repeating = 0;
    for (int i = 0; i < polls + 2; ++i) {
        set_sound(false);
        empty_written();
        double t = bench::now_ms();
        poll();
        const double c = bench::now_ms() - t;
        set_sound(true);
        poll();  // raises the alarms: the chime sounds and repeats
        while (chime.repeating() && !chime.timer3().isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        empty_written();
        t = bench::now_ms();
        poll();
        const double a = bench::now_ms() - t;
        if (chime.repeating()) ++repeating;
        if (i < 2) continue;  // warm-up
        calm.push_back(c);
        chimed.push_back(a);
    }
    set_sound(false);
    app().beeper = &s.beeper;
    const double added = bench::median(chimed) - bench::median(calm);
    std::printf("poll under the repeating chime: median %.2f ms, without the chime %.2f ms (%d polls each;"
                " the chime still repeating after %d of them)\n",
                bench::median(chimed), bench::median(calm), int(calm.size()), repeating);
    bench::result(QStringLiteral("poll through the main window while the alarm chime repeats (silent speaker):"
                                 " time beyond the same poll without the chime, %1 ms")
                      .arg(bench::num(bench::median(calm), 1)),
                  QStringLiteral("%1 ms (%2 ms under the chime)")
                      .arg(bench::num(added, 1), bench::num(bench::median(chimed), 1)),
                  QStringLiteral("<= 5 ms"), added <= 5);
    return 0;
}
