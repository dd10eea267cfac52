#pragma once
// The program's entry routine: options, home folder, single copy, database,
// then the main window.
int run_program(int argc, char** argv);
