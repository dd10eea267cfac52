// Loading a stored record into the started, shown main window: a record with
// a 10,000-tick real-time log, a full three-phase wave recording and the six
// transient sheets (both sudden-load tests with their curves), saved through
// the record's own save; then timed from the load's confirmation to the
// window having drawn it. The figure is the first load of a session, the one
// the user waits for: each is made by a fresh start of this program (the
// files are warm from the save and the earlier starts, as they are on a
// bench used every day); the loads after it in the same session are shown
// for scale. Target: at most 0.3 s.
// Usage: bench_record_load_bench [sessions]
//   (child: --in-session HOME CONFIG)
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
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>
#include <QTime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

namespace {

const QString kSerial = QStringLiteral("BENCH-1");

// The program's main window on a home, as the program starts it.
struct Session {
    ScriptedDialogs dialogs;
    SettingsStore settings;
    meter::MeterLink link;
    MainWindow w;

    explicit Session(const QString& config)
        : settings(config + QStringLiteral("/gentest/settings.ini")), link({}, {nullptr, &settings, &dialogs})
    {
        app().dialogs = &dialogs;
        app().settings = &settings;
        meter::set_program_link(&link);
    }
    ~Session()
    {
        meter::set_program_link(nullptr);
        app().dialogs = nullptr;
        app().settings = nullptr;
    }
    bool start()
    {
        w.on_quit = [] {};
        install_subsystems(w);
        QString error;
        if (!w.start_up(&error)) {
            std::fprintf(stderr, "start-up: %s\n", qPrintable(error));
            return false;
        }
        w.show();
        QCoreApplication::processEvents();
        return true;
    }
    // ms from the load's confirmation to the window having drawn it; < 0 when it failed.
    double load()
    {
        dialogs.push(Answer::Ok);
        const double t0 = bench::now_ms();
        const auto outcome = w.records()->loader.load_record(kSerial);
        QCoreApplication::processEvents();  // the window draws what was loaded
        const double dt = bench::now_ms() - t0;
        if (outcome != records::RecordLoader::Outcome::Loaded) {
            std::fprintf(stderr, "the load failed: %s\n",
                         dialogs.messages().empty() ? "" : qPrintable(dialogs.messages().back()));
            return -1;
        }
        dialogs.clear();
        return dt;
    }
};

bool save_record(Session& s)
{
    records::RecordSession& r = *s.w.records();
    const QStringList t = {"GF-50", kSerial, "400", "50", "2", "200", "柴油机", "电子", "同步机",
                           "无刷", "0.8", "50.5", "20℃", "55%", "100kPa", "王五", "赵六"};
    for (int i = 0; i < t.size(); ++i) r.params.set_text(i, t[i]);
    fill_log(r.books.rt_log);
    r.books.tick_count = kTicks;
    fill_wave(r.books.data_book);
    fill_transients(r.books);
    s.dialogs.push(Answer::Cancel);
    r.lifecycle.isave_Click();
    if (app().new_record) {
        std::fprintf(stderr, "the record was not saved: %s\n",
                     s.dialogs.messages().empty() ? "" : qPrintable(s.dialogs.messages().back()));
        return false;
    }
    s.dialogs.clear();
    return true;
}

// A session of its own: the first load and three after it.
int session(const QString& home_dir, const QString& config)
{
    app().home = home_dir;
    Session s(config);
    if (!s.start()) return 1;
    for (int i = 0; i < 4; ++i) {
        const double ms = s.load();
        if (ms < 0) return 1;
        std::printf("LOAD %.3f\n", ms);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc > 3 && std::strcmp(argv[1], "--in-session") == 0) {
        qputenv("XDG_CONFIG_HOME", QByteArray(argv[3]));
        return session(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    const int sessions = argc > 1 ? std::atoi(argv[1]) : 7;
    QTemporaryDir tmp;
    const QString config = tmp.filePath(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    const QString home_dir = tmp.filePath(QStringLiteral("home"));
    QString error;
    if (!home::prepare(home_dir, home::factory_dir(), &error)) {
        std::fprintf(stderr, "home: %s\n", qPrintable(error));
        return 1;
    }
    app().home = home_dir;
    {
        Session s(config);
        if (!s.start() || !save_record(s)) return 1;
    }
    std::vector<double> first, later;
    for (int i = 0; i < sessions; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--in-session"), home_dir, config});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::fprintf(stderr, "a session failed (exit %d, %s)\n", p.exitCode(), p.exitStatus() == QProcess::CrashExit ? "crashed" : "ended");
            return 1;
        }
        int k = 0;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (line.startsWith("LOAD ")) (k++ == 0 ? first : later).push_back(line.mid(5).toDouble());
    }
    if (first.empty()) return 1;
    const double m = bench::median(first);
    std::printf("record load (10,000-tick log, three-phase wave recording, 6 transient sheets): first load of a"
                " session median %.0f ms (best %.0f, worst %.0f, %zu sessions); the loads after it %.0f ms\n",
                m, bench::quantile(first, 0), bench::quantile(first, 1), first.size(), bench::median(later));
    bench::result(QStringLiteral("record load, first of a session: 10,000-tick log, wave recording, 6 transient sheets"),
                  QStringLiteral("%1 s (later loads %2 s)").arg(bench::num(m / 1000, 2), bench::num(bench::median(later) / 1000, 2)),
                  QStringLiteral("<= 0.3 s"), m <= 300);
    return 0;
}
