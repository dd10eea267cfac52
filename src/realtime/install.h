#pragma once
// Joins the steady-state road to the main window: the measuring panes go
// into their frames, the test-control panel into the panel column, and the
// window's load step and shut-down call the charts, the phasor diagram and
// the chime through its hooks.
class MainWindow;

namespace realtime {

class Realtime;

// Call once, before MainWindow::start_up. The controller is a child of the
// window.
Realtime* install(MainWindow& w);

}  // namespace realtime
