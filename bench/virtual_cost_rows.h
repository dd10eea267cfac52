#pragma once
// The meter link's cost rows measured on the virtual line (virtual time,
// bench/virtual_costs.h): each prints its detail and one RESULT row against
// its bound. The jobs: the steady poll (frm_main, 5000 ms time-out) and
// the setting test window's curve fetch (frm_chartzd, 1000 ms), at every
// answer time well inside their time-out; the test's start and stop for
// the writes; the transient fetch after earlier faults.
#include "virtual_costs.h"

#include <algorithm>
#include <cmath>

namespace bench::vline {

inline const Job kReadJobs[] = {Job::SteadyPoll, Job::CurveFetch};

inline QString row_name(int row, const char* what)
{
    return QStringLiteral("link %1: %2 (virtual time)").arg(row).arg(QString::fromUtf8(what));
}

// Every frame of the job's clean run that `pick` takes, at each answer
// time well inside the time-out, under each fault: fn(answer, frame
// index, frame, fault, clean run).
template <class Pick, class Fn>
void each_case(Job job, const std::vector<NamedFault>& faults, Pick pick, Fn fn)
{
    for (const int a : in_time(job)) {
        const JobRun& c = clean(job, a).first;
        for (std::size_t n = 1; n <= c.frames.size(); ++n) {
            const QByteArray& f = c.frames[n - 1];
            if (!pick(f)) continue;
            for (const NamedFault& nf : faults) fn(a, int(n), f, nf, c);
        }
    }
}
inline bool any_frame(const QByteArray&) { return true; }
inline bool read_frame(const QByteArray& f) { return !is_write(f); }

// 2. One lost request or reply of a read: its time-out and one answer.
inline void lost_read()
{
    for (const Job job : kReadJobs) {
        const bool poll = job == Job::SteadyPoll;
        const double bound = poll ? 5100 : 1100;
        Worst w;
        int failed = 0;
        each_case(job, lost(), read_frame, [&](int a, int n, const QByteArray& f, const NamedFault& nf, const JobRun& c) {
            LineWorld world(a);
            const JobRun r = world.run(job, {{n, nf.fault}});
            if (!r.said_success) ++failed;
            w.take(r.ms() - c.ms(), case_name(job, a, n, f, nf.name));
        });
        std::printf("  2. %s: worst +%.1f ms of %d cases (%s); jobs failed: %d\n", cstr(short_name(job)), w.value,
                    w.cases, cstr(w.where), failed);
        result(row_name(2, poll ? "one lost read request or reply, steady poll over a clean one"
                                : "one lost read request or reply, test window (frm_chartzd) over a clean run"),
               QStringLiteral("+%1 (worst of %2)").arg(ms_text(w.value)).arg(w.cases),
               poll ? QStringLiteral("<= +5.1 s") : QStringLiteral("<= +1.1 s"), w.value <= bound && failed == 0,
               QStringLiteral("none"));
    }
}

// 3. One lost write frame or echo: that job fails, the next job costs what
// a clean one costs once the write's frame has left the line; when it
// follows at once, its write to that register waits for the frame.
inline void lost_write()
{
    bool met = true;
    int all_cases = 0, all_failed = 0, unexpected = 0;
    Worst next_worst, at_once_over_wait;
    for (const Job job : {Job::SteadyPoll, Job::TestRun}) {
        Worst next, at_once, wait;
        int cases = 0, failed = 0, unlike = 0;
        std::vector<std::string> succeeded;
        each_case(job, lost(), is_write, [&](int a, int n, const QByteArray& f, const NamedFault& nf, const JobRun&) {
            const std::string name = case_name(job, a, n, f, nf.name);
            ++cases;
            LineWorld w1(a);
            const JobRun r = w1.run(job, {{n, nf.fault}});
            if (r.said_success) {
                if (!(job == Job::SteadyPoll && frame_name(f) == "W0=0")) ++unexpected;
                if (std::find(succeeded.begin(), succeeded.end(), frame_name(f)) == succeeded.end())
                    succeeded.push_back(frame_name(f));
            } else {
                ++failed;
            }
            const int waits = w1.link().write_wait_ms();
            const JobRun b = w1.run(job);
            at_once.take(b.ms() - clean(job, a, 0).next.ms(), name);
            wait.take(waits, name);
            at_once_over_wait.take(b.ms() - clean(job, a, 0).next.ms() - waits, name);
            LineWorld w2(a);
            w2.run(job, {{n, nf.fault}});
            const std::int64_t idle = until_clean(w2);
            const JobRun c = w2.run(job);
            const JobRun& ref = clean(job, a, idle).next;
            if (!c.said_success || c.frames != ref.frames) ++unlike;
            next.take(std::abs(c.ms() - ref.ms()), name);
            next_worst.take(std::abs(c.ms() - ref.ms()), name);
        });
        std::string ok;
        for (const std::string& s : succeeded) ok += (ok.empty() ? "" : ", ") + s;
        // The poll's release is best effort (realtime/realtime.cpp): its
        // lost echo leaves the poll's values and its "成功!".
        if (job == Job::SteadyPoll && !ok.empty()) ok += " (its release, best effort)";
        std::printf("  3. %s, %d cases: the job failed in %d%s%s; the next once the frame left the line: worst "
                    "%.2f ms off a clean one, %d not as clean; at once: worst +%.1f ms (its write waits up to %.0f "
                    "ms for the frame)\n",
                    cstr(short_name(job)), cases, failed, ok.empty() ? "" : ", not after a lost ", cstr(ok),
                    next.value, unlike, at_once.value, wait.value);
        met = met && unlike == 0 && next.value < 1;
        all_cases += cases;
        all_failed += failed;
    }
    result(row_name(3, "one lost write or echo: the next job once its frame has left the line, off a clean one"),
           QStringLiteral("%1 (worst of %2); the job failed in %3 of %4 (not after the poll's release)")
               .arg(ms_text(next_worst.value))
               .arg(next_worst.cases)
               .arg(all_failed)
               .arg(all_cases),
           QStringLiteral("== clean (< 1 ms); the job fails"), met && unexpected == 0, QStringLiteral("none"));
    result(row_name(3, "one lost write or echo: the next job at once (waits for the frame on the line), beyond the wait"),
           QStringLiteral("+%1 (worst of %2)").arg(ms_text(at_once_over_wait.value)).arg(at_once_over_wait.cases),
           QStringLiteral("<= +1 ms"), at_once_over_wait.value <= 1, QStringLiteral("none"));
}

// 4. One answer slow inside its time-out: its own slowness, +10 % at most.
inline void slow_inside()
{
    Worst ratio;
    int failed = 0;
    for (const Job job : kReadJobs)
        each_case(job, late(job, {0.25, 0.5}), any_frame,
                  [&](int a, int n, const QByteArray& f, const NamedFault& nf, const JobRun& c) {
                      const double slowness = nf.fault.ms - a;
                      if (slowness <= 0) return;
                      LineWorld world(a);
                      const JobRun r = world.run(job, {{n, nf.fault}});
                      if (!r.said_success) ++failed;
                      ratio.take((r.ms() - c.ms()) / slowness, case_name(job, a, n, f, nf.name));
                  });
    std::printf("  4. poll and curve fetch, every frame late 0.25T and 0.5T: worst %.4f x its slowness (%s); "
                "jobs failed: %d\n",
                ratio.value, cstr(ratio.where), failed);
    result(row_name(4, "one answer slow inside its time-out: cost / its slowness"),
           QStringLiteral("%1 (worst of %2)").arg(num(ratio.value, 4)).arg(ratio.cases), QStringLiteral("<= 1.10"),
           ratio.value <= 1.10 && failed == 0, QStringLiteral("none"));
}

// 5. A read's reply late beyond its time-out: its lateness and one answer.
// Apart: a reply that answers the read's own attempts (1.2T, 2T), and one
// later than all three (3.5T and more), which the read gives up before.
inline void late_beyond()
{
    const std::vector<double> within{1.2, 2}, beyond{3.5, 6, 15};
    for (const auto* group : {&within, &beyond}) {
        Worst ratio;
        std::map<std::string, Worst> by_kind;
        int failed = 0;
        for (const Job job : kReadJobs)
            each_case(job, late(job, *group), read_frame,
                      [&](int a, int n, const QByteArray& f, const NamedFault& nf, const JobRun& c) {
                          const double bound = (nf.fault.ms - a) + one_answer_ms(f, a);
                          LineWorld world(a);
                          const JobRun r = world.run(job, {{n, nf.fault}});
                          if (!r.said_success) ++failed;
                          const double x = (r.ms() - c.ms()) / bound;
                          const std::string name = case_name(job, a, n, f, nf.name);
                          ratio.take(x, name);
                          by_kind[nf.name.substr(5)].take(x, name);
                      });
        std::string kinds;
        for (const auto& [k, w] : by_kind) kinds += k + " " + QString::number(w.value, 'f', 2).toStdString() + ", ";
        std::printf("  5. late %s: worst %.3f x (lateness + one answer) (%s); by kind: %s; jobs failed: %d of %d\n",
                    group == &within ? "1.2T, 2T" : "3.5T, 6T, 15T", ratio.value, cstr(ratio.where),
                    kinds.substr(0, kinds.size() - 2).c_str(), failed, ratio.cases);
        result(row_name(5, group == &within
                               ? "a read's reply late 1.2T-2T: cost / (its lateness + one answer)"
                               : "a read's reply late 3.5T-15T (beyond its 3 attempts): cost / (its lateness + one answer)"),
               QStringLiteral("%1 (worst of %2)").arg(num(ratio.value, 3)).arg(ratio.cases), QStringLiteral("<= 1"),
               ratio.value <= 1, QStringLiteral("none"));
    }
}

// 6. A silent meter: no more than 1.05 x the time-outs it spans, for a read
// at the link and for a job at its end.
inline void silent_meter()
{
    Worst worst;
    auto silent = [] {
        std::vector<line_sim::SimFault> all;
        for (int n = 1; n <= 400; ++n) all.push_back({n, {LineFault::LostRequest}});
        return all;
    }();
    std::string detail;
    for (const char* window : {"frm_main", "frm_chartzd"}) {
        LineWorld world(line_sim::kAnswerTimes[0]);
        meter::LinkEndpoint ep = meter::LinkEndpoint::for_window(QString::fromLatin1(window), &world.link());
        world.line().set_standing({LineFault::LostRequest});
        const std::int64_t t0 = world.line().now_us();
        const int sent = world.line().sent();
        ep.TX(1, meter::blocks::steady_block_a.reg, meter::tp_single, 66);
        const double ms = double(world.line().now_us() - t0) / 1000;
        const int attempts = world.line().sent() - sent;
        const double r = ms / (attempts * ep.timeout_ms());
        worst.take(r, std::string("a read at the link, ") + window);
        char line[160];
        std::snprintf(line, sizeof line, "read %s: %d attempts %.0f ms = %.4f x; ", window, attempts, ms, r);
        detail += line;
    }
    for (const Job job : kReadJobs) {
        LineWorld world(line_sim::kAnswerTimes[0]);
        const int first = world.line().sent();
        const JobRun r = world.run(job, silent);
        const int t = line_sim::job_timeout_ms(job);
        const double x = r.ms() / (double(r.frames.size()) * t);
        worst.take(x, short_name(job) + " at its end");
        // The longest time from one frame sent to the next, beyond its time-out.
        const auto& rq = world.line().requests();
        double gap = 0;
        for (std::size_t k = std::size_t(first) + 1; k < rq.size(); ++k)
            gap = std::max(gap, double(rq[k].at_us - rq[k - 1].at_us) / 1000 - t);
        char line[200];
        std::snprintf(line, sizeof line, "%s: %zu frames %.0f ms = %.4f x (the longest wait between two beyond "
                      "the time-out %.0f ms); ", cstr(short_name(job)), r.frames.size(), r.ms(), x, gap);
        detail += line;
    }
    std::printf("  6. %s\n", detail.substr(0, detail.size() - 2).c_str());
    result(row_name(6, "a silent meter: time / the time-outs of the frames sent"),
           QStringLiteral("%1 (worst: %2)").arg(num(worst.value, 4), QString::fromStdString(worst.where)),
           QStringLiteral("<= 1.05"), worst.value <= 1.05, QStringLiteral("none"));
}

// 8. A repeated reply: the job's reads again at most. A copy that comes
// after another reply was taken is a proof: the job gives the line a
// quiet time (min(1000 ms, its time-out)) and reads again.
inline void repeated()
{
    Worst ratio, beyond_quiet, frames;
    int failed = 0;
    for (const Job job : kReadJobs)
        each_case(job, repeats(), any_frame, [&](int a, int n, const QByteArray& f, const NamedFault& nf, const JobRun& c) {
            LineWorld world(a);
            const JobRun r = world.run(job, {{n, nf.fault}});
            if (!r.said_success) ++failed;
            const std::string name = case_name(job, a, n, f, nf.name);
            int reads = 0;
            for (const QByteArray& g : c.frames) reads += is_write(g) ? 0 : 1;
            const double extra = r.ms() - c.ms();
            const double quiet = extra > 0 ? std::min(1000, line_sim::job_timeout_ms(job)) : 0;
            ratio.take(extra / c.ms(), name);
            beyond_quiet.take((extra - quiet) / c.ms(), name);
            frames.take(double(int(r.frames.size()) - int(c.frames.size())) / reads, name);
        });
    std::printf("  8. poll and curve fetch, every frame's reply repeated 0..300 ms after itself: worst cost %.3f x a "
                "clean run (%s), beyond the quiet time %.3f x (%s); frames beyond a clean run at worst %.2f x its "
                "reads; jobs failed: %d\n",
                ratio.value, cstr(ratio.where), beyond_quiet.value, cstr(beyond_quiet.where), frames.value, failed);
    result(row_name(8, "a repeated reply: cost / a clean run's (a read again: 1)"),
           QStringLiteral("%1 (worst of %2; %3 beyond the quiet time; frames %4 x its reads)")
               .arg(num(ratio.value, 3))
               .arg(ratio.cases)
               .arg(num(beyond_quiet.value, 3))
               .arg(num(frames.value, 2)),
           QStringLiteral("<= 1"), ratio.value <= 1 && frames.value <= 1 && failed == 0, QStringLiteral("none"));
}

}  // namespace bench::vline
