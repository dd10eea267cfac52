#pragma once
// `test`: writes a test code to the meter's command register 0 and tells the
// user what happens in the busy dialog: success at once, a countdown for
// the length of the meter's test, or the failure. The busy state belongs to
// the caller's job handle: after a false result the caller ends its job.
#include "link/endpoint.h"

#include <QString>
#include <functional>

namespace testcontrol {

class TestRoutine {
public:
    struct Host {
        std::function<void(const QString&)> status;  // StatusBar2 panel 5
    };
    TestRoutine(meter::LinkEndpoint& ep, QString& task_title, Host host = {});

    // delay_s seconds become 151 ticks of Int(delay_s / 15 * 100) ms, scaled
    // by time_scale (tests run the countdown faster); the countdown's end
    // calls countdown_ended (the caller binds it to itself).
    bool test(const QString& cmd_type, int para, int delay_s, std::function<void()> countdown_ended = {});
    double time_scale = 1.0;

    static int tick_ms(int delay_s) { return static_cast<int>(delay_s / 15.0 * 100); }

private:
    meter::LinkEndpoint& ep_;
    QString& title_;
    Host host_;
};

}  // namespace testcontrol
