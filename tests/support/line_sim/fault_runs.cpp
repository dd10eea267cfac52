#include "support/line_sim/fault_runs.h"

#include <climits>
#include <cstdlib>

#include "link/frames.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

namespace line_sim {

using metersim::LineFault;

LineFault FaultKind::of_timeout(int timeout_ms) const
{
    LineFault f = fault;
    if (f.kind == LineFault::Late) f.ms = static_cast<int>(std::lround(timeouts * timeout_ms));
    return f;
}

const std::vector<FaultKind>& fault_kinds()
{
    static const std::vector<FaultKind> kinds = [] {
        std::vector<FaultKind> k;
        k.push_back({"lost request", {LineFault::LostRequest}});
        k.push_back({"lost reply", {LineFault::LostReply}});
        for (const bool in_turn : {true, false})
            for (const double t : {0.5, 1.2, 2.0, 3.5, 6.0, 15.0}) {
                std::ostringstream name;
                name << "late " << t << "T " << (in_turn ? "in turn" : "out of turn");
                k.push_back({name.str(), {LineFault::Late, 0, in_turn}, t});
            }
        for (const int ms : {0, 20, 60, 150, 300})
            k.push_back({"repeated after " + std::to_string(ms) + " ms", {LineFault::Repeat, ms}});
        k.push_back({"garbled", {LineFault::Garbled}});
        return k;
    }();
    return kinds;
}

void Tally::violation(const std::string& kind, const std::string& what)
{
    ++violations[kind];
    if (examples.size() < 12) examples.push_back(kind + ": " + what);
}

void Tally::add(const Tally& o)
{
    runs += o.runs;
    for (const auto& [k, n] : o.violations) violations[k] += n;
    for (const auto& [k, n] : o.named) named[k] += n;
    for (const std::string& e : o.examples)
        if (examples.size() < 12) examples.push_back(e);
}

long Tally::total_violations() const
{
    long n = 0;
    for (const auto& [k, v] : violations) n += v;
    return n;
}

std::string Tally::summary() const
{
    std::ostringstream o;
    o << runs << " runs, " << total_violations() << " violations";
    for (const auto& [k, n] : violations) o << "\n  " << k << ": " << n;
    for (const auto& [k, n] : named) o << "\n  named: " << k << ": " << n;
    for (const std::string& e : examples) o << "\n  e.g. " << e;
    return o.str();
}

std::string Case::name() const
{
    std::ostringstream o;
    o << job_name(job) << ", answered in " << answer_ms << " ms";
    for (std::size_t k = 0; k < faults.size(); ++k)
        o << ", frame " << faults[k].frame << " " << (k < kinds.size() ? kinds[k]->name : "?");
    o << ", next job after " << gap_ms << " ms";
    return o.str();
}

// A clean run, then the next one after the gap.
const Reference& reference(Job job, int answer_ms, int gap_ms)
{
    static std::map<std::tuple<int, int, int>, Reference> cache;
    const auto key = std::make_tuple(static_cast<int>(job), answer_ms, gap_ms);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    LineWorld w(answer_ms);
    Reference r;
    r.first = w.run(job);
    w.idle(gap_ms);
    r.next = w.run(job);
    return cache.emplace(key, std::move(r)).first->second;
}

namespace {

bool is_write(const QByteArray& f) { return f.size() > 1 && static_cast<std::uint8_t>(f[1]) == meter::fn_write; }

// A reply's wire time and a frame's, at most (the longest frames of the jobs).
constexpr double kWireMs = 300;
constexpr double kPauseMs = 60;
// A job read again once: its reads may take spans of a register more.
constexpr double kRerun = 2.02;

// What a single fault may cost the job it hits, beyond a clean run.
double bound_ms(const FaultKind& k, Job job, int answer_ms, double clean_ms, bool on_write)
{
    const double t = job_timeout_ms(job);
    // A write whose echo did not come in its time stays on the line one
    // time-out more (two after it was sent): the job's next write to its
    // register waits for it.
    if (on_write && k.fault.kind != LineFault::Repeat && (k.fault.kind != LineFault::Late || k.timeouts >= 1))
        return bound_ms(k, job, answer_ms, clean_ms, false) + 1.1 * t;
    switch (k.fault.kind) {
    case LineFault::LostRequest:
    case LineFault::LostReply:
    case LineFault::Garbled: return clean_ms + 1.05 * t + kPauseMs + answer_ms + kWireMs;
    case LineFault::Late: {
        const double late = k.timeouts * t;
        if (k.timeouts < 1) return clean_ms + 1.1 * late + 5;
        // Later than the read's attempts outlast, in turn: the meter holds
        // every request sent meanwhile, answers them all when it goes on,
        // and those past their frame's time on the line put the job's
        // reads in doubt once.
        if (k.fault.in_turn && k.timeouts >= 3)
            return kRerun * clean_ms + late + (k.timeouts + 2) * (answer_ms + kWireMs) + 1000;
        // Later than its frame's time on the line, out of turn: the read's
        // next attempt gets its own answer, and the late reply, one that
        // nothing asked for, has the job read again once.
        if (!k.fault.in_turn && k.timeouts > 2)
            return kRerun * clean_ms + t + kPauseMs + answer_ms + kWireMs + 1000;
        return clean_ms + late + 2 * (answer_ms + kWireMs);
    }
    case LineFault::Repeat: return kRerun * clean_ms + 1000 + kWireMs;
    default: return clean_ms;
    }
}

// got's values against a clean run's on a prompt meter (values depend on
// no timing), its writes against a clean run's at its own answer time.
void check_run(const JobRun& got, const JobRun& prompt, const JobRun& clean, const Vouching& v, const char* which,
               Tally& t, const std::string& name)
{
    const std::string tag = std::string(which);
    if (v.wrong > 0) t.violation("reply of another frame vouched (" + tag + ")", name + ": " + v.first.toStdString());
    if (v.named_lost > 0) t.named["a copy taken, its frame's own reply lost"] += v.named_lost;
    if (v.named_after > 0) t.named["its frame's own reply after the verdict"] += v.named_after;
    const bool named = v.named_lost + v.named_after > 0;
    const bool as_clean = got.filed == prompt.filed;
    for (const auto& [key, value] : got.filed) {
        if (as_clean) break;
        const auto it = prompt.filed.find(key);
        if (it == prompt.filed.end() || it->second != value) {
            if (named)
                ++t.named["a value filed in a named case"];
            else
                t.violation("value not its own filed (" + tag + ")",
                            name + ": " + key.toStdString() + " = " + value.toStdString() + ", clean "
                                + (it == prompt.filed.end() ? std::string("none") : it->second.toStdString()));
            break;
        }
    }
    if (got.said_success && !as_clean && !named)
        t.violation("成功 for values not all its own (" + tag + ")", name);
    for (const QByteArray& f : got.frames)
        if (is_write(f) && got.writes_heard(f) > clean.writes_heard(f)) {
            t.violation("write sent twice (" + tag + ")", name + ": " + meter::hex(f).toStdString());
            break;
        }
}

}  // namespace

int clean_frames(Job job, int answer_ms) { return static_cast<int>(reference(job, answer_ms, 0).first.frames.size()); }

std::vector<int> edge_frames(Job job, int answer_ms, int limit)
{
    const std::vector<QByteArray>& f = reference(job, answer_ms, 0).first.frames;
    const int n = static_cast<int>(f.size());
    std::vector<int> out;
    const auto add = [&](int k) {
        if (k >= 1 && k <= n + 3 && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    };
    add(1);
    add(2);
    // Where one kind of frame gives way to another: a write, or a read of
    // another count (the next block) beyond the 4 registers a span adds.
    const auto count = [](const QByteArray& q) {
        return q.size() >= 6 ? static_cast<std::uint8_t>(q[4]) << 8 | static_cast<std::uint8_t>(q[5]) : 0;
    };
    for (int k = 2; k <= n; ++k) {
        const QByteArray& a = f[std::size_t(k - 2)];
        const QByteArray& b = f[std::size_t(k - 1)];
        if (a[1] != b[1] || std::abs(count(a) - count(b)) > 4) add(k);
    }
    add(n - 1);
    add(n);
    add(n + 1);  // a retry the fault brings, or the job's closing read
    std::sort(out.begin(), out.end());
    if (limit > 4 && static_cast<int>(out.size()) > limit) {
        // The first two, the last two, and the changes in the middle.
        std::vector<int> kept{out[0], out[1]};
        const std::size_t inner = out.size() - 4, keep = std::size_t(limit - 4);
        const std::size_t from = 2 + (inner - keep) / 2;
        for (std::size_t k = 0; k < keep; ++k) kept.push_back(out[from + k]);
        kept.push_back(out[out.size() - 2]);
        kept.push_back(out.back());
        out = kept;
    }
    return out;
}

void run_gaps(Case c, const std::vector<int>& gaps, Tally& t)
{
    // A job that leaves the line owing nothing and nothing on it leaves
    // the next job the same world whatever the gap: the first gap's run
    // stands for them all.
    for (std::size_t k = 0; k < gaps.size(); ++k) {
        c.gap_ms = gaps[k];
        if (run_case(c, t) && k + 1 < gaps.size()) {
            t.runs += static_cast<long>(gaps.size() - k - 1);
            return;
        }
    }
}

bool run_case(const Case& c, Tally& t, std::string* trace)
{
    ++t.runs;
    const Reference& ref = reference(c.job, c.answer_ms, c.gap_ms);
    const Reference& prompt = reference(c.job, kAnswerTimes[0], c.gap_ms);
    const std::string name = c.name();
    LineWorld w(c.answer_ms);
    const JobRun a = w.run(c.job, c.faults);
    check_run(a, prompt.first, ref.first, w.take_vouching(), "the job", t, name);
    const int timeout = job_timeout_ms(c.job);
    // Costs are bound, and the next job held to a clean run, where the
    // meter answers well inside the window's time-out.
    const bool in_time = 2 * c.answer_ms < timeout;
    if (c.kinds.size() == 1 && in_time) {
        // An inspection's polls keep to its one-second ticks.
        const double tick = c.job == Job::Inspection ? 1000 : 0;
        const auto& clean = ref.first.frames;
        const int n = c.faults.front().frame;
        const bool on_write = n >= 1 && n <= static_cast<int>(clean.size()) && is_write(clean[std::size_t(n - 1)]);
        const double bound = bound_ms(*c.kinds.front(), c.job, c.answer_ms, ref.first.ms(), on_write) + tick;
        if (a.ms() > bound)
            t.violation("cost beyond its bound (" + c.kinds.front()->name + ")",
                        name + ": " + std::to_string(a.ms()) + " ms, bound " + std::to_string(bound));
    }
    const bool settled = w.line().owes_nothing() && w.link().frames_on_line() == 0;
    w.idle(c.gap_ms);
    const bool sound = w.line().owes_nothing();
    // A write still on the line from the job (its echo did not come) holds
    // back a write of the next job to its register until it leaves: that
    // wait, at most one time-out after the job, is the next job's own.
    int write_wait = w.link().write_wait_ms();
    // An inspection's first poll then comes on the tick after the wait.
    if (write_wait > 0 && c.job == Job::Inspection) write_wait += 1000;
    const JobRun b = w.run(c.job);
    check_run(b, prompt.next, ref.next, w.take_vouching(), "the next job", t, name);
    if (trace) *trace = w.trace();
    if (sound && in_time) {
        if (!b.said_success) t.violation("next job on a sound line failed", name);
        else if (b.frames.size() != ref.next.frames.size())
            t.violation("next job on a sound line not with a clean run's frames",
                        name + ": " + std::to_string(b.frames.size()) + " frames, clean "
                            + std::to_string(ref.next.frames.size()));
        // A read whose shape a frame of the faulted job still holds takes a
        // span of a few registers more: their bytes on the wire, 1 % at most.
        else if (b.ms() > ref.next.ms() * 1.01 + write_wait + 20)
            t.violation("next job on a sound line slower than a clean one",
                        name + ": " + std::to_string(b.ms()) + " ms, clean " + std::to_string(ref.next.ms()));
    }
    return settled;
}

Tally run_singles(Job job, int answer_ms, int first, int last, const std::vector<int>& gaps)
{
    Tally t;
    const int frames = std::min(clean_frames(job, answer_ms) + 3, last > 0 ? last : INT_MAX);
    for (int n = first; n <= frames; ++n)
        for (const FaultKind& k : fault_kinds()) {
            Case c;
            c.job = job;
            c.answer_ms = answer_ms;
            c.faults = {{n, k.of_timeout(job_timeout_ms(job))}};
            c.kinds = {&k};
            run_gaps(c, gaps, t);
        }
    return t;
}

Tally run_pairs(Job job, int answer_ms, const std::vector<int>& only, const std::vector<int>& gaps, int first_pair,
                int pairs)
{
    Tally t;
    std::vector<int> frames = only;
    if (frames.empty())
        for (int n = 1; n <= clean_frames(job, answer_ms) + 3; ++n) frames.push_back(n);
    const int timeout = job_timeout_ms(job);
    int pair = -1;
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (std::size_t j = i + 1; j < frames.size(); ++j) {
            if (++pair < first_pair || (pairs > 0 && pair >= first_pair + pairs)) continue;
            for (const FaultKind& a : fault_kinds())
                for (const FaultKind& b : fault_kinds()) {
                    Case c;
                    c.job = job;
                    c.answer_ms = answer_ms;
                    c.faults = {{frames[i], a.of_timeout(timeout)}, {frames[j], b.of_timeout(timeout)}};
                    c.kinds = {&a, &b};
                    run_gaps(c, gaps, t);
                }
        }
    return t;
}

}  // namespace line_sim
