#pragma once
// `test`: writes a test code to the meter's command register 0 and tells the
// user what happens in the busy dialog: success at once, a countdown for
// the length of the meter's test, or the failure. The main window's copy
// also switches the window busy when a countdown starts and back to idle
// after a failure; the test windows' copies leave that to their callers.
#include "link/endpoint.h"

#include <QString>
#include <functional>

namespace testcontrol {

class TestRoutine {
public:
    struct Host {
        std::function<void(const QString&)> status;  // StatusBar2 panel 5
        std::function<void()> dis_btn, en_btn;       // main window's copy only
    };
    TestRoutine(meter::LinkEndpoint& ep, QString& task_title, Host host = {});

    // delay_s seconds become 151 ticks of Int(delay_s / 15 * 100) ms, scaled
    // by time_scale (tests run the countdown faster).
    bool test(const QString& cmd_type, int para, int delay_s);
    double time_scale = 1.0;

    static int tick_ms(int delay_s) { return static_cast<int>(delay_s / 15.0 * 100); }

private:
    meter::LinkEndpoint& ep_;
    QString& title_;
    Host host_;
};

}  // namespace testcontrol
