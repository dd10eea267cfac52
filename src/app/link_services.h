#pragma once
// The program's meter link with its USB bridge, and the PC speaker: owned
// here and installed for this object's lifetime, the bridge and the
// speaker in AppState (usb, beeper), the link as the program's link
// (meter::set_program_link). The link asks the user through the dialogs
// and reads the settings installed in AppState when this is made.
#include "link/meter_link.h"
#include "platform/beeper.h"
#include "platform/usb_bridge.h"

namespace meter {

class LinkServices {
public:
    // At start-up the bridge's device is opened once and given its time-outs
    // when its library loads (the same as every transfer does later).
    LinkServices();
    ~LinkServices();
    LinkServices(const LinkServices&) = delete;
    LinkServices& operator=(const LinkServices&) = delete;

    MeterLink& link() { return link_; }
    bool usb_opened_at_start() const { return usb_at_start_; }

private:
    LibusbBridge usb_;
    PcSpeakerBeeper beeper_;
    MeterLink link_;
    bool usb_at_start_ = false;
};

}  // namespace meter
