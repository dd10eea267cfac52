// The link over every fault of the line's model, by simulation: each job
// of the program run through its own code on a virtual line and clock
// (support/line_sim), every single fault on every frame it sends, pairs on
// the short jobs, and the next job 0, 0.5, 3 and 12 s later. Any run that
// breaks a rule of the link fails the test, with the run named.
#include "support/fixtures.h"
#include "support/line_sim/fault_runs.h"

#include <gtest/gtest.h>

#include <map>

using namespace line_sim;

namespace {

class LineSim : public HomeTest {};

// The single faults of a job at one answer time, on its frames first to
// first + kPart - 1: a long job's frames are run in parts.
struct Part {
    Job job;
    int answer_ms;
    int first;
};
constexpr int kPart = 20;
void PrintTo(const Part& p, std::ostream* os) { *os << job_name(p.job) << "_" << p.answer_ms << "ms_from_" << p.first; }
// The most frames a job sends on a clean line at any answer time, and the
// retries a fault brings (checked by the last part).
int most_frames(Job j)
{
    switch (j) {
    case Job::SteadyPoll: return 11 + 3;
    case Job::Inspection: return 33 + 3;
    case Job::CurveFetch: return 106 + 3;
    case Job::TransientFetch: return 316 + 3;
    case Job::WaveformAnalysis: return 257 + 3;
    case Job::ParamRead: return 4 + 3;
    case Job::ParamSet: return 1 + 3;
    case Job::TestRun: return 3 + 3;
    case Job::ReadOnly: return 4 + 3;
    }
    return kPart;
}
std::vector<Part> all_parts()
{
    std::vector<Part> out;
    for (const Job j : all_jobs())
        for (const int a : kAnswerTimes)
            for (int first = 1; first <= most_frames(j); first += kPart) out.push_back({j, a, first});
    return out;
}

class LineSimSingles : public HomeTest, public ::testing::WithParamInterface<Part> {};

}  // namespace

TEST_F(LineSim, EveryJobOnACleanLineSucceedsWithItsOwnValues)
{
    std::map<Job, JobRun> prompt;
    for (const int answer : kAnswerTimes) {
        for (const Job job : all_jobs()) {
            SCOPED_TRACE(std::string(job_name(job)) + " answered in " + std::to_string(answer) + " ms");
            LineWorld world(answer);
            const JobRun a = world.run(job);
            world.idle(3000);
            const JobRun b = world.run(job);
            EXPECT_EQ(world.take_vouching().wrong, 0);
            if (answer == kAnswerTimes[0]) prompt[job] = a;
            if (answer < job_timeout_ms(job)) {
                EXPECT_EQ(a.filed, b.filed);
                EXPECT_EQ(a.frames.size(), b.frames.size());
                EXPECT_TRUE(a.said_success);
                EXPECT_TRUE(b.said_success);
                EXPECT_FALSE(a.filed.empty() && job != Job::ParamSet && job != Job::TestRun);
                continue;
            }
            // A meter slower than the window's time-out fails the job, or
            // gets through where a late reply is one of the same request's
            // own; whatever is filed is what a prompt meter gives there.
            for (const JobRun* r : {&a, &b})
                for (const auto& [place, value] : r->filed) {
                    const auto it = prompt[job].filed.find(place);
                    ASSERT_NE(it, prompt[job].filed.end()) << place.toStdString();
                    EXPECT_EQ(it->second, value) << place.toStdString();
                }
        }
    }
}

TEST_P(LineSimSingles, EveryFaultOnEveryFrameKeepsToTheRules)
{
    const Part p = GetParam();
    const int last = p.first + kPart - 1;
    if (last >= most_frames(p.job)) EXPECT_LE(clean_frames(p.job, p.answer_ms) + 3, most_frames(p.job));
    const Tally t = run_singles(p.job, p.answer_ms, p.first, last);
    std::printf("%s\n", t.summary().c_str());
    EXPECT_EQ(t.total_violations(), 0) << t.summary();
}

INSTANTIATE_TEST_SUITE_P(Jobs, LineSimSingles, ::testing::ValuesIn(all_parts()),
                         [](const ::testing::TestParamInfo<Part>& i) {
                             return std::string(job_name(i.param.job)) + "_" + std::to_string(i.param.answer_ms)
                                  + "ms_from_" + std::to_string(i.param.first);
                         });

namespace {
// A short job's pairs of frames, kShortPairPart pairs a part.
struct ShortPairs {
    Job job;
    int answer_ms;
    int first_pair;
};
constexpr int kShortPairPart = 30;
void PrintTo(const ShortPairs& p, std::ostream* os)
{
    *os << job_name(p.job) << "_" << p.answer_ms << "ms_pairs_from_" << p.first_pair;
}
class LineSimPairs : public HomeTest, public ::testing::WithParamInterface<ShortPairs> {};
std::vector<ShortPairs> short_job_pairs()
{
    std::vector<ShortPairs> out;
    for (const Job j : {Job::SteadyPoll, Job::ParamRead, Job::ParamSet, Job::TestRun, Job::ReadOnly})
        for (const int a : kAnswerTimes)
            for (int first = 0; first < most_frames(j) * (most_frames(j) - 1) / 2; first += kShortPairPart)
                out.push_back({j, a, first});
    return out;
}
}  // namespace

