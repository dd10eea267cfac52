#pragma once
// The line's faults, enumerated, and what every run of a job under them
// must keep to. A case is one job with its faults, then the same job again
// after a gap, each in a world of its own; its checks:
//  - no reply taken for another frame in a run of reads the link vouched
//    for (apart from the cases no rule can tell apart, counted by name);
//  - no value filed that a clean run does not file in its place;
//  - no "成功!" for a job whose values are not all a clean run's;
//  - no write sent more often than a clean run sends it;
//  - the next job, on a line that owes nothing, succeeds with a clean
//    run's frames in a clean run's time; on one that still owes, it files
//    nothing that is not its own;
//  - a single fault costs no more than its bound (bound_ms()).
#include "support/line_sim/line_world.h"

#include <map>
#include <string>
#include <vector>

namespace line_sim {

// The meter's answer times: prompt, 0.4 s, 1 s and 3 s.
inline constexpr int kAnswerTimes[] = {5, 400, 1000, 3000};
// When the next job follows.
inline constexpr int kGapsMs[] = {0, 500, 3000, 12000};

struct FaultKind {
    std::string name;
    metersim::LineFault fault;  // Late's ms in time-outs: see of_timeout()
    double timeouts = 0;        // Late: how late, in time-outs of the frame's window
    // The fault for a window of timeout_ms.
    metersim::LineFault of_timeout(int timeout_ms) const;
};
// Lost request, lost reply, late 0.5, 1.2, 2, 3.5, 6 and 15 time-outs in
// turn and out of turn, repeated 0, 20, 60, 150 and 300 ms after itself,
// garbled: 20 kinds.
const std::vector<FaultKind>& fault_kinds();

struct Tally {
    long runs = 0;
    std::map<std::string, long> violations;  // by kind
    std::map<std::string, long> named;       // the cases no rule tells apart
    std::vector<std::string> examples;       // the first violations, described
    void violation(const std::string& kind, const std::string& what);
    void add(const Tally& o);
    long total_violations() const;
    std::string summary() const;
};

struct Case {
    Job job = Job::SteadyPoll;
    int answer_ms = 5;
    std::vector<SimFault> faults;
    std::vector<const FaultKind*> kinds;  // of each fault
    int gap_ms = 0;
    std::string name() const;
};

// Runs the case and its checks into tally; with trace, what went on.
// true when the job left the line settled (nothing owed, nothing on it).
bool run_case(const Case& c, Tally& tally, std::string* trace = nullptr);
// The case followed by the next job after each gap.
void run_gaps(Case c, const std::vector<int>& gaps, Tally& tally);

// A clean run of the job in a fresh world, and the next one after the gap
// (kept: the same on every call).
struct Reference {
    JobRun first, next;
};
const Reference& reference(Job job, int answer_ms, int gap_ms);

// The frames of the job on a clean line (its first run in a fresh world).
int clean_frames(Job job, int answer_ms);
// A long job's first and last frames and those where one kind of frame
// gives way to another (a write, the next page or block: a read of
// another count); at most `limit` of them (0: all), the first two, the
// last two and the changes nearest the middle.
std::vector<int> edge_frames(Job job, int answer_ms, int limit = 0);

// Every single fault on every frame of the job (and on the retries a fault
// brings: the frames of a clean run and a few more), at one answer time,
// each followed by the next job after every gap.
// A long job's frames may be run in parts: frames first..last (0: to the
// end).
Tally run_singles(Job job, int answer_ms, int first = 1, int last = 0,
                  const std::vector<int>& gaps = {std::begin(kGapsMs), std::end(kGapsMs)});
// Every pair of faults, on frames first < second, at one answer time, each
// followed by the next job after every gap. For a long job, only the
// frames in `frames`, and the pairs of frames first_pair .. first_pair +
// pairs - 1 in their order (pairs 0: all).
Tally run_pairs(Job job, int answer_ms, const std::vector<int>& frames = {},
                const std::vector<int>& gaps = {std::begin(kGapsMs), std::end(kGapsMs)}, int first_pair = 0,
                int pairs = 0);

}  // namespace line_sim
