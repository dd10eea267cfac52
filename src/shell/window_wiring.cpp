#include "shell/window_wiring.h"

#include "perfreport/curve_viewer.h"
#include "platform/app_state.h"
#include "records/record_session.h"
#include "reports/report_menu.h"
#include "shell/main_window.h"
#include "waveform/install.h"

#include <QPointer>

void wire_windows(MainWindow& w)
{
    reports::install(w);
    w.set_item_action(9, [&w] { waveform::show_waveform_quality_window(&w); });
    w.set_item_action(10, [&w] { waveform::show_modulation_window(&w); });

    // The countdown's end hands back the buttons of the window that started
    // it (by the dialog's tag), then the main window's.
    app().press_countdown_end = [win = QPointer<MainWindow>(&w), prev = app().press_countdown_end](
                                    const QString& tag) {
        if (win)
            waveform::countdown_end(win, tag);
        if (prev)
            prev(tag);
    };

    MainWindow::Hooks& hk = w.hooks();
    // "查看曲线" of the transient pane: the viewer, or on a harmonics sheet
    // the harmonics window.
    hk.show_curve_viewer = [&w] { perfreport::show_curve_viewer(w); };
    hk.show_harmonics = [&w] { waveform::show_harmonics_window(&w); };
    hk.records_attached = [&w, prev = hk.records_attached] {
        if (prev)
            prev();
        auto& lh = w.records()->lifecycle.hooks;
        lh.unload_test_windows = [&w, before = lh.unload_test_windows] {
            if (before)
                before();
            waveform::unload_waveform_windows(&w);
        };
    };
}
