#pragma once
// The waveform jobs against the simulated meter, with a data book and a
// log book of their own in place of the record's.
#include "support/meter_sim_fixture.h"
#include "workbook/workbook.h"
#include "jobs/busy_dialog.h"
#include "waveform/wave_link.h"

#include <QWidget>

class WaveSimTest : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        app().press_parent = &main_;
        host_.station_text = [this] { return boxes_.station; };
        host_.status = [this](const QString& t) { status_ = t; };
        // The main window's controls, as the job handles lock and unlock them.
        app().lock_controls = [this] { ++dis_; };
        app().unlock_controls = [this] { ++en_; };
        host_.data_book = [this] { return &data_; };
        host_.rt_log = [this] { return &log_; };
        host_.serial_number = [] { return QStringLiteral("SN01"); };
        host_.report_title = [] { return QStringLiteral("报告"); };
    }
    void TearDown() override
    {
        if (BusyDialog* d = press_if_loaded()) delete d;
        app().press_parent = nullptr;
        LinkSimTest::TearDown();
    }
    // The next n requests get a bad CRC (a read fails all its attempts).
    void bad_crc(int first, int n)
    {
        for (int k = 0; k < n; ++k) sim_.fault_at(first + k, {metersim::Fault::BadCrc, 0});
    }
    int writes_of(int code) const
    {
        int n = 0;
        for (const QByteArray& r : sim_.requests())
            if (static_cast<std::uint8_t>(r[1]) == 0x16 && r.size() >= 9
                && static_cast<std::uint8_t>(r[2]) == 0 && static_cast<std::uint8_t>(r[3]) == 0
                && (static_cast<std::uint8_t>(r[7]) << 8 | static_cast<std::uint8_t>(r[8])) == code)
                ++n;
        return n;
    }

    QWidget main_;
    waveform::WaveHost host_;
    Workbook data_, log_;
    int dis_ = 0, en_ = 0;
    QString status_;
};
