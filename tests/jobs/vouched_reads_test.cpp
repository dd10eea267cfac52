// A job's reads vouched for by the link: a copy of an earlier reply taken
// by the run's last read is found out by that read's own reply, however
// it ends, before the read after the last one is answered.
#include "jobs/vouched_reads.h"
#include "support/meter_faults.h"
#include "support/meter_sim_fixture.h"

using namespace meter;
using metersim::Fault;

TEST_F(LinkSimTest, ACopyTakenByTheRunsLastReadPutsTheRunInDoubtHoweverThatReadEnded)
{
    const struct {
        const char* name;
        bool last_fails;
    } rows[] = {{"the last read goes well", false}, {"the last read gets an exception reply", true}};
    LinkEndpoint ep(QStringLiteral("t"), 6000, ReadForm::C);  // one attempt a read
    sim_.set_answer_time(100);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The first read's reply comes again 150 ms after itself, while the
        // last read, of its length, awaits its own.
        sim_.fault_next_read_of(30, {Fault::Repeat, 150});
        if (r.last_fails) sim_.fault_next_read_of(50, {Fault::Exception, 4});
        const std::uint64_t proofs = link_->proofs();
        const VouchedRun run = read_vouched(
            ep,
            [&] {
                const bool a = ep.TX(1, 30, tp_single, 2).ok;
                const bool b = ep.TX(1, 40, tp_single, 2).ok;
                const bool c = ep.TX(1, 50, tp_single, 2).ok;
                return a && b && c;
            },
            1);
        EXPECT_FALSE(run.vouched);
        EXPECT_EQ(link_->proofs(), proofs + 1) << "the last read's own reply comes after the copy it took";
        sim_.clear_faults();
        ASSERT_TRUE(testing_support::wait_until_line_quiet(sim_));
        // Nothing of the run is left to doubt a later one.
        const RunMark mark = link_->mark();
        ASSERT_TRUE(ep.TX(1, 40, tp_single, 2).ok);
        EXPECT_TRUE(reads_vouched(ep, mark));
    }
}
