/*
 * Locks the meter on page 0, then reads the page information and the settings in one closure that
 * read_vouched may run again, and hands back both replies with the outcome.
 */
#include "realtime/meter_settings_read.h"

#include "jobs/vouched_reads.h"
#include "link/register_map.h"

namespace realtime {

MeterSettingsRead read_meter_settings(meter::LinkEndpoint& ep, std::uint8_t station)
{
    MeterSettingsRead out;
    out.locked = ep.para_set(meter::reg::command, meter::codes::lock_page_0, 2);
    if (!out.locked) return out;
    using meter::blocks::page_info;
    using meter::blocks::settings_block;
    const auto reads = [&] {
        // A repeated run may stop at the page check, so the settings of the run before are dropped
        // first.
        out.settings = {};
        out.page = ep.TX(station, page_info.reg, page_info.tp, page_info.size);
        // Locked elsewhere than page 0, the settings are not read.
        if (!out.page.ok || (out.page.integer(0) & meter::codes::page_mask) != 0) return false;
        out.settings = ep.TX(station, settings_block.reg, settings_block.tp, settings_block.size);
        return out.settings.ok;
    };
    out.vouched = meter::read_vouched(ep, reads).vouched;
    return out;
}

}  // namespace realtime
