// Loading a stored record into the started, shown main window: a record with
// a 10,000-tick real-time log, a full three-phase wave recording and the six
// transient sheets (both sudden-load tests with their curves), saved through
// the record's own save; then timed from the load's confirmation to the
// window having drawn it (target: at most 0.3 s).
// Usage: bench_record_load_bench [loads]
#include "bench_report.h"
#include "link/endpoint.h"
#include "link/meter_link.h"
#include "perfreport/install.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/home.h"
#include "platform/settings_store.h"
#include "realtime/install.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "app/entry.h"
#include "support/fixtures.h"
#include "testcontrol/transient_fetch.h"
#include "waveform/recording_fetch.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTime>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTicks = 10000;

void fill_log(Workbook& log)
{
    const QTime start(8, 0, 0);
    for (int r = 1; r <= kTicks; ++r) {
        for (int c = 10; c >= 2; --c)
            log.set_text(1, r, c, QString::number(c < 5 ? 230 + (r % 7) * 0.25 : 50 + (r % 5) * 0.125, 'f', 2));
        log.set_text(1, r, 1, start.addSecs(r).toString(QStringLiteral("hh:mm:ss")));
    }
}

void fill_wave(Workbook& data)
{
    for (int p = 0; p < 3; ++p) {
        waveform::RecordingPhase ph;
        ph.phase = p;
        ph.count = waveform::kLbSamples;
        ph.max = 311.127f;
        ph.voltage.resize(waveform::kLbSamples);
        ph.current.resize(waveform::kLbSamples);
        for (int i = 0; i < waveform::kLbSamples; ++i) {
            const double a = 2 * M_PI * i / 512.0 + p * 2 * M_PI / 3;
            ph.voltage[std::size_t(i)] = float(311.127 * std::sin(a));
            ph.current[std::size_t(i)] = float(70.7107 * std::sin(a - 0.3));
        }
        waveform::lb_store(data, ph, 0);
    }
}

void fill_transients(records::RecordBooks& b)
{
    meter::LinkEndpoint ep = meter::LinkEndpoint::for_window(QStringLiteral("frm_main"));
    testcontrol::TransientFetch fetch(ep, {&b.tran_book, &b.print_book, &b.data_book}, {});
    for (auto kind : {testcontrol::SuddenKind::On, testcontrol::SuddenKind::Off}) {
        testcontrol::SuddenLoadData d;
        d.kind = kind;
        d.has_results = true;
        for (std::size_t i = 0; i < d.extreme.size(); ++i) d.extreme[i] = float(200 + i);
        d.count = 800;
        d.divisor = 1;
        for (int n = 0; n < 800; ++n) d.axis.push_back(n * 0.01);
        for (std::size_t ch = 0; ch < d.curves.size(); ++ch)
            for (int n = 0; n < 800; ++n)
                d.curves[ch].push_back(float((ch < 4 ? 400 : 50) * (1 - 0.2 * std::exp(-n / 80.0))));
        fetch.store(d);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const int loads = argc > 1 ? std::atoi(argv[1]) : 5;
    QTemporaryDir tmp;
    qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
    const QString home_dir = tmp.filePath(QStringLiteral("home"));
    QString error;
    if (!home::prepare(home_dir, home::factory_dir(), &error)) {
        std::fprintf(stderr, "home: %s\n", qPrintable(error));
        return 1;
    }
    ScriptedDialogs dialogs;
    SettingsStore settings(tmp.filePath(QStringLiteral("config/gentest/settings.ini")));
    meter::MeterLink link({}, {nullptr, &settings, &dialogs});
    AppState& st = app();
    st.home = home_dir;
    st.dialogs = &dialogs;
    st.settings = &settings;
    meter::set_program_link(&link);

    {
        MainWindow w;
        w.on_quit = [] {};
        install_subsystems(w);
        if (!w.start_up(&error)) {
            std::fprintf(stderr, "start-up: %s\n", qPrintable(error));
            return 1;
        }
        w.show();
        QCoreApplication::processEvents();
        records::RecordSession& s = *w.records();
        const QString serial = QStringLiteral("BENCH-1");
        const QStringList t = {"GF-50", serial, "400", "50", "2", "200", "柴油机", "电子", "同步机",
                               "无刷", "0.8", "50.5", "20℃", "55%", "100kPa", "王五", "赵六"};
        for (int i = 0; i < t.size(); ++i) s.params.set_text(i, t[i]);
        fill_log(s.books.rt_log);
        s.books.tick_count = kTicks;
        fill_wave(s.books.data_book);
        fill_transients(s.books);
        dialogs.push(Answer::Cancel);
        s.lifecycle.isave_Click();
        if (app().new_record) {
            std::fprintf(stderr, "the record was not saved: %s\n",
                         dialogs.messages().empty() ? "" : qPrintable(dialogs.messages().back()));
            return 1;
        }
        dialogs.clear();

        std::vector<double> ms;
        for (int i = 0; i < loads + 1; ++i) {
            dialogs.push(Answer::Ok);
            const double t0 = bench::now_ms();
            const auto outcome = s.loader.load_record(serial);
            QCoreApplication::processEvents();  // the window draws what was loaded
            const double dt = bench::now_ms() - t0;
            if (outcome != records::RecordLoader::Outcome::Loaded) {
                std::fprintf(stderr, "the load failed: %s\n",
                             dialogs.messages().empty() ? "" : qPrintable(dialogs.messages().back()));
                return 1;
            }
            dialogs.clear();
            if (i > 0) ms.push_back(dt);  // the first one warms the files
        }
        const double m = bench::median(ms);
        std::printf("record load (10,000-tick log, three-phase wave recording, 6 transient sheets): "
                    "median %.0f ms, best %.0f ms of %d\n",
                    m, bench::quantile(ms, 0), loads);
        bench::result(QStringLiteral("record load: 10,000-tick log, wave recording, 6 transient sheets"),
                      QStringLiteral("%1 s").arg(bench::num(m / 1000, 2)), QStringLiteral("<= 0.3 s"), m <= 300);
    }
    meter::set_program_link(nullptr);
    st.dialogs = nullptr;
    st.settings = nullptr;
    return 0;
}
