/*
 * Opens the waveform windows for the main window and connects them to it. Except for frm_xb, which
 * runs as a dialog, an open window is found again by its object name among the main window's
 * direct children, so no pointers to it are kept here. The windows reach the main window's data
 * through the callbacks of a WaveHost.
 */
#include "waveform/entry.h"

#include "records/record_session.h"
#include "shell/frm_main.h"
#include "waveform/frm_chartbx.h"
#include "waveform/frm_chartlb.h"
#include "waveform/frm_charttz.h"
#include "waveform/frm_xb.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace waveform {

namespace {
frm_main* as_main(QWidget* w) { return qobject_cast<frm_main*>(w); }

// Gives null when main is null or no direct child has both this type and this name; the callers
// then create the window or do nothing.
template <class W>
W* loaded(QWidget* main, const char* name)
{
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
    // The callbacks may outlive the main window. The QPointer turns null when it is destroyed, and
    // they then give empty results. Each call asks afresh, so a change of records is seen.
    QPointer<frm_main> m = as_main(main);
    WaveHost h;
    h.station_text = [m] { return m ? m->station_text() : QString(); };
    h.status = [m](const QString& t) {
        if (m && m->status_panel(3)) m->status_panel(3)->setText(t);
    };
    h.data_book = [m]() -> Workbook* { return m && m->records() ? &m->records()->books.data_book : nullptr; };
    h.rt_log = [m]() -> Workbook* { return m && m->records() ? &m->records()->books.rt_log : nullptr; };
    h.serial_number = [m] { return m && m->text2(1) ? m->text2(1)->text() : QString(); };
    h.desk_visible = [m](bool on) { if (m && m->picdesk()) m->picdesk()->setVisible(on); };
    h.report_title = [] { return app().report_title; };
    return h;
}

void show_frm_chartbx(QWidget* main)
{
    frm_main* m = as_main(main);
    if (!m || !m->records()) return;
    if (m->picture2()) m->picture2()->hide();
    if (m->picdesk()) m->picdesk()->hide();
    auto* w = loaded<frm_chartbx>(main, "frm_chartbx");
    if (!w) {
        w = new frm_chartbx(host_of_main(main), main);
        // Set once, at creation; a window found again still has it.
        w->open_harmonics = [main] { show_frm_xb(main); };
    }
    raise_window(w);
}

void show_frm_charttz(QWidget* main)
{
    frm_main* m = as_main(main);
    if (!m || !m->records()) return;
    if (m->picdesk()) m->picdesk()->hide();
    auto* w = loaded<frm_charttz>(main, "frm_charttz");
    if (!w) {
        w = new frm_charttz(host_of_main(main), main);
        w->open_recording = [main] { show_frm_chartlb(main); };
    }
    raise_window(w);
}

void show_frm_chartlb(QWidget* main)
{
    frm_main* m = as_main(main);
    if (!m || !m->records()) return;
    auto* w = loaded<frm_chartlb>(main, "frm_chartlb");
    if (!w) w = new frm_chartlb(host_of_main(main), main);
    raise_window(w);
}

void show_frm_xb(QWidget* main)
{
    frm_main* m = as_main(main);
    if (!m || !m->records()) return;
    // Lives on the stack: exec() returns when the dialog closes, so each opening starts afresh and
    // there is nothing to look up or unload.
    frm_xb xb(host_of_main(main), main);
    xb.exec();
}

void unload_waveform_windows(QWidget* main)
{
    // A window whose job runs stays (the record commands refuse then anyway).
    if (auto* w = loaded<frm_chartbx>(main, "frm_chartbx"); w && !w->job_running()) {
        // deleteLater leaves the window among the children until the event loop runs. Without its
        // name loaded() passes it over, so opening again at once creates a new window instead of
        // raising the dying one.
        w->setObjectName(QString());
        w->hide();
        w->deleteLater();
    }
    if (auto* w = loaded<frm_charttz>(main, "frm_charttz"); w && !w->job_running()) {
        w->setObjectName(QString());
        w->hide();
        w->deleteLater();
    }
}

void countdown_end(QWidget* main, const QString& tag)
{
    // Other tags are ignored, and so is the end of a countdown whose window is no longer there.
    if (tag != QLatin1String("chart1")) return;
    if (auto* w = loaded<frm_chartlb>(main, "frm_chartlb")) w->countdown_end();
}

}  // namespace waveform
