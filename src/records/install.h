#pragma once
// The record session of the main window: made once by the window's load
// step, bound to the window's controls and procedures.
#include "records/record_session.h"

#include <QString>
#include <memory>

class MainWindow;

namespace records {

// Loads the record books of the home, binds the parameter boxes, the menu
// "数据" and the record's controls of w, hands the life cycle w's procedures
// (en_btn, the charts, the navigation bar) and makes w's start-up step
// "new record" run inew_Click. nullptr with the reason when a book is
// missing or damaged.
std::unique_ptr<RecordSession> attach_to_main_window(MainWindow& w, QString* error);

}  // namespace records
