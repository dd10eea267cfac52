#pragma once
// The transient fetch on a clean line after an earlier fault (row 7), and
// the simulation's counts: every single fault on every frame of each job
// at each answer time (line_sim::run_singles), its runs, its violations by
// kind and the cases no rule tells apart. Virtual time.
#include "virtual_costs.h"

#include <sstream>

namespace bench::vline {

// 7. 召测瞬态数据 on a clean line after any earlier fault: as a clean fetch.
// The earlier job: a steady poll with each fault of the simulation on
// each of its frames, or a transient fetch with each fault on some of its
// frames (its first 12 and every 25th); then the line is let settle.
inline void transient_after_faults()
{
    const int answer = line_sim::kAnswerTimes[0];
    const JobRun& fresh = clean(Job::TransientFetch, answer).first;
    int cases = 0, other_count = 0, other_bytes = 0, failed = 0, other_values = 0;
    Worst off;
    std::string first_unlike;
    // The clean fetch after a clean earlier job and the same wait.
    std::map<std::pair<int, std::int64_t>, JobRun> refs;
    auto reference = [&](Job earlier, std::int64_t idle) -> const JobRun& {
        const auto key = std::make_pair(int(earlier), idle);
        if (const auto it = refs.find(key); it != refs.end()) return it->second;
        LineWorld ref(answer);
        ref.run(earlier);
        ref.idle(idle);
        return refs.emplace(key, ref.run(Job::TransientFetch)).first->second;
    };
    auto one = [&](Job earlier, int frame, const line_sim::FaultKind& k) {
        ++cases;
        LineWorld w(answer);
        w.run(earlier, {{frame, k.of_timeout(line_sim::job_timeout_ms(earlier))}});
        const std::int64_t idle = until_clean(w);
        const JobRun t = w.run(Job::TransientFetch);
        const JobRun& c = reference(earlier, idle);
        const std::string name = short_name(earlier) + ", frame " + std::to_string(frame) + " " + k.name;
        const bool count = t.frames.size() != c.frames.size();
        other_count += count;
        other_bytes += !count && t.frames != c.frames;
        failed += !t.said_success;
        other_values += t.filed != c.filed;
        if ((count || !t.said_success || t.filed != c.filed) && first_unlike.empty())
            first_unlike = name + ": " + std::to_string(t.frames.size()) + " frames, " +
                           (t.said_success ? "成功" : "failed");
        off.take(std::abs(t.ms() - c.ms()), name);
    };
    const int poll_frames = line_sim::clean_frames(Job::SteadyPoll, answer) + 3;
    for (int n = 1; n <= poll_frames; ++n)
        for (const line_sim::FaultKind& k : line_sim::fault_kinds()) one(Job::SteadyPoll, n, k);
    const int own = int(fresh.frames.size());
    for (int n = 1; n <= own; ++n)
        if (n <= 12 || n % 25 == 0)
            for (const line_sim::FaultKind& k : line_sim::fault_kinds()) one(Job::TransientFetch, n, k);
    std::printf("  7. transient fetch, clean: %zu frames (the lock, %zu, the release), %.0f ms; then after %d earlier "
                "faults (poll: every fault on frames 1-%d; fetch: on frames 1-12 and every 25th) and the line "
                "settled: %d with other frame counts, %d failed, %d other values%s%s; %d alike in count but not "
                "byte for byte; time off the clean fetch at worst %.2f ms (%s)\n",
                fresh.frames.size(), fresh.frames.size() - 2, fresh.ms(), cases, poll_frames, other_count, failed,
                other_values, first_unlike.empty() ? "" : ", first: ", cstr(first_unlike), other_bytes, off.value,
                cstr(off.where));
    const bool alike = other_count == 0 && failed == 0 && other_values == 0;
    result(row_name(7, "召测瞬态数据 on a clean line after an earlier fault: frames, and fetches not as a clean one"),
           QStringLiteral("%1 frames (%2 between lock and release); %3 of %4 not as clean")
               .arg(fresh.frames.size())
               .arg(fresh.frames.size() - 2)
               .arg(other_count + failed + other_values)
               .arg(cases),
           QStringLiteral("314 frames, as a clean fetch"), fresh.frames.size() - 2 == 314 && alike,
           QStringLiteral("none"));
}

// The simulation's counts, one line per job and answer time (the named
// cases and the first violations below it).
inline void simulation_counts(bool with_transient)
{
    std::printf("simulation (line_sim::run_singles: every single fault on every frame, the next job after 0, "
                "0.5, 3, 12 s; virtual time):\n");
    long runs = 0, violations = 0;
    for (const Job job : line_sim::all_jobs()) {
        if (job == Job::TransientFetch && !with_transient) continue;
        std::ostringstream line;
        line << "  " << line_sim::job_name(job) << ":";
        std::map<std::string, long> named;
        std::vector<std::string> examples;
        const double t0 = now_ms();
        for (const int a : answer_times()) {
            const line_sim::Tally t = line_sim::run_singles(job, a);
            runs += t.runs;
            violations += t.total_violations();
            line << " " << a << " ms " << t.runs << " runs " << t.total_violations() << " viol.";
            for (const auto& [k, n] : t.violations) line << " [" << k << ": " << n << "]";
            line << ";";
            for (const auto& [k, n] : t.named) named[k] += n;
            for (const std::string& e : t.examples)
                if (examples.size() < 2) examples.push_back(std::to_string(a) + " ms: " + e);
        }
        line << " (" << int((now_ms() - t0) / 1000 + 0.5) << " s to run)";
        std::printf("%s\n", line.str().c_str());
        if (!named.empty()) {
            std::ostringstream n;
            n << "     named:";
            for (const auto& [k, v] : named) n << " " << k << ": " << v << ";";
            std::printf("%s\n", n.str().c_str());
        }
        for (const std::string& e : examples) std::printf("     e.g. %s\n", e.c_str());
    }
    if (!with_transient)
        std::printf("  transient_fetch: not run here (its single faults, %d frames x 20 kinds, each with the next "
                    "fetch, at 4 answer times: over 50,000 fetches; GENTEST_BENCH_TRANSIENT=1 runs them)\n",
                    line_sim::clean_frames(Job::TransientFetch, line_sim::kAnswerTimes[0]) + 3);
    result(QStringLiteral("line simulation: single faults of every job at every answer time, violations (virtual "
                          "time)"),
           QStringLiteral("%1 of %2 runs").arg(violations).arg(runs), QStringLiteral("0"), violations == 0,
           QStringLiteral("none"));
}

}  // namespace bench::vline
