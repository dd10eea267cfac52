#pragma once
// Joins the genset tests to the main window: the dispatcher behind the
// test-control panel's transient button, the sudden-load buttons, "返回静态",
// the busy dialog's countdown end, and the navigation items of the test
// windows. Called once by the install list (app/entry.cpp), after the
// measuring side's install.
class MainWindow;
namespace realtime { class Realtime; }

namespace testcontrol {

class TestControl;

TestControl* install(MainWindow& w, realtime::Realtime* rt);

}  // namespace testcontrol
