#pragma once
// The steady-state poll's exchanges with the meter, apart from what the
// poll shows: the lock, then the eight reads of steady_reads, run again
// while the link doubts a reply they took (jobs/vouched_reads.h). What
// they read is kept here; the poll files it only once it is vouched, so no
// report or refresh ever takes a value of a run in doubt. The release is
// the poll's own, once it has filed the values.
#include "link/endpoint.h"
#include "realtime/steady_sheet.h"

#include <array>
#include <vector>

namespace realtime {

struct SteadyReadings {
    bool locked = false;   // the lock's echo came
    bool vouched = false;  // every value read is its own register's
    meter::ReadResult run_time;
    std::vector<float> block_a;  // fewer than kBlockAValues: short, the poll ends there
    meter::ReadResult energy_time;
    std::vector<float> block_b;
    std::array<std::vector<float>, 4> averaged;  // fewer than three values: not read
    int short_block = -1;  // 1 or 3: the block that came short
    // Every read of the run went well (the lock's echo aside).
    bool all_read = false;
};

// Throws what the link throws when nothing could be sent.
SteadyReadings read_steady(meter::LinkEndpoint& ep, std::uint8_t station);

}  // namespace realtime
