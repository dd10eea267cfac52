#include "realtime/install.h"

#include "link/frames.h"
#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook.h"
#include "realtime/panes.h"
#include "realtime/chart_page.h"
#include "realtime/phasor.h"
#include "realtime/wave_poll.h"
#include "platform/format.h"

#include <cmath>
#include <memory>
#include "realtime/meter_params_window.h"
#include "realtime/realtime.h"
#include "realtime/rt_chart.h"
#include "records/record_books.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "jobs/busy_dialog.h"
#include "widgets/indicators.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace realtime {
namespace {

QVBoxLayout* box_of(QWidget* frame)
{
    if (auto* l = qobject_cast<QVBoxLayout*>(frame->layout())) return l;
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}

SheetView* sheet_view(QWidget* parent, const char* name, Workbook* book)
{
    auto* v = new SheetView(parent);
    v->setObjectName(QLatin1String(name));
    v->set_workbook(book);
    return v;
}

void set_enabled(QWidget* w, bool on)
{
    if (w) w->setEnabled(on);
}

}  // namespace

Realtime* install(MainWindow& w)
{
    w.create_panes();
    auto* vi = new VirtualInstrumentPane(w.frame(4));
    box_of(w.frame(4))->addWidget(vi);
    auto* rtp = new RtChartPane(w.frame(3));
    box_of(w.frame(3))->addWidget(rtp);
    auto* panel = new TestControlPanel(w.frame4(0));
    if (QLayout* l = w.frame4(0)->layout()) l->addWidget(panel);
    // The charts of a pane behind another pane's tab are built when it comes
    // to the front.
    QObject::connect(w.pane(4), &QDockWidget::visibilityChanged, rtp, [rtp](bool on) {
        if (on) rtp->Pego1->ensure_built();
    });
    QObject::connect(w.pane(5), &QDockWidget::visibilityChanged, vi, [vi](bool on) {
        if (on) vi->Pego2->ensure_built();
    });
    auto* rt = new Realtime(vi, rtp, panel, &w);

    const Realtime::Books& b = rt->books();
    auto* steady = sheet_view(w.frame(1), "F1Book1_3", b.steady);
    box_of(w.frame(1))->addWidget(steady);
    // "清空" above the alarm log (below it, it would cover the log's scroll bar).
    auto* clear_alarms = new QPushButton(QStringLiteral("清空"), w.frame(5));
    clear_alarms->setObjectName(QStringLiteral("CurtButton4_3"));
    box_of(w.frame(5))->addWidget(clear_alarms, 0, Qt::AlignRight);
    auto* alarm = sheet_view(w.frame(5), "F1Book1_4", b.alarm);
    box_of(w.frame(5))->addWidget(alarm, 1);
    auto* rt_log = sheet_view(rtp, "F1Book2", b.rt);
    rtp->log_host->addWidget(rt_log);

    QObject::connect(clear_alarms, &QPushButton::clicked, rt, [rt, alarm] {
        if (dialogs().message(QStringLiteral("确定要清空实时数据吗？"), Buttons::OkCancel, Icon::None,
                              QStringLiteral("提示"), Answer::Cancel) == Answer::Cancel)
            return;
        rt->books().alarm->clear_range(rt->books().alarm->active_sheet(), {1, 1, wb::kMaxRow, 4},
                                       wb::ClearWhat::All);
        *rt->books().alarm_count = 0;
    });

    Realtime::Host h;
    // The task's status text goes to the last panel of the status bar.
    h.status = [](const QString& t) { meter::JobHandle::status(t); };
    h.station_text = [&w] { return w.station_text(); };
    h.run_time = [&w](const QString& t) {
        if (auto* t1 = w.findChild<QLineEdit*>(QStringLiteral("Text1"))) t1->setText(t);
    };
    h.show_desk = [&w] { if (QWidget* d = w.picdesk()) d->setVisible(true); };
    h.task_title = [&w] { return w.task_title; };
    h.set_task_title = [&w](const QString& t) { w.task_title = t; };
    h.alarm_log_shown = [alarm](int row) { alarm->scroll_to(row, 1); };
    // A tick writes one row of the log: the view scrolls to it (the views
    // draw what the tick changed by themselves).
    h.rt_log_shown = [rt_log](int row) { rt_log->scroll_to(row, 1); };
    // The waveform poll after a steady-state poll with "波形" ticked.
    auto wave_running = std::make_shared<bool>(false);
    h.waveform_running = [wave_running] { return *wave_running; };
    h.poll_waves = [&w, rt, vi, panel, wave_running] {
        std::uint8_t station = 0;
        try {
            station = meter::station_byte(w.station_text());
        } catch (const meter::LinkError& e) {
            dialogs().message(e.text());
            return;
        }
        WavePollHost wh;
        wh.status = [](const QString& t) { meter::JobHandle::status(t); };
        // The dialog is the fetch's now: the poll's auto-close before it
        // would take it away while the fetch waits or ends.
        wh.busy_text = [](const QString& t) {
            if (BusyDialog* d = press_if_loaded()) {
                d->Timer1.stop();
                d->Label2->setText(t);
            }
        };
        wh.busy_finish = [](const QString& t) {
            if (BusyDialog* d = press_if_loaded()) d->finish(t);
        };
        wh.busy_stopped = [](const QString& t) {
            if (BusyDialog* d = press_if_loaded()) {
                d->Label2->setText(t);
                d->Command1->setEnabled(true);
            }
        };
        wh.set_task_title = [rt](const QString& t) { rt->set_task_title(t); };
        wh.set_samples = [vi](int ch, int first, const std::vector<float>& samples) {
            vi->Pego2->set_samples(ch, first, samples);
        };
        wh.redraw = [vi] { vi->Pego2->redraw(); };
        wh.patrol = panel->Check1->isChecked();
        *wave_running = true;
        poll_waves(rt->endpoint(), station, wh);
        *wave_running = false;
    };
    rt->set_host(h);

    MainWindow::Hooks& hk = w.hooks();
    hk.pego1_init = [rtp] { rtp->Pego1->pego1_init(); };
    hk.pego2_init = [vi] { vi->Pego2->restore_100(); };
    hk.startup_phasor = [vi] { vi->Pepso1->creat_pepso(kSetUpArguments); };
    hk.stop_chime = [rt] { rt->sound_off(); };
    // Switched on by the lower-case super-user's login; on until the program ends.
    hk.chart_options = [rtp](bool on) {
        if (on) rtp->Pego1->set_expert_options(true);
    };
    // Toolbar button 1 and the face's "仪表参数...".
    hk.make_meter_params = [&w]() -> std::unique_ptr<QWidget> {
        auto mp = std::make_unique<MeterParamsWindow>(&w);
        QObject::connect(mp.get(), &MeterParamsWindow::unload_requested, &w, &MainWindow::unload_meter_params);
        QObject::connect(mp.get(), &MeterParamsWindow::limits_applied, &w,
                         [&w] { w.action(QStringLiteral("al_en"))->setChecked(app().alarm_enabled); });
        return mp;
    };
    hk.stop_blinking = [vi] {
        for (SegmentDisplay* d : vi->GXLEDDisplay1) d->set_blinking(false);
    };
    hk.unload_windows = [prev = hk.unload_windows] {
        if (prev) prev();
        if (BusyDialog* d = press_if_loaded()) d->unload();
    };
    hk.dis_btn_extra = [panel, prev = hk.dis_btn_extra] {
        if (prev) prev();
        set_enabled(panel->xpcmdbutton1_0, false);
        set_enabled(panel->xpcmdbutton1_6, false);
        panel->FWTrafficLight1->set_value(3);
        panel->FWTrafficLight1->setToolTip(QStringLiteral("通讯端口任务进行中，请勿召测数据..."));
    };
    hk.en_btn_extra = [panel, prev = hk.en_btn_extra] {
        if (prev) prev();
        set_enabled(panel->xpcmdbutton1_0, true);
        set_enabled(panel->xpcmdbutton1_6, true);
        panel->FWTrafficLight1->set_value(2);
        panel->FWTrafficLight1->setToolTip(QStringLiteral("通讯端口空闲，可以与仪表通讯..."));
    };
    // Once the record session exists, the polls write into the record's own
    // books and the panes show them.
    QObject::connect(rtp->Command2_1, &QPushButton::clicked, &w, [&w] {
        if (w.hooks().print_chart_sheet && w.records())
            w.hooks().print_chart_sheet(w.records()->books.print_book, true);
    });
    QObject::connect(&w, &MainWindow::records_attached, rt, [&w, rt, rtp, steady, alarm, rt_log] {
        records::RecordBooks& rb = w.records()->books;
        rt->set_books({&rb.steady_book, &rb.alarm_log, &rb.rt_log, &rb.alarm_count, &rb.tick_count});
        steady->set_workbook(&rb.steady_book);
        alarm->set_workbook(&rb.alarm_log);
        rt_log->set_workbook(&rb.rt_log);
        w.hooks().print_chart_sheet = [&rb, rtp](Workbook& book, bool print) {
            // The whole logged run, at the size the sheet prints it.
            print_chart_sheet(book, rb.rt_log, rtp->Pego1->whole_run_picture(chart_picture_size(book), 2.0),
                              print);
        };
        auto& lh = w.records()->lifecycle.hooks;
        // A loaded record's real-time rows go into Pego1 at once.
        lh.replot_realtime = [rtp](const std::vector<records::RtRow>& points) {
            std::vector<RtChart::LabelledPoint> all;
            all.reserve(points.size());
            for (const records::RtRow& p : points) {
                ChartPoint y{};
                for (std::size_t k = 0; k < y.size(); ++k)
                    y[k] = float(p.y[k]);
                all.push_back({p.label, y});
            }
            rtp->Pego1->append_points(all);  // one rebuild of the view, not one a row
        };
    });
    return rt;
}

}  // namespace realtime
