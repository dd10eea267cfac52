#pragma once
// What the line's faults cost the program's jobs, on the virtual line
// (support/line_sim): the meter model, the program's own link and jobs, a
// virtual clock. Every figure is virtual time, the same on every machine.
// Each case runs in a world of its own, set against a clean run of the same
// job at the same answer time: one fault on one frame (its place among the
// frames the job sends, from 1), the job's cost over the clean run.
#include "bench_report.h"
#include "link/frames.h"
#include "link/register_map.h"
#include "support/line_sim/fault_runs.h"

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

namespace bench::vline {

using line_sim::Job;
using line_sim::JobRun;
using line_sim::LineWorld;
using metersim::LineFault;

// The virtual line's speed (LineWorld's).
inline constexpr int kBaud = 9600;
// The answer times of the simulation (fault_runs.h).
inline const std::vector<int>& answer_times()
{
    static const std::vector<int> t(std::begin(line_sim::kAnswerTimes), std::end(line_sim::kAnswerTimes));
    return t;
}
// The answer times at which a job's costs are bound: well inside its
// window's time-out (as the simulation bounds them).
inline std::vector<int> in_time(Job job)
{
    std::vector<int> out;
    for (int a : answer_times())
        if (2 * a < line_sim::job_timeout_ms(job)) out.push_back(a);
    return out;
}

inline bool is_write(const QByteArray& f) { return f.size() > 1 && std::uint8_t(f[1]) == meter::fn_write; }
inline int registers(const QByteArray& f) { return f.size() > 5 ? (std::uint8_t(f[4]) << 8) | std::uint8_t(f[5]) : 0; }
inline int first_register(const QByteArray& f)
{
    return f.size() > 3 ? (std::uint8_t(f[2]) << 8) | std::uint8_t(f[3]) : 0;
}
inline int reply_bytes(const QByteArray& f) { return is_write(f) ? 8 : 5 + 2 * registers(f); }
inline double wire_ms(int bytes) { return bytes * 10.0 * 1000.0 / kBaud; }
// One answer of the meter to frame f: the form's longest pause before an
// attempt, the request and the reply on the wire, the meter's answer time.
inline double one_answer_ms(const QByteArray& f, int answer_ms)
{
    return 60 + wire_ms(int(f.size())) + answer_ms + wire_ms(reply_bytes(f));
}
// "R30x66" / "W0=128": a frame in a few characters (a one-register
// write with its value).
inline std::string frame_name(const QByteArray& f)
{
    if (!is_write(f)) return "R" + std::to_string(first_register(f)) + "x" + std::to_string(registers(f));
    std::string name = "W" + std::to_string(first_register(f));
    if (registers(f) == 1 && f.size() > 8) name += "=" + std::to_string((std::uint8_t(f[7]) << 8) | std::uint8_t(f[8]));
    return name;
}
inline std::string short_name(Job j)
{
    switch (j) {
    case Job::SteadyPoll: return "poll";
    case Job::CurveFetch: return "curve fetch";
    case Job::TestRun: return "test start/stop";
    case Job::TransientFetch: return "transient fetch";
    default: return line_sim::job_name(j);
    }
}

// A clean run of the job in a fresh world, and the next one after `gap`.
inline const line_sim::Reference& clean(Job job, int answer_ms, std::int64_t gap = 0)
{
    return line_sim::reference(job, answer_ms, static_cast<int>(gap));
}

// Time goes by until the meter owes nothing and the link has no frame on
// the line: the line is clean again. The time it took, in ms.
inline std::int64_t until_clean(LineWorld& w, std::int64_t most = 120000)
{
    std::int64_t idle = 0;
    while ((!w.line().owes_nothing() || w.link().frames_on_line() > 0) && idle < most) {
        w.idle(10);
        idle += 10;
    }
    return idle;
}

// The largest of a figure over the cases, with the case that gave it.
struct Worst {
    double value = -1e300;
    std::string where;
    int cases = 0;
    void take(double v, const std::string& w)
    {
        ++cases;
        if (v > value) {
            value = v;
            where = w;
        }
    }
};

inline std::string case_name(Job job, int answer_ms, int frame, const QByteArray& f, const std::string& fault)
{
    return short_name(job) + " " + std::to_string(answer_ms) + " ms, frame " + std::to_string(frame) + " "
           + frame_name(f) + " " + fault;
}

// The faults of one kind on one frame, each named.
struct NamedFault {
    std::string name;
    LineFault fault;
};
inline std::vector<NamedFault> lost()
{
    return {{"request lost", {LineFault::LostRequest}}, {"reply lost", {LineFault::LostReply}}};
}
inline std::vector<NamedFault> late(Job job, const std::vector<double>& timeouts)
{
    std::vector<NamedFault> out;
    const int t = line_sim::job_timeout_ms(job);
    for (const bool in_turn : {true, false})
        for (const double k : timeouts) {
            char name[64];
            std::snprintf(name, sizeof name, "late %gT %s", k, in_turn ? "in turn" : "out of turn");
            out.push_back({name, {LineFault::Late, int(k * t + 0.5), in_turn}});
        }
    return out;
}
inline std::vector<NamedFault> repeats()
{
    std::vector<NamedFault> out;
    for (const int ms : {0, 20, 60, 150, 300})
        out.push_back({"repeated after " + std::to_string(ms) + " ms", {LineFault::Repeat, ms}});
    return out;
}

inline QString ms_text(double ms) { return num(ms, 1) + QStringLiteral(" ms"); }
inline const char* cstr(const std::string& s) { return s.c_str(); }

}  // namespace bench::vline
