// A job's reads vouched for by the link: a frame owed to nobody that comes
// in the prompt answer's time after the run's last exchange still puts the
// run in doubt, however that last exchange ended.
#include "jobs/vouched_reads.h"
#include "support/meter_faults.h"
#include "support/meter_sim_fixture.h"

using namespace meter;
using metersim::Fault;

TEST_F(LinkSimTest, ACopyHeardAfterTheRunsLastReadPutsTheRunInDoubtHoweverThatReadEnded)
{
    const struct {
        const char* name;
        bool last_fails;
    } rows[] = {{"the last read goes well", false}, {"the last read gets an exception reply", true}};
    LinkEndpoint ep(QStringLiteral("t"), 6000, ReadForm::C);  // one attempt a read
    sim_.set_answer_time(100);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The link learns how promptly the meter answers.
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(ep.TX(1, 20, tp_single, 2).ok);
        // The first read's reply comes again 300 ms after itself, while the
        // last is on the wire or just done.
        sim_.fault_next_read_of(30, {Fault::Repeat, 300});
        if (r.last_fails) sim_.fault_next_read_of(50, {Fault::Exception, 4});
        const std::uint64_t proofs = link_->ledger().proofs();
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
        EXPECT_EQ(link_->ledger().proofs(), proofs + 1) << "the copy is heard while the run is judged";
        sim_.clear_faults();
        ASSERT_TRUE(testing_support::wait_until_line_quiet(sim_));
        // Nothing of the run is left to doubt a later one.
        const std::uint64_t mark = link_->reads_taken();
        ASSERT_TRUE(ep.TX(1, 40, tp_single, 2).ok);
        EXPECT_FALSE(link_->reads_in_doubt_after(mark));
    }
}
