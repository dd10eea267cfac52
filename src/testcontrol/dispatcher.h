#pragma once
// The test-control dispatcher of the main window, xpcmdbutton1_Click(Index):
//   0 steady-state poll (the measuring side's own handler)
//   3 / 4 start the sudden load application / removal test (15 s countdown)
//   6 fetch the transient data (settings, lock page 1, fetch_transient_data)
//   8 back to static measurement (stop code 32, then release); while a
//     countdown test runs, that test's own stop
// Each action is a job with its own job handle; a sudden load test holds
// its handle until its countdown ends or it is stopped.
#include "link/endpoint.h"
#include "jobs/job_handle.h"
#include "testcontrol/test_routine.h"
#include "testcontrol/transient_fetch.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

namespace testcontrol {

// A QObject only so that a countdown's end can find out whether it is still there.
class Dispatcher : public QObject {
public:
    struct Host {
        std::function<void()> poll;                  // Index 0
        std::function<QString()> station_text;       // Combo1
        std::function<void(const QString&)> status;  // StatusBar2 panel 5
        std::function<void()> show_desk;             // Picdesk visible
        std::function<void(int box, const QString&)> show_param;  // Text2(box)
        std::function<void()> focus_tran;            // F1Book1(0) gets the focus
        std::function<void(const QString& title)> activate_pane;
        std::function<void(const TransientCurves&)> draw;
    };
    Dispatcher(meter::LinkEndpoint& ep, TransientFetch::Books books, Host host);

    void xpcmdbutton1_Click(int index);
    TestRoutine& routine() { return routine_; }
    bool countdown_running() const { return countdown_job_.held(); }

private:
    // The busy dialog's countdown number `countdown` of this dispatcher has ended.
    void countdown_ended(std::uint64_t countdown);
    void sudden_load(const QString& title, int code);
    void stop_sudden_load();
    void return_to_static();
    void transient_fetch();
    void common_end();
    bool write(int code);
    void call(const std::function<void()>& f) { if (f) f(); }

    meter::LinkEndpoint& ep_;
    TransientFetch::Books books_;
    Host host_;
    TestRoutine routine_;
    meter::JobHandle countdown_job_;
    // The countdown whose end ends the test's job; 0 when none does (no
    // test runs, or its stop has begun).
    std::uint64_t countdown_ = 0;
    std::uint64_t countdowns_ = 0;
};

}  // namespace testcontrol
