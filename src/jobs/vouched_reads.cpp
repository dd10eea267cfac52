#include "jobs/vouched_reads.h"

#include "jobs/job_handle.h"
#include "link/port_problems.h"

#include <algorithm>

namespace meter {

namespace {
void note_doubt(MeterLink& link)
{
    const int n = port_number(link.settings().port);
    link.note_failure(port_label(n, link.port_device(n)) + QStringLiteral("通讯失败：仪表应答有误"));
}
}  // namespace

bool reads_vouched(LinkEndpoint& ep, std::uint64_t mark)
{
    MeterLink& link = ep.link();
    if (!link.reads_in_doubt_after(mark)) return true;
    note_doubt(link);
    return false;
}

VouchedRun read_vouched(LinkEndpoint& ep, const std::function<ReadsEnd()>& reads, int runs)
{
    MeterLink& link = ep.link();
    VouchedRun r;
    for (int run = 1; run <= runs; ++run) {
        const std::uint64_t mark = link.reads_taken();
        const int boxes = JobHandle::boxes_kept();
        const ReadsEnd end = reads();
        r.ok = end == ReadsEnd::Done;
        r.stopped = end == ReadsEnd::Stopped;
        r.vouched = !link.reads_in_doubt_after(mark);
        if (r.vouched) return r;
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
    note_doubt(link);
    return r;
}

VouchedRun read_vouched(LinkEndpoint& ep, const std::function<bool()>& reads, int runs)
{
    return read_vouched(ep, [&] { return reads() ? ReadsEnd::Done : ReadsEnd::Failed; }, runs);
}

}  // namespace meter
