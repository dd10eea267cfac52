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

struct Shard {
    Job job;
    int answer_ms;
};
void PrintTo(const Shard& s, std::ostream* os) { *os << job_name(s.job) << "_" << s.answer_ms << "ms"; }
std::vector<Shard> all_shards()
{
    std::vector<Shard> out;
    // The transient fetch (316 frames) is run apart: its every single fault
    // at every answer time is too long a run for one shard.
    for (const Job j : all_jobs())
        if (j != Job::TransientFetch)
            for (const int a : kAnswerTimes) out.push_back({j, a});
    return out;
}
std::string shard_name(const ::testing::TestParamInfo<Shard>& i)
{
    return std::string(job_name(i.param.job)) + "_" + std::to_string(i.param.answer_ms) + "ms";
}

class LineSimSingles : public HomeTest, public ::testing::WithParamInterface<Shard> {};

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
    const Tally t = run_singles(GetParam().job, GetParam().answer_ms);
    std::printf("%s\n", t.summary().c_str());
    EXPECT_EQ(t.total_violations(), 0) << t.summary();
}

INSTANTIATE_TEST_SUITE_P(Jobs, LineSimSingles, ::testing::ValuesIn(all_shards()), shard_name);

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
