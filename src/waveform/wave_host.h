#pragma once
// What the waveform windows use of the main window: the station box, the
// control locking around a job, the record's books and the serial number,
// and the desk area they cover. The entry points fill it from frm_main;
// tests fill it with their own books.
#include "platform/workbook.h"

#include <QString>
#include <functional>

namespace waveform {

struct WaveHost {
    std::function<QString()> station_text;     // Combo1, " 1" .. " 6"
    std::function<void()> dis_btn;
    std::function<void()> en_btn;
    std::function<Workbook*()> data_book;      // the record's data book
    std::function<Workbook*()> rt_log;         // the real-time log book
    std::function<QString()> serial_number;    // Text2(1)
    std::function<void(bool)> desk_visible;    // Picdesk
    std::function<QString()> report_title;     // print headers

    void lock_controls() const;    // link_busy on, dis_btn
    void unlock_controls() const;  // link_busy off, en_btn
    // The books; the entry points open no window before the record
    // session exists, so both are always there.
    Workbook& data() const;
    Workbook& log() const;
};

}  // namespace waveform
