/*
 * Connects the waveform windows to the main window's menu items and hooks, and opens, reuses or
 * unloads them. The modeless windows are children of the main window and are looked up by object
 * name, so no separate pointers are kept. They reach the main window's controls and record books
 * through the callbacks that host_of_main builds. Each opening function does nothing until the
 * main window has its records.
 */
#include "waveform/install.h"

#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "waveform/waveform_quality_window.h"
#include "waveform/wave_recording_window.h"
#include "waveform/modulation_window.h"
#include "waveform/harmonics_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace waveform {

namespace {
// Gives null for a null pointer as well as for a widget of another class, so callers need just one
// test.
MainWindow* as_main(QWidget* w) { return qobject_cast<MainWindow*>(w); }

template <class W>
W* loaded(QWidget* main, const char* name)
{
    // Only direct children count, so a widget of the same name deeper in another window is not
    // mistaken for it.
    return main ? main->findChild<W*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly) : nullptr;
}

void raise_window(QWidget* w)
{
    w->show();
    w->raise();
    w->activateWindow();
}
}  // namespace

WaveHost host_of_main(QWidget* main)
{
    // The callbacks copy this guarded pointer, which turns null when the main window is destroyed;
    // they then return empty or null instead of using a dead object.
    QPointer<MainWindow> m = as_main(main);
    WaveHost h;
    h.station_text = [m] { return m ? m->station_text() : QString(); };
    h.status = [](const QString& t) { meter::JobHandle::status(t); };
    // Looked up on every call, so the callback follows the session the main window currently has
    // and gives null while there is none.
    h.data_book = [m]() -> Workbook* { return m && m->records() ? &m->records()->books.data_book : nullptr; };
    h.rt_log = [m]() -> Workbook* { return m && m->records() ? &m->records()->books.rt_log : nullptr; };
    h.serial_number = [m] { return m && m->text2(1) ? m->text2(1)->text() : QString(); };
    h.desk_visible = [m](bool on) { if (m && m->picdesk()) m->picdesk()->setVisible(on); };
    h.report_title = [] { return app().report_title; };
    return h;
}

void show_waveform_quality_window(QWidget* main)
{
    MainWindow* m = as_main(main);
    if (!m || !m->records()) return;
    if (m->picture2()) m->picture2()->hide();
    if (m->picdesk()) m->picdesk()->hide();
    auto* w = loaded<WaveformQualityWindow>(main, "frm_chartbx");
    if (!w) {
        w = new WaveformQualityWindow(host_of_main(main), main);
        // The callback is stored in the window it captures, so w is valid whenever that window
        // calls it. Passing w makes it the owner of the modal dialog.
        w->open_harmonics = [main, w] { show_harmonics_window(main, w); };
    }
    raise_window(w);
}

void show_modulation_window(QWidget* main)
{
    MainWindow* m = as_main(main);
    if (!m || !m->records()) return;
    if (m->picdesk()) m->picdesk()->hide();
    auto* w = loaded<ModulationWindow>(main, "frm_charttz");
    if (!w) {
        w = new ModulationWindow(host_of_main(main), main);
        w->open_recording = [main] { show_wave_recording_window(main); };
    }
    raise_window(w);
}

void show_wave_recording_window(QWidget* main)
{
    MainWindow* m = as_main(main);
    if (!m || !m->records()) return;
    auto* w = loaded<WaveRecordingWindow>(main, "frm_chartlb");
    if (!w) w = new WaveRecordingWindow(host_of_main(main), main);
    raise_window(w);
}

void show_harmonics_window(QWidget* main, QWidget* owner)
{
    MainWindow* m = as_main(main);
    if (!m || !m->records()) return;
    // Lives on the stack for one modal run, so each opening builds a new window and restores it
    // from the log; exec returns when it is closed.
    HarmonicsWindow xb(host_of_main(main), owner ? owner : main);
    xb.exec();
}

void unload_waveform_windows(QWidget* main)
{
    // A window whose job runs stays (the record commands refuse then anyway).
    if (auto* w = loaded<WaveformQualityWindow>(main, "frm_chartbx"); w && !w->job_running()) {
        // deleteLater leaves the object alive until control is back in the event loop. Clearing
        // the name at once keeps loaded from finding the outgoing window, so an immediate
        // reopening makes a new one.
        w->setObjectName(QString());
        w->hide();
        w->deleteLater();
    }
    if (auto* w = loaded<ModulationWindow>(main, "frm_charttz"); w && !w->job_running()) {
        w->setObjectName(QString());
        w->hide();
        w->deleteLater();
    }
}

void install(MainWindow& w)
{
    w.set_item_action(9, [&w] { show_waveform_quality_window(&w); });
    w.set_item_action(10, [&w] { show_modulation_window(&w); });

    // "查看曲线" of the transient pane on a harmonics sheet.
    w.hooks().show_harmonics = [&w] { show_harmonics_window(&w); };
    // The record session does not exist yet at this point, so its hook is set once the session is
    // attached.
    QObject::connect(&w, &MainWindow::records_attached, &w, [&w] {
        auto& lh = w.records()->lifecycle.hooks;
        // The earlier hook is copied into the capture before the assignment replaces it, and it
        // still runs first.
        lh.unload_test_windows = [&w, before = lh.unload_test_windows] {
            if (before)
                before();
            unload_waveform_windows(&w);
        };
    });
}

}  // namespace waveform
