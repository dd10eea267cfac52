#pragma once
// The simulated meter with a main-window stand-in owning the busy dialog,
// a short-time-out endpoint and the record's three transient books.
#include "platform/app_state.h"
#include "workbook/workbook.h"
#include "support/meter_sim_fixture.h"
#include "jobs/busy_dialog.h"

#include <QWidget>

class TcSimTest : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        app().press_parent = &main_;
        for (Workbook* b : {&tran_, &print_}) b->set_sheet_count(8);
    }
    void TearDown() override
    {
        if (BusyDialog* d = press_if_loaded()) d->unload();
        app().press_parent = nullptr;
        LinkSimTest::TearDown();
    }
    std::vector<int> codes()
    {
        std::vector<int> c;
        sim_.with_model([&](metersim::MeterModel& m) { c = m.codes(); });
        return c;
    }
    void no_reply_at(std::initializer_list<int> ks)
    {
        for (int k : ks) sim_.fault_at(k, metersim::Fault{metersim::Fault::NoReply});
    }

    QWidget main_;
    // A short reply time-out, yet long enough for a loaded machine.
    meter::LinkEndpoint ep_{QStringLiteral("frm_test"), 600, meter::ReadForm::A};
    Workbook tran_, print_, data_;
};
