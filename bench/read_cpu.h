#pragma once
// The program's processor time per read: reads run back to back, the
// process's processor time over them (CLOCK_PROCESS_CPUTIME_ID) less the
// simulated meter's threads, which stand for a device outside the program.
// Used by bench_link_exchange and bench_link_costs.
#include "bench_report.h"

#include <functional>
#include <vector>

namespace bench {

struct ReadCpu {
    double wall_ms = 0;  // median of one read
    double cpu_ms = 0;   // per read
    int failures = 0;
};

// n reads by read() (true when it went well), after a few untimed.
inline ReadCpu read_cpu(int n, const std::vector<pid_t>& device_threads, const std::function<bool()>& read)
{
    ReadCpu r;
    for (int k = 0; k < 5; ++k) read();
    std::vector<double> wall;
    const double cpu = process_cpu_ms_without(device_threads);
    for (int k = 0; k < n; ++k) {
        const double t = now_ms();
        if (!read()) ++r.failures;
        wall.push_back(now_ms() - t);
    }
    r.cpu_ms = (process_cpu_ms_without(device_threads) - cpu) / n;
    r.wall_ms = median(wall);
    return r;
}

// The threads a start adds to this process (a simulated meter's).
inline std::vector<pid_t> threads_started_by(const std::function<bool()>& start, bool* ok)
{
    const std::vector<pid_t> before = thread_ids();
    *ok = start();
    std::vector<pid_t> added;
    for (pid_t t : thread_ids())
        if (std::find(before.begin(), before.end(), t) == before.end()) added.push_back(t);
    return added;
}

}  // namespace bench
