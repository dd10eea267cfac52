/*
 * Builds a controller over three panes for each test and points the shared app() state at the
 * fixture's own members, so a test can read what the controller reports from status_ and text1_.
 * SetUp runs the link fixture's set-up first and TearDown runs its counterpart last. A test picks
 * the meter's behaviour with scenario(), then waits with wait_for(), which keeps events flowing
 * meanwhile.
 */
#pragma once
// The measuring panes and their controller against the simulated meter.
#include "support/meter_sim_fixture.h"
#include "platform/beeper.h"
#include "workbook/workbook.h"
#include "realtime/panes.h"
#include "realtime/realtime.h"
#include "realtime/steady_sheet.h"
#include "jobs/busy_dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

class RealtimeSimTest : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        app().beeper = &beeper_;
        app().press_parent = &main_;
        vi_ = new realtime::VirtualInstrumentPane(&main_);
        rtp_ = new realtime::RtChartPane(&main_);
        panel_ = new realtime::TestControlPanel(&main_);
        rt_ = std::make_unique<realtime::Realtime>(vi_, rtp_, panel_);
        rt_->set_endpoint(std::make_unique<meter::LinkEndpoint>(
            QStringLiteral("frm_main"), 300, meter::ReadForm::A));
        realtime::Realtime::Host h;
        h.status = [this](const QString& t) { status_ = t; };
        h.station_text = [this] { return boxes_.station; };
        h.run_time = [this](const QString& t) { text1_ = t; };
        rt_->set_host(h);
        realtime::build_steady_book(*rt_->books().steady);
        app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
        app().alarm_enabled = true;
    }
    void TearDown() override
    {
        // The controller goes first: it was given raw pane pointers and callbacks that write into
        // this fixture.
        rt_.reset();
        if (BusyDialog* d = press_if_loaded()) delete d;
        // app() must not keep pointers to members that die with this fixture.
        app().beeper = nullptr;
        app().press_parent = nullptr;
        LinkSimTest::TearDown();
    }
    void scenario(const char* name)
    {
        const QString path = testing_support::source_dir() + "/tools/metersim/scenarios/" + name;
        QString error;
        bool ok = false;
        sim_.with_model([&](metersim::MeterModel& m) { ok = m.load_scenario(path, &error); });
        // A failed load returns from this helper only; the calling test body carries on.
        ASSERT_TRUE(ok) << qPrintable(error);
    }
    Workbook& steady() { return *rt_->books().steady; }
    // Waits at most ms for cond.
    template <class F>
    bool wait_for(F cond, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms) testing_support::pump(5);
        // Asked once more after the loop, so a condition met during the last pump still counts at
        // the time limit.
        return cond();
    }

    QWidget main_;
    RecordingBeeper beeper_;
    realtime::VirtualInstrumentPane* vi_ = nullptr;
    realtime::RtChartPane* rtp_ = nullptr;
    realtime::TestControlPanel* panel_ = nullptr;
    std::unique_ptr<realtime::Realtime> rt_;
    QString status_, text1_;
};
