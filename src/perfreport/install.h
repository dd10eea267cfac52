#pragma once
// Joins the performance report and the curve printing to the main window:
// navigation item 30 and the menu "机组性能报告" show the report, the record
// save fills it through the life cycle's refresh_report hook, and the menu
// "曲线打印" prints curve sheets.
class MainWindow;

namespace perfreport {

class PerformanceReportWindow;

// Call once, before MainWindow::start_up.
void install(MainWindow& w);

// The report window of w, loaded (created and filled) on first use; a load
// that fails shows its reason.
PerformanceReportWindow* report_window(MainWindow& w);
// The same for a caller that fills the report right away and shows its own
// failure: the load's failure is not shown on top of it.
PerformanceReportWindow* report_window_to_fill(MainWindow& w);

// Opens the curve viewer modally for tran_book's active sheet when it is one
// of the six sudden-load sheets (the main window's show_curve_viewer hook).
void show_curve_viewer(MainWindow& w);

}  // namespace perfreport
