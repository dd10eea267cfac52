#pragma once
// The parameter window's read ("召测参数") with the meter, apart from what
// the window shows: the lock of page 0, then the page information and the
// settings block, run again while the link doubts a reply they took. The
// window fills its boxes only from a vouched read. No release follows: the
// meter stays locked on page 0, as after every parameter read.
#include "link/endpoint.h"

namespace realtime {

struct MeterSettingsRead {
    bool locked = false;   // the lock's echo came; nothing was read without it
    bool vouched = false;  // the two replies are their own requests'
    meter::ReadResult page;      // page_info: 1 wiring, 3 recording mode, 5 accumulated minutes
    meter::ReadResult settings;  // settings_block: seven floats
};

// Throws what the link throws when nothing could be sent.
MeterSettingsRead read_meter_settings(meter::LinkEndpoint& ep, std::uint8_t station);

}  // namespace realtime
