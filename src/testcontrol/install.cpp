/*
 * Connects the test control to the main window. host_of wraps the window's widgets in callbacks
 * through which the test control reaches them, and install creates the control, adds the sudden
 * load buttons and fills in the window's hooks and menu actions. Hooks on the record lifecycle
 * have to wait for the signal that records are attached. Stored curves pass through curves_of on
 * their way to a chart, either the shared one or a temporary one for printing.
 */
#include "testcontrol/install.h"

#include "realtime/realtime.h"
#include "realtime/panes.h"
#include "records/record_session.h"
#include "shell/main_window.h"
#include "testcontrol/test_plan_editor.h"
#include "widgets/navigation_menu.h"

#include <QAction>
#include <QPointer>
#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "testcontrol/test_control.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace testcontrol {

namespace {

// Each callback holds the window by reference and looks its widget up at the time of the call, so
// parts that appear later are found and absent ones are skipped. The window has to outlive the
// returned host.
TestControlHost host_of(MainWindow& w)
{
    TestControlHost h;
    // Gives null as long as the window has no records, so callers must test the result on each
    // use.
    h.books = [&w]() -> records::RecordBooks* { return w.records() ? &w.records()->books : nullptr; };
    h.station_text = [&w] { return w.station_text(); };
    h.status = [](const QString& t) { meter::JobHandle::status(t); };
    h.show_desk = [&w] {
        if (QWidget* d = w.picdesk()) d->setVisible(true);
    };
    h.hide_desk_and_picture = [&w] {
        if (QWidget* d = w.picdesk()) d->hide();
        if (QWidget* p = w.picture2()) p->hide();
    };
    h.show_param = [&w](int box, const QString& t) {
        if (QLineEdit* e = w.text2(box)) e->setText(t);
    };
    h.focus_tran = [&w] {
        if (auto* v = w.findChild<QWidget*>(QStringLiteral("F1Book1_0"))) v->setFocus();
    };
    h.activate_pane = [&w](const QString& title) {
        // Panes are matched by their exact title and the search stops at the first hit; an unknown
        // title does nothing. raise() brings the pane to the front when it shares a tab group.
        for (int i = 1; i <= 6; ++i)
            if (QDockWidget* p = w.pane(i); p && p->windowTitle() == title) {
                p->show();
                p->raise();
                return;
            }
    };
    h.curve_shading = [&w] {
        const QAction* dw = w.action(QStringLiteral("iqxdw"));
        return dw && dw->isChecked();
    };
    return h;
}

// A stored record's curve as the chart takes it.
TransientCurves curves_of(const records::TransientCurve& c)
{
    // Takes over the four value series, narrowed from double to float, together with the stored
    // axis limits, so the chart need not work these out.
    TransientCurves t;
    t.sheet = c.sheet;
    t.points = c.points();
    for (int s = 0; s < 4; ++s)
        for (double v : c.y[s]) t.values[s].push_back(static_cast<float>(v));
    t.labels = c.labels;
    t.axis_min = c.y_min;
    t.axis_max = c.y_max;
    return t;
}

}  // namespace

