#pragma once
// A job's reads that the link can vouch for. A read reply does not say
// which request it answers; when the line brings proof that the link fell
// out of step with the meter (a frame that nobody was owed), every read it
// took before may hold the reply of the request before it
// (MeterLink::reads_in_doubt_after). A job therefore runs its reads, and
// whatever it fills in from them, through read_vouched: when one of them is
// in doubt, the line is given a quiet time and the reads run again, so that
// the job still ends with every value its own. When the last run is still
// in doubt, the link's status line says "仪表应答有误" and the job must
// fail, leaving none of those values in place.
#include "link/endpoint.h"

#include <functional>

namespace meter {

struct VouchedRun {
    bool ok = false;        // what the last run of the reads returned
    bool vouched = false;   // no read of the last run is in doubt
    bool stopped = false;   // the user ended the last run (its reads may still be vouched)
    explicit operator bool() const { return ok && vouched; }
};

// How a run of reads ended. Stopped is the user's own end (Cancel or Abort
// in a failure box): that run is the last whatever its doubt.
enum class ReadsEnd { Done, Failed, Stopped };

// Runs reads() up to `runs` times, until no read of a run is in doubt.
// A run in doubt is repeated whether it went well or failed (its failure
// may come from the lost step), unless the user stopped it.
VouchedRun read_vouched(LinkEndpoint& ep, const std::function<ReadsEnd()>& reads, int runs = 3);
// The same for reads that the user cannot stop: true when they went well.
VouchedRun read_vouched(LinkEndpoint& ep, const std::function<bool()>& reads, int runs = 3);

// Only a check after reads already made (a job whose reads cannot run
// again): true when none taken since `mark` is in doubt; otherwise the
// link's status line says so.
bool reads_vouched(LinkEndpoint& ep, std::uint64_t mark);

}  // namespace meter
