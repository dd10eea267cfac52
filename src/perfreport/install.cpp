#include "perfreport/install.h"

#include "perfreport/curve_print.h"
#include "perfreport/curve_viewer.h"
#include "perfreport/performance_report_window.h"
#include "perfreport/curve_print_picker.h"
#include "platform/dialogs.h"
#include "records/record_session.h"
#include "shell/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QPointer>

namespace perfreport {

namespace {

BgxnHost host_of(MainWindow& w)
{
    BgxnHost h;
    h.steady = [&w]() -> const Workbook* { return w.records() ? &w.records()->books.steady_book : nullptr; };
    h.tran = [&w]() -> const Workbook* { return w.records() ? &w.records()->books.tran_book : nullptr; };
    h.gen_param = [&w](int k) { return w.records() ? w.records()->params.text(k) : QString(); };
    return h;
}

void show_filled(MainWindow& w)
{
    PerformanceReportWindow* r = report_window(w);
    r->show();
    r->raise();
    QString error;
    if (!r->main_refresh(&error))
        dialogs().message(error);
}

}  // namespace

PerformanceReportWindow* report_window(MainWindow& w)
{
    auto* r = w.findChild<PerformanceReportWindow*>(QStringLiteral("frm_bgxn"), Qt::FindDirectChildrenOnly);
    if (r) return r;
    r = new PerformanceReportWindow(host_of(w), &w);
    r->setWindowFlag(Qt::Window);
    r->setAttribute(Qt::WA_DeleteOnClose);  // closing unloads it
    r->resize(1100, 700);
    r->Form_Load();
    return r;
}

void install(MainWindow& w)
{
    w.set_item_action(30, [&w] { show_filled(w); });
    auto& hk = w.hooks();
    QObject::connect(&w, &MainWindow::records_attached, &w, [&w] {
        w.records()->lifecycle.hooks.refresh_report = [&w](QString* error) -> const Workbook* {
            PerformanceReportWindow* r = report_window(w);
            return r->main_refresh(error) ? &r->book() : nullptr;
        };
    });
    if (QAction* a = w.action(QStringLiteral("ixn")))
        QObject::connect(a, &QAction::triggered, &w, [&w] {
            PerformanceReportWindow* r = report_window(w);
            r->show();
            r->raise();
        });
    install_curve_printing(w);
    // The toolbar, its print menu and the transient pane's buttons.
    hk.show_performance_report = [&w](bool refresh) {
        if (refresh) {
            show_filled(w);  // the main window's fill: the language state follows
            return;
        }
        PerformanceReportWindow* r = report_window(w);
        r->show();
        r->raise();
    };
    hk.print_performance_report = [&w] { report_window(w)->prnt(true); };
    // "查看曲线" of the transient pane (on a harmonics sheet the harmonics
    // window instead, which waveform/install.cpp sets).
    hk.show_curve_viewer = [&w] { show_curve_viewer(w); };
    hk.curve_picker = [&w](int s) -> std::uint8_t {
        CurvePrintPicker picker(w.records()->books.print_book, &w);
        if (s >= 1 && s <= 8) picker.Check1[s - 1]->setChecked(true);
        picker.exec();
        return static_cast<std::uint8_t>(picker.curve_print_mask());
    };
    hk.print_curve_sheets = [&w](bool active) {
        records::RecordBooks& b = w.records()->books;
        // true: the sheet in view only; false: the sheets the caller flagged.
        if (active)
            for (int i = 1; i <= 8; ++i) b.tran_book.set_print_flag(i, i == b.tran_book.active_sheet());
        print_curve_sheets(b.tran_book, b.print_book, curve_print_inputs(w));
        if (active)
            for (int i = 1; i <= 8; ++i) b.tran_book.set_print_flag(i, false);
    };
}

}  // namespace perfreport