// Every pair of faults on the short jobs' frames.
TEST_P(LineSimPairs, EveryPairOfFaultsKeepsToTheRules)
{
    const ShortPairs p = GetParam();
    const Tally t = run_pairs(p.job, p.answer_ms, {}, {std::begin(kGapsMs), std::end(kGapsMs)}, p.first_pair,
                              kShortPairPart);
    std::printf("%s\n", t.summary().c_str());
    EXPECT_EQ(t.total_violations(), 0) << t.summary();
}

INSTANTIATE_TEST_SUITE_P(ShortJobs, LineSimPairs, ::testing::ValuesIn(short_job_pairs()),
                         [](const ::testing::TestParamInfo<ShortPairs>& i) {
                             return std::string(job_name(i.param.job)) + "_" + std::to_string(i.param.answer_ms)
                                  + "ms_pairs_from_" + std::to_string(i.param.first_pair);
                         });

namespace {
// A long fetch's pairs of frames, kPairPart pairs a part: at most 8 frames
// (28 pairs) for the curve and waveform fetches; the transient fetch, 316
// frames a run, at six frames (15 pairs) with the next fetch at once.
struct LongPairs {
    Job job;
    int answer_ms;
    int first_pair;
};
constexpr int kPairPart = 2;
void PrintTo(const LongPairs& p, std::ostream* os)
{
    *os << job_name(p.job) << "_" << p.answer_ms << "ms_pairs_from_" << p.first_pair;
}
class LineSimLongPairs : public HomeTest, public ::testing::WithParamInterface<LongPairs> {};
int edge_limit(Job j) { return j == Job::TransientFetch ? 6 : 8; }
std::vector<LongPairs> long_pairs()
{
    std::vector<LongPairs> out;
    for (const Job j : {Job::CurveFetch, Job::WaveformAnalysis, Job::TransientFetch})
        for (const int a : kAnswerTimes)
            for (int first = 0; first < edge_limit(j) * (edge_limit(j) - 1) / 2; first += kPairPart)
                out.push_back({j, a, first});
    return out;
}
}  // namespace

// Every pair of faults on a long fetch's first and last frames and where
// its pages and blocks change.
TEST_P(LineSimLongPairs, EveryPairAtTheEdgesKeepsToTheRules)
{
    const LongPairs p = GetParam();
    const std::vector<int> frames = edge_frames(p.job, p.answer_ms, edge_limit(p.job));
    const std::vector<int> gaps = p.job == Job::TransientFetch ? std::vector<int>{0}
                                                                 : std::vector<int>{std::begin(kGapsMs), std::end(kGapsMs)};
    const Tally t = run_pairs(p.job, p.answer_ms, frames, gaps, p.first_pair, kPairPart);
    std::string at;
    for (const int f : frames) at += " " + std::to_string(f);
    std::printf("frames%s\n%s\n", at.c_str(), t.summary().c_str());
    EXPECT_EQ(t.total_violations(), 0) << t.summary();
}

INSTANTIATE_TEST_SUITE_P(LongJobs, LineSimLongPairs, ::testing::ValuesIn(long_pairs()),
                         [](const ::testing::TestParamInfo<LongPairs>& i) {
                             return std::string(job_name(i.param.job)) + "_" + std::to_string(i.param.answer_ms)
                                  + "ms_pairs_from_" + std::to_string(i.param.first_pair);
                         });

// One case, its line and the link's decisions printed: LINE_SIM_CASE=
// "job,answer_ms,frame,fault kind[,frame,fault kind],gap_ms".
TEST_F(LineSim, DISABLED_TraceOneCase)
{
    const QStringList p = qEnvironmentVariable("LINE_SIM_CASE").split(QLatin1Char(','));
    ASSERT_GE(p.size(), 4);
    Case c;
    for (const Job j : all_jobs())
        if (p[0] == QLatin1String(job_name(j))) c.job = j;
    c.answer_ms = p[1].toInt();
    for (int k = 2; k + 1 < p.size(); k += 2)
        for (const FaultKind& f : fault_kinds())
            if (p[k + 1].toStdString() == f.name) {
                c.faults.push_back({p[k].toInt(), f.of_timeout(job_timeout_ms(c.job))});
                c.kinds.push_back(&f);
            }
    c.gap_ms = p.size() % 2 == 1 ? p.back().toInt() : 0;
    Tally t;
    std::string trace;
    run_case(c, t, &trace);
    std::printf("%s\n%s\n", c.name().c_str(), trace.c_str());
    std::printf("%s\n", t.summary().c_str());
}
