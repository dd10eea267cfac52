#pragma once
// The factory arrangements of the display schemes, built on a main window
// and saved as layout files (the build's mklayouts tool uses it).
#include <QString>

class frm_main;

namespace factory_layouts {

// Arranges the window's six panes as scheme n (0 is also the default).
void arrange(frm_main& w, int n);
// Writes Layout.def, and mode/Layout<n>.lay with its working copy
// Layout<n>.lay for every factory scheme, into dir.
bool write_all(frm_main& w, const QString& dir, QString* error);

}  // namespace factory_layouts
