// Years of records: homes of 100, 10,000 and 100,000 records (filled by
// tools/fillhome: one row of fdj and six workbooks each, the files hard
// links of one saved record), and what the user waits for in each:
//   - the record browser from a click on the toolbar's "查询" to the
//     browser drawn, and the program's peak resident size with it open
//     (target: at most 1 s and 200 MiB at 100,000 records);
//   - the program's start-up to its painted idle main window, and saving a
//     small new record from the toolbar's "保存" to the box that says it is
//     saved (targets: at 10,000 and 100,000 records at most 1.1x the time of
//     the home of 100).
// Every figure comes from fresh program processes, the homes taking turns,
// so a shared machine's drift moves the sizes alike; a start-up or save
// ratio is the median of the ratios of runs made side by side.
// Usage: bench_record_home_bench [runs of each kind, 9 unless given]
//   (children: --browser HOME | --program HOME | --save HOME)
#include "bench_report.h"
#include "app/entry.h"
#include "link/meter_link.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"
#include "records/record_session.h"
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace {

constexpr int kSizes[3] = {100, 10000, 100000};
// The windows measured are the child processes', on the offscreen platform.
const QString kChildPlatform = QStringLiteral("offscreen");
constexpr int kSaves = 5;  // saves per save child

void report(const char* what, double a, double b = 0, double c = 0)
{
    std::printf("%s %.3f %.0f %.0f\n", what, a, b, c);
    std::fflush(stdout);
}

// Starts the peak resident size afresh, so that the next peak is the one
// of what follows.
void reset_peak_rss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Reports once a widget of the window named `window` (or any main window
// when it is empty) has painted and the events queued meanwhile have run,
// then ends the process without shutting down: the time since t0 (with t0
// 0, the clock itself, for the parent to take its spawn time from), how
// far the resident size rose above rss_before at its peak, and the peak.
class PaintProbe : public QObject {
public:
    QString window;
    double t0 = 0;
    long rss_before = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (seen_ || e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        QWidget* w = static_cast<QWidget*>(o)->window();
        if (window.isEmpty() ? !qobject_cast<QMainWindow*>(w) : w->objectName() != window)
            return false;
        seen_ = true;
        QTimer::singleShot(0, [this] {
            const long peak = bench::peak_rss_bytes();
            report("READY", bench::now_ms() - t0, double(peak - rss_before), double(peak));
            std::_Exit(0);
        });
        return false;
    }

private:
    bool seen_ = false;
};

PaintProbe* probe = nullptr;

void install_probe()
{
    probe = new PaintProbe;
    qApp->installEventFilter(probe);
}

// The program's window on a home, started as the program starts it, with
// scripted boxes (answered with their default buttons unless queued).
int with_main_window(int argc, char** argv, const QString& home, const std::function<void(MainWindow&)>& act)
{
    QApplication qapp(argc, argv);
    QTemporaryDir config;
    ScriptedDialogs dialogs;
    SettingsStore settings(config.filePath(QStringLiteral("settings.ini")));
    meter::MeterLink link({}, {nullptr, &settings, &dialogs});
    AppState& st = app();
    st.home = home;
    st.dialogs = &dialogs;
    st.settings = &settings;
    meter::set_program_link(&link);
    MainWindow w;
    w.on_quit = [] {};
    install_subsystems(w);
    QString error;
    if (!w.start_up(&error)) {
        std::fprintf(stderr, "start-up: %s\n", qPrintable(error));
        return 1;
    }
    w.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    act(w);
    return QApplication::exec();
}

int browser_child(int argc, char** argv, const QString& home)
{
    return with_main_window(argc, argv, home, [](MainWindow& w) {
        probe = new PaintProbe;
        probe->window = QStringLiteral("frm_rpt");
        qApp->installEventFilter(probe);
        reset_peak_rss();
        probe->rss_before = bench::rss_bytes();
        probe->t0 = bench::now_ms();
        w.toolbar_button(6)->trigger();
    });
}

int save_child(int argc, char** argv, const QString& home)
{
    return with_main_window(argc, argv, home, [](MainWindow& w) {
        records::RecordSession& s = *w.records();
        for (int i = 0; i < kSaves; ++i) {
            s.lifecycle.data_new();
            // A new serial for every run, as each tested set brings its own.
            const QString serial = QStringLiteral("NEW%1-%2").arg(QCoreApplication::applicationPid()).arg(i);
            const QStringList t = {"GF-50", serial, "400", "50", "2", "200", "柴油机", "电子", "同步机",
                                   "无刷", "0.8", "50.5", "20℃", "55%", "100kPa", "王五", "赵六"};
            for (int k = 0; k < t.size(); ++k)
                s.params.set_text(k, t[k]);
            QCoreApplication::processEvents();
            static_cast<ScriptedDialogs&>(dialogs()).push(Answer::Cancel);  // no new test after it
            const double t0 = bench::now_ms();
            w.toolbar_button(4)->trigger();  // ends on the box that says it is saved
            const double dt = bench::now_ms() - t0;
            if (app().new_record) {
                const std::vector<QString> m = static_cast<ScriptedDialogs&>(dialogs()).messages();
                std::fprintf(stderr, "the record was not saved: %s\n", m.empty() ? "" : qPrintable(m.back()));
                std::_Exit(1);
            }
            report("SAVED", dt);
        }
        std::_Exit(0);
    });
}

struct Run {
    std::vector<double> ms, mem, peak;
};

// A child's figures; a start-up's time is counted from its spawn.
Run spawn(const char* self, const QStringList& args, const char* tag)
{
    QFile::remove(QDir(args.value(1)).filePath(QStringLiteral(".gentest.lock")));  // as after a normal exit
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double t0 = args[0] == QLatin1String("--program") ? bench::now_ms() : 0;
    p.start(QString::fromLocal8Bit(self), args);
    Run r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished(1000);
        return r;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith(tag)) {
            const QList<QByteArray> f = line.split(' ');
            r.ms.push_back(f.value(1).toDouble() - t0);
            r.mem.push_back(f.value(2).toDouble());
            r.peak.push_back(f.value(3).toDouble());
        }
    return r;
}

QString size_name(int n) { return QLocale(QLocale::English).toString(n); }

// The median of the ratios of runs side by side, each size against the 100.
double paired(const std::map<int, std::vector<double>>& v, int n)
{
    const std::vector<double>& a = v.at(n);
    const std::vector<double>& b = v.at(kSizes[0]);
    std::vector<double> r;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        r.push_back(a[i] / b[i]);
    return bench::median(r);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2) {
        const QString home = QString::fromLocal8Bit(argv[2]);
        if (std::strcmp(argv[1], "--program") == 0) {
            qAddPreRoutine(install_probe);
            char* args[] = {argv[0], const_cast<char*>("--home"), argv[2], nullptr};
            return run_program(3, args);
        }
        if (std::strcmp(argv[1], "--browser") == 0) return browser_child(1, argv, home);
        if (std::strcmp(argv[1], "--save") == 0) return save_child(1, argv, home);
    }

    QCoreApplication qapp(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    QTemporaryDir tmp;
    qputenv("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")).toUtf8());
    const QString fill = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fillhome"));
    std::map<int, QString> homes;
    for (int n : kSizes) {
        homes[n] = tmp.filePath(QStringLiteral("home%1").arg(n));
        const double t0 = bench::now_ms();
        if (QProcess::execute(fill, {QStringLiteral("--home"), homes[n], QStringLiteral("--records"),
                                     QString::number(n)}) != 0) {
            std::fprintf(stderr, "fillhome failed for %d records\n", n);
            return 1;
        }
        std::printf("home of %d records filled in %.1f s\n", n, (bench::now_ms() - t0) / 1000);
    }

    std::map<int, std::vector<double>> browse_ms, browse_mem, browse_peak, start_ms, save_ms;
    for (int n : kSizes) spawn(argv[0], {QStringLiteral("--program"), homes[n]}, "READY");  // warms the files
    for (int r = 0; r < runs; ++r)
        for (int n : kSizes) {
            const Run b = spawn(argv[0], {QStringLiteral("--browser"), homes[n]}, "READY");
            const Run p = spawn(argv[0], {QStringLiteral("--program"), homes[n]}, "READY");
            const Run s = spawn(argv[0], {QStringLiteral("--save"), homes[n]}, "SAVED");
            if (b.ms.empty() || p.ms.empty() || s.ms.empty()) {
                std::fprintf(stderr, "a run on the home of %d records failed\n", n);
                return 1;
            }
            browse_ms[n].push_back(b.ms[0]);
            browse_mem[n].push_back(b.mem[0]);
            browse_peak[n].push_back(b.peak[0]);
            start_ms[n].push_back(p.ms[0]);
            save_ms[n].push_back(bench::median(s.ms));
        }

    for (int n : kSizes) {
        const double ms = bench::median(browse_ms[n]), mib = bench::median(browse_mem[n]) / 1048576;
        const double peak = bench::median(browse_peak[n]) / 1048576;
        std::printf("%7d records: browser %.0f ms (quartiles %.0f-%.0f), +%.1f MiB (process peak %.0f MiB); "
                    "start-up %.0f ms "
                    "(quartiles %.0f-%.0f); save %.0f ms (quartiles %.0f-%.0f)\n",
                    n, ms, bench::quantile(browse_ms[n], 0.25), bench::quantile(browse_ms[n], 0.75), mib, peak,
                    bench::median(start_ms[n]), bench::quantile(start_ms[n], 0.25),
                    bench::quantile(start_ms[n], 0.75), bench::median(save_ms[n]),
                    bench::quantile(save_ms[n], 0.25), bench::quantile(save_ms[n], 0.75));
        bench::result(QStringLiteral("record browser opens, %1 records").arg(size_name(n)),
                      QStringLiteral("%1 s, process peak %2 MiB (+%3 MiB)")
                          .arg(bench::num(ms / 1000, 2), bench::num(peak, 0), bench::num(mib, 0)),
                      QStringLiteral("<= 1 s, <= 200 MiB"), ms <= 1000 && peak <= 200, kChildPlatform);
    }
    for (int n : {kSizes[1], kSizes[2]}) {
        const double r = paired(start_ms, n);
        bench::result(QStringLiteral("start-up, %1 records / 100").arg(size_name(n)),
                      QStringLiteral("%1 / %2 ms, paired %3x")
                          .arg(bench::num(bench::median(start_ms[n]), 0),
                               bench::num(bench::median(start_ms[kSizes[0]]), 0), bench::num(r, 2)),
                      QStringLiteral("<= 1.1x"), r <= 1.1, kChildPlatform);
    }
    for (int n : {kSizes[1], kSizes[2]}) {
        const double r = paired(save_ms, n);
        bench::result(QStringLiteral("saving a small record, %1 records / 100").arg(size_name(n)),
                      QStringLiteral("%1 / %2 ms, paired %3x")
                          .arg(bench::num(bench::median(save_ms[n]), 0),
                               bench::num(bench::median(save_ms[kSizes[0]]), 0), bench::num(r, 2)),
                      QStringLiteral("<= 1.1x"), r <= 1.1, kChildPlatform);
    }
    return 0;
}
