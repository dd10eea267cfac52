#pragma once
// What every benchmark shares: order statistics, the process's memory, and
// the one line per figure that scripts/bench gathers into its table:
//   RESULT<TAB>figure<TAB>measured<TAB>target<TAB>yes|no
// Everything else a benchmark prints is for the reader of its own output.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <vector>
#include <unistd.h>

namespace bench {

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

inline void result(const QString& figure, const QString& measured, const QString& target, bool met)
{
    std::printf("RESULT\t%s\t%s\t%s\t%s\n", qPrintable(figure), qPrintable(measured), qPrintable(target),
                met ? "yes" : "no");
    std::fflush(stdout);
}

inline QString num(double v, int decimals) { return QString::number(v, 'f', decimals); }

}  // namespace bench
