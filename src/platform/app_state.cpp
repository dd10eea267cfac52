#include "platform/app_state.h"

#include <cstdlib>

AppState& AppState::instance()
{
    static AppState state;
    return state;
}

void AppState::reset()
{
    Dialogs* d = dialogs;
    SettingsStore* s = settings;
    Beeper* b = beeper;
    UsbBridge* u = usb;
    QString h = home;
    const std::uint64_t ids = job_ids;
    *this = AppState();
    job_ids = ids;  // a handle from before the reset must never match a new job
    dialogs = d;
    settings = s;
    beeper = b;
    usb = u;
    home = h;
}

Dialogs& dialogs()
{
    // A window that asks the user before the entry routine or a test set up
    // the service is a programming error, not a user's.
    if (!app().dialogs)
        std::abort();
    return *app().dialogs;
}
