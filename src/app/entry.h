#pragma once
// The program's entry routine: options, home folder, single copy, database,
// then the main window.
class MainWindow;

// The command line is read before any window system is needed: "--help"
// and "--set-superuser NAME" run without a display and end the program.
int run_program(int argc, char** argv);

// Joins the subsystems to a main window, in the order the program does it
// (before its load step): the composition root's one list of installs.
// Tools and tests that show the whole window use it too.
void install_subsystems(MainWindow& w);
