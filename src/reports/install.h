#pragma once
// Joins the report menu to the main window: install(main) once before the
// load step makes the menu (a child of the main window, so the windows go
// with it) and connects the actions "ixjbg", "ichu", "xn97", "ijl", "isy",
// "mnubl" and the navigation items 20, 21, 22 (the shell hides Picture2 /
// Picdesk before it runs an item).
#include "reports/report_host.h"

class MainWindow;

namespace reports {

class ReportMenu;

// The hooks the report windows use, from the main window's controls.
ReportHost host_from(MainWindow& m);
void wire(MainWindow& m, ReportMenu& menu);
ReportMenu* install(MainWindow& m);
ReportMenu* report_menu(MainWindow& m);  // nullptr before install

}  // namespace reports
