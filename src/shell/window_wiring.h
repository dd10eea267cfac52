#pragma once
// Joins the windows of the test, analysis and report subsystems to the main
// window: navigation items, the busy dialog's countdown end and the record
// life cycle's unloads. Called once, after the measuring panes are installed
// and before the load step.
class MainWindow;

void wire_windows(MainWindow& w);
