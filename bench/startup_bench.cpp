// Start-up to the painted idle main window, against a bare Qt window with
// six docks and two charts built here: each start is a fresh process (this
// program again), the two kinds take turns, and each reports the time from
// its spawn to the first paint of its main window with the queue emptied
// after it, and its peak resident memory. The two starts of a pair run on
// one processor. Targets: at most 1.5x the bare window's time and memory.
// Usage: bench_startup_bench [starts of each kind, 15 unless given]
//   (children: --program HOME | --bare WIDTH HEIGHT)
#include "bench_report.h"
#include "platform/home.h"
#include "app/entry.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>
#include <cmath>
#include <sched.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reports once the first main window has painted and the events queued
// meanwhile have run, then ends the process without shutting down.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!seen_ && e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (qobject_cast<QMainWindow*>(w) && w->isWindow()) {
                seen_ = true;
                const QSize size = w->size();
                QTimer::singleShot(0, [size] {
                    std::printf("READY %.3f %ld %d %d\n", bench::now_ms(), bench::peak_rss_bytes(),
                                size.width(), size.height());
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
        }
        return false;
    }

private:
    bool seen_ = false;
};

FirstPaint* probe = nullptr;

void install_probe()
{
    probe = new FirstPaint;
    qApp->installEventFilter(probe);
}

QChartView* chart(const QString& title)
{
    auto* c = new QChart;
    c->setTitle(title);
    auto* s = new QLineSeries;
    for (int i = 0; i < 20; ++i) s->append(i, 100 + 50 * std::sin(i / 3.0));
    c->addSeries(s);
    auto* ax = new QValueAxis;
    auto* ay = new QValueAxis;
    ay->setRange(0, 500);
    c->addAxis(ax, Qt::AlignBottom);
    c->addAxis(ay, Qt::AlignLeft);
    s->attachAxis(ax);
    s->attachAxis(ay);
    return new QChartView(c);
}

int bare(int argc, char** argv, int width, int height)
{
    QApplication qapp(argc, argv);
    install_probe();
    QMainWindow w;
    auto* centre = new QWidget;
    auto* a = chart(QStringLiteral("实时曲线"));
    auto* b = chart(QStringLiteral("波形曲线"));
    a->setParent(centre);
    b->setParent(centre);
    w.setCentralWidget(centre);
    a->setGeometry(0, 0, width / 2, height / 2);
    b->setGeometry(width / 2, 0, width / 2, height / 2);
    static const Qt::DockWidgetArea areas[6] = {Qt::LeftDockWidgetArea,  Qt::LeftDockWidgetArea,
                                                Qt::RightDockWidgetArea, Qt::RightDockWidgetArea,
                                                Qt::BottomDockWidgetArea, Qt::BottomDockWidgetArea};
    for (int i = 0; i < 6; ++i) {
        auto* d = new QDockWidget(QStringLiteral("窗格%1").arg(i + 1), &w);
        d->setWidget(new QLabel(QStringLiteral("内容%1").arg(i + 1)));
        w.addDockWidget(areas[i], d);
    }
    w.resize(width, height);
    w.show();
    return QApplication::exec();
}

struct Start {
    double ms = -1;
    long rss = 0;
    int width = 0, height = 0;
};

// A program start ends with _Exit and leaves its single-copy lock behind;
// a user's start follows a normal exit, which removes it. Each start here
// begins as the user's does.
void remove_stale_lock(const QString& home_dir)
{
    QFile::remove(QDir(home_dir).filePath(QStringLiteral(".gentest.lock")));
}

