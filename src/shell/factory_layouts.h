#pragma once
// The factory arrangements of the display schemes, built on a main window
// and saved as layout files (the build's mklayouts tool uses it).
#include <QString>

class MainWindow;

namespace factory_layouts {

// Arranges the window's six panes as scheme n (0 is also the default).
void arrange(MainWindow& w, int n);
// Writes Layout.def, and mode/Layout<n>.lay with its working copy
// Layout<n>.lay for every factory scheme, into dir.
bool write_all(MainWindow& w, const QString& dir, QString* error);

}  // namespace factory_layouts
