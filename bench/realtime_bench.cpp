// Speed of the steady-state road:
//  1. one complete poll (button click to sheet, displays and phasor drawn)
//     against the simulated meter on a pty without pacing; median time
//     beyond the link's prescribed pauses (20 ms before each of the 8 reads);
//  2. periodic inspection's chart and log append over 10,000 ticks: the time
//     of the last ticks' append and the memory per point.
#include "link/endpoint.h"
#include "metersim/meter_sim.h"
#include "platform/app_state.h"
#include "platform/beeper.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"
#include "platform/workbook.h"
#include "realtime/panes.h"
#include "realtime/phasor.h"
#include "realtime/realtime.h"
#include "realtime/rt_chart.h"
#include "realtime/steady_sheet.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

long rss_bytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ScriptedDialogs dialogs;
    app().dialogs = &dialogs;
    RecordingBeeper beeper;
    app().beeper = &beeper;

    metersim::MeterSim sim;
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    sim.with_model([&](metersim::MeterModel& m) {
        m.load_scenario(testing_support::source_dir() + "/tools/metersim/scenarios/steady.json", &error);
    });
    QTemporaryDir tmp;
    SettingsStore settings(tmp.filePath(QStringLiteral("bench.ini")));
    settings.set_port_device(1, sim.device());
    app().settings = &settings;
    meter::MeterLink link([] { return meter::LinkSettings{}; });
    app().meter_link = &link;

    QWidget main;
    app().press_parent = &main;
    auto* vi = new realtime::VirtualInstrumentPane(&main);
    auto* rtp = new realtime::RtChartPane(&main);
    auto* panel = new realtime::TestControlPanel(&main);
    vi->resize(900, 600);
    rtp->resize(900, 500);
    realtime::Realtime rt(vi, rtp, panel);
    realtime::Realtime::Host h;
    h.station_text = [] { return QStringLiteral(" 1"); };
    rt.set_host(h);
    realtime::build_steady_book(*rt.books().steady);
    app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};

    const int polls = argc > 1 ? std::atoi(argv[1]) : 30;
    const double prescribed = 8 * 20.0;
    // Polls and bare exchanges alternate, so that the machine's load weighs
    // on both alike; the difference is the poll's own work and drawing.
    auto bare_exchanges = [&] {
        meter::LinkEndpoint& ep = rt.endpoint();
        ep.para_set(0, 128, 2);
        ep.para_set(0, 128, 2);
        for (const auto& r : realtime::steady_reads) ep.TX(1, r.reg, r.type, r.count);
        ep.para_set(0, 0, 2);
        ep.para_set(0, 0, 2);
    };
    std::vector<double> ms, wire, own;
    for (int i = 0; i < polls; ++i) {
        QElapsedTimer t;
        t.start();
        panel->xpcmdbutton1_0->click();
        vi->grab();  // the displays and the phasor diagram drawn
        const double p = t.nsecsElapsed() / 1e6;
        t.restart();
        bare_exchanges();
        const double w = t.nsecsElapsed() / 1e6;
        ms.push_back(p);
        wire.push_back(w);
        own.push_back(p - w);
    }
    std::sort(own.begin(), own.end());
    std::sort(wire.begin(), wire.end());
    std::vector<double> draw;
    for (int i = 0; i < polls; ++i) {
        QElapsedTimer t;
        t.start();
        vi->grab();
        draw.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(draw.begin(), draw.end());
    std::printf("draw: the virtual instrument pane (LEDs, waveform chart, phasor) renders in %.2f ms (median)\n",
                draw[draw.size() / 2]);
    std::printf("wire: the poll's 12 frames alone take %.2f ms (median)\n", wire[wire.size() / 2]);
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double w = wire[wire.size() / 2];
    std::printf("poll: median %.2f ms total, %.2f ms beyond the %.0f ms of prescribed pauses (target < 15);\n"
                "      of that, %.2f ms are the link's own exchanges and %.2f ms the poll's work and drawing\n",
                median, median - prescribed, prescribed, w - prescribed, own[own.size() / 2]);

    const int ticks = 10000;
    auto pct = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v[static_cast<std::size_t>(q * (v.size() - 1))];
    };
    long before = rss_bytes();
    std::vector<double> last;
    for (int i = 1; i <= ticks; ++i) {
        QElapsedTimer t;
        t.start();
        rt.log_tick();
        if (i > ticks - 500) last.push_back(t.nsecsElapsed() / 1e6);
        if (i % 10 == 0) QCoreApplication::processEvents();  // the chart repaints between ticks
    }
    QCoreApplication::processEvents();
    long after = rss_bytes();
    std::printf("inspection: chart+log append over the last 500 of %d ticks: median %.3f ms, "
                "95%% %.3f ms, worst %.3f ms (target < 2)\n",
                ticks, pct(last, 0.5), pct(last, 0.95), pct(last, 1.0));
    std::printf("memory: chart and log together %.1f bytes per point\n", double(after - before) / ticks);

    // The chart's own share: a second chart fed the same 10,000 points.
    realtime::RtChart chart;
    chart.resize(800, 400);
    before = rss_bytes();
    realtime::ChartPoint p{};
    for (int i = 1; i <= ticks; ++i) {
        for (std::size_t k = 0; k < p.size(); ++k) p[k] = static_cast<float>(i % 500 + k);
        chart.append(QStringLiteral("12:%1:%2").arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0')), p);
        if (i == 1000) chart.set_points_shown(200);
        if (i == 10000) chart.set_points_shown(1000);
    }
    after = rss_bytes();
    std::printf("memory: real-time chart %.1f bytes per point (target < 200)\n",
                double(after - before) / ticks);
    app().meter_link = nullptr;
    app().settings = nullptr;
    sim.stop();
    return 0;
}
