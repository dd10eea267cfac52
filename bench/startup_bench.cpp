// Start-up to the painted idle main window: the program itself
// (bin/gentest on a home of its own) against a bare Qt window with six docks
// and two charts, built as its own small program from Qt alone
// (bench_peer_bare_window). Each start is a fresh process; a probe loaded
// into both (LD_PRELOAD, bench_ready_probe) reports the time from the spawn
// to the first paint of the main window with the event loop gone idle after
// it (what a start moves behind its first paint still counts), and the peak
// resident memory. The two kinds take turns, and the two starts of a pair run
// on one processor. Targets: at most 1.3x the bare window's time, 1.5x its
// memory.
// Usage: bench_startup_bench [starts of each kind, 15 unless given]
#include "bench_report.h"
#include "platform/home.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sched.h>
#include <cstdio>
#include <cstdlib>

namespace {

// The starts measured run on the offscreen platform (set below).
const QString kChildPlatform = QStringLiteral("offscreen");

struct Start {
    double ms = -1;
    long rss = 0;
    int width = 0, height = 0;
};

// Each start here begins in a home without the single-copy lock file, as
// the first start of a home does (the lock itself goes with the process).
void remove_stale_lock(const QString& home_dir)
{
    QFile::remove(QDir(home_dir).filePath(QStringLiteral(".gentest.lock")));
}

// cpu: the processor the child is held to, or -1 for any.
Start spawn(const QString& program, const QStringList& args, const QProcessEnvironment& env, int cpu = -1)
{
    if (args.size() > 1 && args[0] == QLatin1String("--home"))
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
    p.start(program, args);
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
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), kChildPlatform);
    const QDir bin(testing_support::bin_dir());
    env.insert(QStringLiteral("LD_PRELOAD"), bin.filePath(QStringLiteral("libbench_ready_probe.so")));
    const QString gentest = bin.filePath(QStringLiteral("gentest"));
    const QString bare = bin.filePath(QStringLiteral("bench_peer_bare_window"));

    const QStringList program = {QStringLiteral("--home"), home_dir};
    const Start first = spawn(gentest, program, env);  // warms the files and the home
    if (first.ms < 0) {
        std::fprintf(stderr, "the program did not reach its painted main window\n");
        return 1;
    }
    const QStringList bare_args = {QString::number(first.width), QString::number(first.height)};
    spawn(bare, bare_args, env);
    // Each start of the program is compared with the bare start right after
    // it: the median of those ratios follows a machine whose speed drifts
    // (a shared host) better than a ratio of two medians does.
    std::vector<double> pm, bm, pr, br, ratio;
    // The two starts of a pair run on one processor: a virtual machine's
    // processors can differ in speed by a third from one moment to the next,
    // and a pair split across two of them compares the processors.
    for (int i = 0; i < starts; ++i) {
        const int cpu = sched_getcpu();
        const Start p = spawn(gentest, program, env, cpu);
        const Start b = spawn(bare, bare_args, env, cpu);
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
    bench::result(QStringLiteral("start-up of the program to its painted idle window / a bare Qt window"
                                 " with the same six docks and two charts (wall)"),
                  QStringLiteral("%1 / %2 ms, paired starts %3x")
                      .arg(bench::num(bench::median(pm), 0), bench::num(bench::median(bm), 0), bench::num(wall, 2)),
                  QStringLiteral("<= 1.3x"), wall <= 1.3, kChildPlatform);
    bench::result(QStringLiteral("start-up peak RSS / bare window"),
                  QStringLiteral("%1 / %2 MiB = %3x")
                      .arg(bench::num(bench::median(pr) / 1048576, 1), bench::num(bench::median(br) / 1048576, 1),
                           bench::num(rss, 2)),
                  QStringLiteral("<= 1.5x"), rss <= 1.5, kChildPlatform);
    return 0;
}
