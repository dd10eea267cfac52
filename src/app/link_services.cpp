/*
 * Builds the link over its own bridge and publishes both with the speaker; the destructor
 * withdraws only what is still its own.
 */
#include "app/link_services.h"

#include "platform/app_state.h"

namespace meter {

LinkServices::LinkServices()
    : link_({}, {&usb_, app().settings, app().dialogs})
{
    AppState& st = app();
    st.usb = &usb_;
    st.beeper = &beeper_;
    set_program_link(&link_);
    usb_at_start_ = usb_.loaded() && link_.usb_start_up();
}

LinkServices::~LinkServices()
{
    beeper_.off();
    usb_.close_device(0);
    AppState& st = app();
    // A pointer that another owner has installed since stays in place.
    if (program_link() == &link_) set_program_link(nullptr);
    if (st.beeper == &beeper_) st.beeper = nullptr;
    if (st.usb == &usb_) st.usb = nullptr;
}

}  // namespace meter
