#pragma once
// Joins the record to the main window: the load step makes the record
// session through the window's hooks, bound to the window's controls and
// procedures, and the window's own commands reach its books through
// MainWindow::record_access().
class MainWindow;

namespace records {

// Call once, first of the installs (the others listen for
// MainWindow::records_attached), before MainWindow::start_up. The load step
// then recovers an interrupted record save, loads the record books of the
// home, binds the parameter boxes, the menu "数据" and the record's controls,
// hands the life cycle the window's procedures (en_btn, the charts, the
// navigation bar) and makes the step "new record" run inew_Click; a missing
// or damaged book ends the load step with the reason.
void install(MainWindow& w);

}  // namespace records
