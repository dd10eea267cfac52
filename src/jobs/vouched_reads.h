#pragma once
// A job's reads that the link can vouch for. A read reply does not say
// which request it answers; the link tells replies apart by their shapes
// and vouches for a run of reads by the meter's turn (MeterLink::vouch):
// after the last read one more goes out, and when its reply has come with
// no proof before it that the link fell out of step, every value of the
// run is its own request's. A job therefore runs its reads through
// read_vouched and files what it read only once they are vouched: with a
// proof the line is given a quiet time and the reads run again; when the
// last run is still in doubt, the link's status line says "仪表应答有误"
// and the job fails, leaving none of those values in place.
#include "link/endpoint.h"

#include <functional>

namespace meter {

struct VouchedRun {
    bool ok = false;        // what the last run of the reads returned
    bool vouched = false;   // every read of the last run is its own request's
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

// Only the verdict on reads already made since `mark` (a job whose reads
// cannot run again): true when they are vouched; otherwise the link's
// status line says why.
bool reads_vouched(LinkEndpoint& ep, const RunMark& mark);

}  // namespace meter
