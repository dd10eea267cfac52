#include "realtime/steady_reads.h"

#include "jobs/vouched_reads.h"

namespace realtime {

namespace {

meter::ReadResult read(meter::LinkEndpoint& ep, std::uint8_t station, const SteadyRead& r)
{
    return ep.TX(station, r.reg, static_cast<std::uint8_t>(r.type), static_cast<std::uint8_t>(r.count));
}

std::vector<float> singles(const meter::ReadResult& r)
{
    std::vector<float> v;
    if (!r.ok) return v;  // a failed read is short whatever it holds
    v.reserve(r.values.size());
    for (double d : r.values) v.push_back(static_cast<float>(d));
    return v;
}

}  // namespace

SteadyReadings read_steady(meter::LinkEndpoint& ep, std::uint8_t station)
{
    SteadyReadings out;
    // A lock whose echo did not come does not stop the poll: its reads are
    // the meter's values all the same, and the poll ends "通讯失败!".
    out.locked = ep.para_set(meter::reg::command, meter::codes::lock_page_0, 2);
    const auto reads = [&] {
        SteadyReadings& r = out;
        r.block_a.clear();
        r.block_b.clear();
        for (auto& v : r.averaged) v.clear();
        r.short_block = -1;
        r.run_time = read(ep, station, steady_reads[0]);
        r.block_a = singles(read(ep, station, steady_reads[1]));
        if (r.block_a.size() < kBlockAValues) {
            r.short_block = 1;
            return false;
        }
        r.energy_time = read(ep, station, steady_reads[2]);
        r.block_b = singles(read(ep, station, steady_reads[3]));
        if (r.block_b.size() < kBlockBValues) {
            r.short_block = 3;
            return false;
        }
        bool all = r.run_time.ok && r.energy_time.ok;
        for (int k = 0; k < 4; ++k) {
            r.averaged[static_cast<std::size_t>(k)] = singles(read(ep, station, steady_reads[4 + k]));
            all = all && r.averaged[static_cast<std::size_t>(k)].size() >= 3;
        }
        return all;
    };
    const meter::VouchedRun run = meter::read_vouched(ep, reads);
    out.vouched = run.vouched;
    out.all_read = run.ok;
    return out;
}

}  // namespace realtime
