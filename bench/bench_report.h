#pragma once
// What every benchmark shares: order statistics, the process's memory and
// processor time, and the one line per figure that scripts/bench gathers
// into its table:
//   RESULT<TAB>figure<TAB>measured<TAB>target<TAB>yes|no<TAB>platform
// Everything else a benchmark prints is for the reader of its own output.
#include <QByteArray>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <sys/types.h>
#include <vector>
#include <unistd.h>

namespace bench {

// Counts the paints of the widgets it watches.
class PaintCount : public QObject {
public:
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++n;
        return false;
    }
};

inline double quantile(std::vector<double> v, double q)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * double(v.size() - 1) + 0.5)];
}

inline double median(const std::vector<double>& v) { return quantile(v, 0.5); }

inline double now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when unknown.
inline long status_bytes(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLong() * 1024;
    return 0;
}

// Resident memory now, to the page (finer than status_bytes).
inline long rss_bytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

inline long peak_rss_bytes() { return status_bytes("VmHWM"); }

// Bytes the allocator has handed out and not had back (small chunks with
// their headers, plus mapped blocks): unlike the resident size, freed
// memory that stays with the process does not count.
inline long heap_bytes()
{
    const struct mallinfo2 m = mallinfo2();
    return long(m.uordblks + m.hblkhd);
}

// The threads of this process, by their kernel ids.
inline std::vector<pid_t> thread_ids()
{
    std::vector<pid_t> ids;
    for (const QString& name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.push_back(static_cast<pid_t>(name.toInt()));
    return ids;
}

inline double cpu_ms_of(clockid_t clock)
{
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) return 0;
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Processor time of one thread of this process, to the nanosecond. The
// kernel names a thread's clock by its id in this form (the one
// pthread_getcpuclockid hands out), so a thread started by a library, whose
// pthread_t the caller never sees, can be read too.
inline double thread_cpu_ms(pid_t tid)
{
    return cpu_ms_of(static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6));
}

// Processor time of the whole process but the given threads (the simulated
// meter's, which stands for a device outside the program).
inline double process_cpu_ms_without(const std::vector<pid_t>& others)
{
    double ms = cpu_ms_of(CLOCK_PROCESS_CPUTIME_ID);
    for (pid_t t : others) ms -= thread_cpu_ms(t);
    return ms;
}

// The platform the figure's windows ran on: the Qt platform of this
// process, "none" where the figure shows no window.
inline QString platform()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::platformName()
                                                                          : QStringLiteral("none");
}

inline void result(const QString& figure, const QString& measured, const QString& target, bool met,
                   const QString& where = platform())
{
    std::printf("RESULT\t%s\t%s\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(measured), qPrintable(target),
                met ? "yes" : "no", qPrintable(where));
    std::fflush(stdout);
}

inline QString num(double v, int decimals) { return QString::number(v, 'f', decimals); }

}  // namespace bench