// cpu: the processor the child is held to, or -1 for any.
Start spawn(const char* self, const QStringList& args, const QProcessEnvironment& env, int cpu = -1)
{
    if (args.size() > 1 && args[0] == QLatin1String("--program"))
        remove_stale_lock(args[1]);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    if (cpu >= 0)
        p.setChildProcessModifier([cpu] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
        });
    const double t0 = bench::now_ms();
    p.start(QString::fromLocal8Bit(self), args);
    Start s;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        return s;
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("READY ")) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() >= 5) {
                s.ms = f[1].toDouble() - t0;
                s.rss = f[2].toLong();
                s.width = f[3].toInt();
                s.height = f[4].toInt();
            }
        }
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && std::strcmp(argv[1], "--program") == 0) {
        qAddPreRoutine(install_probe);
        char* args[] = {argv[0], const_cast<char*>("--home"), argv[2], nullptr};
        return run_program(3, args);
    }
    if (argc > 3 && std::strcmp(argv[1], "--bare") == 0) return bare(1, argv, std::atoi(argv[2]), std::atoi(argv[3]));

    QCoreApplication qapp(argc, argv);
    const int starts = argc > 1 ? std::atoi(argv[1]) : 15;
    QTemporaryDir tmp;
    const QString home_dir = tmp.filePath(QStringLiteral("home"));
    QString error;
    if (!home::prepare(home_dir, home::factory_dir(), &error)) {
        std::fprintf(stderr, "home: %s\n", qPrintable(error));
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QStringList program = {QStringLiteral("--program"), home_dir};
    const Start first = spawn(argv[0], program, env);  // warms the files and the home
    if (first.ms < 0) {
        std::fprintf(stderr, "the program did not reach its painted main window\n");
        return 1;
    }
    const QStringList bare_args = {QStringLiteral("--bare"), QString::number(first.width),
                                   QString::number(first.height)};
    spawn(argv[0], bare_args, env);
    // Each start of the program is compared with the bare start right after
    // it: the median of those ratios follows a machine whose speed drifts
    // (a shared host) better than a ratio of two medians does.
    std::vector<double> pm, bm, pr, br, ratio;
    // The two starts of a pair run on one processor: a virtual machine's
    // processors can differ in speed by a third from one moment to the next,
    // and a pair split across two of them compares the processors.
    for (int i = 0; i < starts; ++i) {
        const int cpu = sched_getcpu();
        const Start p = spawn(argv[0], program, env, cpu);
        const Start b = spawn(argv[0], bare_args, env, cpu);
        if (p.ms < 0 || b.ms < 0) continue;
        pm.push_back(p.ms);
        ratio.push_back(p.ms / b.ms);
        bm.push_back(b.ms);
        pr.push_back(double(p.rss));
        br.push_back(double(b.rss));
    }
    if (pm.empty()) return 1;
    const double wall = bench::median(ratio);
    const double rss = bench::median(pr) / bench::median(br);
    std::printf("start-up to the painted main window (%dx%d): program %.0f ms, bare window %.0f ms (medians of %zu);"
                " paired starts %.2fx (quartiles %.2f-%.2f)\n",
                first.width, first.height, bench::median(pm), bench::median(bm), pm.size(), wall,
                bench::quantile(ratio, 0.25), bench::quantile(ratio, 0.75));
    std::printf("peak resident memory: program %.1f MiB, bare window %.1f MiB\n", bench::median(pr) / 1048576,
                bench::median(br) / 1048576);
    bench::result(QStringLiteral("start-up to the painted idle main window / bare window (wall)"),
                  QStringLiteral("%1 / %2 ms, paired starts %3x")
                      .arg(bench::num(bench::median(pm), 0), bench::num(bench::median(bm), 0), bench::num(wall, 2)),
                  QStringLiteral("<= 1.5x"), wall <= 1.5);
    bench::result(QStringLiteral("start-up peak RSS / bare window"),
                  QStringLiteral("%1 / %2 MiB = %3x")
                      .arg(bench::num(bench::median(pr) / 1048576, 1), bench::num(bench::median(br) / 1048576, 1),
                           bench::num(rss, 2)),
                  QStringLiteral("<= 1.5x"), rss <= 1.5);
    return 0;
}