// Call once the window's frames and actions exist, with a non-null rt, because its endpoint is
// taken at once. The hooks keep tc as a plain pointer, so it has to live as long as the window can
// call them.
TestControl* install(MainWindow& w, realtime::Realtime* rt)
{
    auto* tc = new TestControl(host_of(w), rt->endpoint(), &w);

    // "突加" and "突卸" sit in the transient pane, beside its fetch button.
    QWidget* row = w.frame(2)->findChild<QWidget*>(QStringLiteral("SuddenLoadButtons"));
    // If the row is missing or its layout is not horizontal, lay is null, the loop adds no buttons
    // and tc->Btntjtx is not filled in here.
    auto* lay = row ? qobject_cast<QHBoxLayout*>(row->layout()) : nullptr;
    for (int i = 0; row && lay && i < 2; ++i) {
        auto* b = new QPushButton(i == 0 ? QStringLiteral("突加") : QStringLiteral("突卸"), row);
        b->setObjectName(QStringLiteral("Btntjtx_%1").arg(i));
        b->setCheckable(true);  // the lit state
        // Index 0 is the load application and 1 the removal. With tc as the context object the
        // connection ends when tc is destroyed.
        QObject::connect(b, &QPushButton::clicked, tc, [tc, i] { tc->Btntjtx_Click(i); });
        lay->addWidget(b);
        tc->Btntjtx[i] = b;
    }

    if (auto* panel = w.findChild<realtime::TestControlPanel*>())
        QObject::connect(panel->xpcmdbutton1_6, &QPushButton::clicked, tc, [tc] { tc->xpcmdbutton1_Click(6); });

    MainWindow::Hooks& hk = w.hooks();
    hk.chart_init = [tc] { tc->chart_init(); };
    // The lifecycle belongs to the records, which may not exist yet, so its hooks are set when the
    // signal comes. Signals are not replayed: install has to run before the attachment it is meant
    // to catch.
    QObject::connect(&w, &MainWindow::records_attached, tc, [&w, tc] {
        auto& lh = w.records()->lifecycle.hooks;
        lh.chart_fmt = [tc](int first, int last) { tc->chart_fmt(first, last); };
        // A loaded record's curves go into the chart; the loader then calls chart_fmt.
        lh.draw_transient = [tc](const records::TransientCurve& c) { tc->chart.set_curves(curves_of(c)); };
        // A stored record's page draws its curve on a chart of its own.
        lh.place_print_curve = [tc](Workbook& print, const records::TransientCurve& c) {
            // A local chart keeps tc->chart, and with it the curve on screen, unchanged while a
            // page is prepared.
            TransientChart chart;
            chart.set_curves(curves_of(c));
            chart.place_print_picture(c.sheet, print, tc->print_shading());
        };
        // The capture copies the earlier hook before the assignment replaces it, so both run, the
        // earlier one first.
        lh.unload_test_windows = [tc, prev = lh.unload_test_windows] {
            if (prev) prev();
            tc->unload_test_windows();
        };
    });
    // "1.波动实验" and "2.整定实验".
    w.set_item_action(6, [tc] { tc->chart_window(TestWindow::Fluctuation, true); });
    w.set_item_action(7, [tc] { tc->chart_window(TestWindow::Setting, true); });
    // "管理员功能": the plan editor, modal, loaded afresh at every opening.
    if (QAction* a = w.action(QStringLiteral("mnusupper")))
        QObject::connect(a, &QAction::triggered, tc, [&w] {
            // Looked up at each opening, since records may have been attached in between; null
            // tells the editor that there is no data book.
            Workbook* data = w.records() ? &w.records()->books.data_book : nullptr;
            TestPlanEditor dlg(data, [&w] {
                // Copies at most five names, fewer if the group has fewer nodes. k counts from 1
                // while both lists count from 0, so k = 5 uses entry 4; value() gives an empty
                // caption where a name is missing.
                if (MenuButton* g = w.scheme_group())
                    for (int k = 1; k <= 5 && k <= g->Count(); ++k) g->Nodes[k - 1]->Caption = app().scheme_names.value(k - 1);
                // The bar shows the new names at once, also where "常规测试"
                // already was the group in view.
                if (NavigationMenu* m = w.menu_left()) {
                    m->SetClickButton(QStringLiteral("CheckDnb1"), QStringLiteral("常规测试"));
                    m->RefreshCaptions();
                }
            }, &w);
            dlg.exec();
        });
    hk.return_to_static = [tc] { tc->xpcmdbutton1_Click(8); };
    hk.test_control = [tc](int index) { tc->xpcmdbutton1_Click(index); };  // Btnqx: 6
    // The earlier hook runs first, so restore_sudden_buttons has the last word on the state of the
    // sudden load buttons.
    hk.en_btn_extra = [tc, prev = hk.en_btn_extra] {
        if (prev) prev();
        tc->restore_sudden_buttons();
    };
    return tc;
}

}  // namespace testcontrol
