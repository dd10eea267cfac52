// Speed of the steady-state poll as the user meets it: the program's main
// window at 1366x768 as it opens (the application set up as the program
// sets it up), its button 召测稳态数据 clicked, the events run until the
// poll has ended and what it changed is painted (the steady-state sheet in
// front, the status bar, the lamps), against the simulated meter on a pty
// without pacing: bench/steady_poll_clicks.h (its figure, the time beyond
// the link's prescribed pauses, target at most 20 ms). Also prints what one
// pause costs in processor time.
// Then one poll while the alarm chime repeats against one without it, in
// turns, the meter past every upper limit both times (so both write their
// alarm rows), the chime on the program's own speaker of a machine without
// a sound device, where the user hears nothing: its figure is what the
// chime adds to the poll (target: nothing to speak of, at most 5 ms).
// Usage: bench_realtime_bench [polls]
#include "app/application_setup.h"
#include "bench_report.h"
#include "platform/beeper.h"
#include "steady_poll_clicks.h"
#include "widgets/window_placement.h"

#include <QApplication>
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
    bench::SteadyPollClicks clicks(w);
    if (!clicks.ready()) {
        std::fprintf(stderr, "the poll button or the steady-state sheet is not on the window\n");
        return 1;
    }
    const int polls = argc > 1 ? std::atoi(argv[1]) : 30;
    bench::SteadyPollClicks::report(clicks.time(polls));
    auto poll = [&] { clicks.poll(); };
    auto empty_written = [&] { clicks.empty_written(); };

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
    realtime::AlarmChime& chime = clicks.realtime().chime();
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
