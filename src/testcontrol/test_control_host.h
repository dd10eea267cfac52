#pragma once
// What the genset tests use of the main window: the record's books, the
// station box, the status bar, the desk and picture areas the test windows
// cover, the parameter boxes, the transient pane and the "底纹" menu check.
// testcontrol/install.cpp fills it from the main window; tests fill it
// themselves. (The busy state is each job's handle.)
#include "records/record_books.h"

#include <QString>
#include <functional>

namespace testcontrol {

struct TestControlHost {
    // The record session's books; nullptr before the session exists (the
    // tests then work on books of their own).
    std::function<records::RecordBooks*()> books = [] { return nullptr; };
    std::function<QString()> station_text = [] { return QStringLiteral(" 1"); };  // Combo1
    std::function<void(const QString&)> status = [](const QString&) {};  // StatusBar2 panel 3
    std::function<void()> show_desk = [] {};               // Picdesk visible
    std::function<void()> hide_desk_and_picture = [] {};   // Picdesk and Picture2 hidden
    std::function<void(int box, const QString&)> show_param = [](int, const QString&) {};  // Text2(box)
    std::function<void()> focus_tran = [] {};              // F1Book1(0) gets the focus
    std::function<void(const QString& title)> activate_pane = [](const QString&) {};
    std::function<bool()> curve_shading = [] { return false; };  // menu "iqxdw" checked
};

}  // namespace testcontrol
