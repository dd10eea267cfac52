#pragma once
// What the main window's own commands (toolbar, print menu, transient and
// steady panes) reach of the record in the window: its books, two counters,
// the sheet numbers of the composition book and the save command.
// records/install.cpp fills it when the record session is attached; before
// that every pointer is null and the commands that need the record do nothing.
#include <cstdint>
#include <functional>

namespace wb { class Workbook; }

struct RecordAccess {
    wb::Workbook* steady = nullptr;     // steady_book, the steady pane's book
    wb::Workbook* tran = nullptr;       // tran_book, the transient pane's book
    wb::Workbook* print = nullptr;      // print_book, the composition book of the prints
    wb::Workbook* alarm_log = nullptr;
    wb::Workbook* rt_log = nullptr;
    const std::int32_t* alarm_count = nullptr;
    const std::int32_t* tick_count = nullptr;
    int print_sheets = 0;       // sheets of print_book
    int chart_sheet = 0;        // print_book: real-time chart page
    int alarm_print_sheet = 0;  // print_book: alarm page
    std::function<void()> save; // isave_Click

    bool attached() const { return steady != nullptr; }
};
