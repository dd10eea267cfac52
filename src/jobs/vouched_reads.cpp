#include "jobs/vouched_reads.h"

#include "jobs/job_handle.h"

#include <algorithm>

namespace meter {

namespace {
// What the verdict leaves to the job: vouched or not, and whether a proof
// put it in doubt (then the status line says so).
bool vouched(LinkEndpoint& ep, const RunMark& mark, bool* doubted)
{
    const Vouch v = ep.link().vouch(mark, ep.timeout_ms());
    *doubted = v == Vouch::Doubted;
    return v == Vouch::Vouched || v == Vouch::Nothing;
}
}  // namespace

bool reads_vouched(LinkEndpoint& ep, const RunMark& mark)
{
    bool doubted = false;
    if (vouched(ep, mark, &doubted)) return true;
    if (doubted) ep.link().note_doubt();
    return false;
}

VouchedRun read_vouched(LinkEndpoint& ep, const std::function<ReadsEnd()>& reads, int runs)
{
    MeterLink& link = ep.link();
    VouchedRun r;
    for (int run = 1; run <= runs; ++run) {
        const RunMark mark = link.mark();
        const int boxes = JobHandle::boxes_kept();
        const ReadsEnd end = reads();
        r.ok = end == ReadsEnd::Done;
        r.stopped = end == ReadsEnd::Stopped;
        bool doubted = false;
        r.vouched = vouched(ep, mark, &doubted);
        // Vouched, or not heard (the read after the last went unanswered:
        // the link noted why); only a proof makes the reads run again.
        if (r.vouched || !doubted) return r;
        if (r.stopped) break;
        if (run < runs) {
            // The run is made again: what it kept to tell at the job's end
            // (a failure the lost step may have caused) is not the job's.
            JobHandle::take_back_boxes(boxes);
            // What the line still brings of the lost step comes now, before
            // the reads go out again.
            link.quiet_line(std::min(1000, link.scaled_ms(ep.timeout_ms())));
        }
    }
    link.note_doubt();
    return r;
}

VouchedRun read_vouched(LinkEndpoint& ep, const std::function<bool()>& reads, int runs)
{
    return read_vouched(ep, [&] { return reads() ? ReadsEnd::Done : ReadsEnd::Failed; }, runs);
}

}  // namespace meter
