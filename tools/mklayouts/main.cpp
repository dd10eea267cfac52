// Build-time maker of the factory layouts: builds the main window off
// screen, arranges its panes for each display scheme and saves
//   <dir>/Layout.def, <dir>/mode/Layout<n>.lay and <dir>/Layout<n>.lay
#include "shell/factory_layouts.h"
#include "shell/frm_main.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: mklayouts <factory dir>\n", stderr);
        return 2;
    }
    frm_main w;
    // The window as a 1366 x 768 screen shows it; larger windows give
    // their spare width to the right column.
    w.resize(1358, 700);
    w.show();
    QApplication::processEvents();
    QString error;
    if (!factory_layouts::write_all(w, args[1], &error)) {
        std::fprintf(stderr, "mklayouts: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
