#pragma once
// What the waveform windows use of the main window: the station box, the
// status bar, the record's books and the serial number, and the desk area
// they cover. The entry points fill it from MainWindow; tests fill it with
// their own books. (The busy state is each window's job handle.)
#include "workbook/workbook.h"

#include <QString>
#include <functional>

namespace waveform {

struct WaveHost {
    std::function<QString()> station_text;     // Combo1, " 1" .. " 6"
    std::function<void(const QString&)> status;  // StatusBar2 panel 5
    std::function<Workbook*()> data_book;      // the record's data book
    std::function<Workbook*()> rt_log;         // the real-time log book
    std::function<QString()> serial_number;    // Text2(1)
    std::function<void(bool)> desk_visible;    // Picdesk
    std::function<QString()> report_title;     // print headers

    // The books; the entry points open no window before the record
    // session exists, so both are always there.
    Workbook& data() const;
    Workbook& log() const;
};

}  // namespace waveform
