#include "perfreport/install.h"

#include "perfreport/curve_print.h"
#include "perfreport/curve_print_picker.h"
#include "perfreport/curve_viewer.h"
#include "perfreport/performance_report_window.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "records/record_session.h"
#include "shell/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace perfreport {

namespace {

PerformanceReportHost host_of(MainWindow& w)
{
    PerformanceReportHost h;
    h.steady = [&w]() -> const Workbook* { return w.records() ? &w.records()->books.steady_book : nullptr; };
    h.tran = [&w]() -> const Workbook* { return w.records() ? &w.records()->books.tran_book : nullptr; };
    h.gen_param = [&w](int k) { return w.records() ? w.records()->params.text(k) : QString(); };
    return h;
}

void show_filled(MainWindow& w)
{
    PerformanceReportWindow* r = report_window_to_fill(w);
    r->show();
    r->raise();
    QString error;
    if (!r->main_refresh(&error))
        dialogs().message(error);
}

constexpr int kCurveSheets = 8;

CurvePrintInputs curve_print_inputs(MainWindow& w)
{
    CurvePrintInputs in;
    in.title = app().report_title;
    if (QLineEdit* box = w.text2(18)) in.genset_no = box->text();
    if (w.logo_loaded)
        if (auto* pic = w.findChild<QLabel*>(QStringLiteral("Picture1_3")))
            in.logo = pic->pixmap().toImage();
    return in;
}

void print_sheet(MainWindow& w, int sheet)
{
    if (!w.records()) return;
    records::RecordBooks& b = w.records()->books;
    // That sheet alone: the flags that earlier sheet changes left go.
    b.tran_book.set_active_sheet(sheet);
    for (int i = 1; i <= kCurveSheets; ++i) b.tran_book.set_print_flag(i, i == sheet);
    print_curve_sheets(b.tran_book, b.print_book, curve_print_inputs(w));
    for (int i = 1; i <= kCurveSheets; ++i) b.tran_book.set_print_flag(i, false);
}

// The menu "曲线打印" of the main window (sheet items, harmonics, "底纹").
void install_curve_printing(MainWindow& w)
{
    const std::pair<const char*, int> items[] = {{"iaddv", 1}, {"iaddf", 2}, {"iaddi", 3},
                                                 {"ijv", 4},   {"ijf", 5},   {"iji", 6},
                                                 {"ixbu", 7},  {"ixbi", 8}};
    for (const auto& [name, sheet] : items)
        if (QAction* a = w.action(QLatin1String(name)))
            QObject::connect(a, &QAction::triggered, &w, [&w, sheet = sheet] { print_sheet(w, sheet); });
    if (QAction* dw = w.action(QStringLiteral("iqxdw"))) {
        // A checkable item toggles itself on a click; the question decides.
        QObject::connect(dw, &QAction::triggered, &w, [dw](bool now_checked) {
            const Answer a = dialogs().message(QStringLiteral("提示：在新建记录后，改变曲线打印底纹！"),
                                               Buttons::OkCancel, Icon::None, QStringLiteral("提示"));
            if (a != Answer::Ok) dw->setChecked(!now_checked);
        });
    }
}

}  // namespace

void show_curve_viewer(MainWindow& w)
{
    if (!w.records()) return;
    const records::RecordBooks& b = w.records()->books;
    const int s = b.tran_book.active_sheet();
    if (s < 1 || s > 6) return;
    ViewerBooks vb{&b.tran_book, &b.print_book, &b.data_book, records::kDataSheet,
                   w.text2(18) ? w.text2(18)->text() : QString()};
    CurveViewer viewer(vb, &w);
    viewer.exec();
}

namespace {

PerformanceReportWindow* loaded_report(MainWindow& w, bool show_failure)
{
    auto* r = w.findChild<PerformanceReportWindow*>(QStringLiteral("frm_bgxn"), Qt::FindDirectChildrenOnly);
    if (r) return r;
    r = new PerformanceReportWindow(host_of(w), &w);
    r->setWindowFlag(Qt::Window);
    r->setAttribute(Qt::WA_DeleteOnClose);  // closing unloads it
    r->resize(1100, 700);
    if (show_failure)
        r->Form_Load();
    else
        r->load(nullptr);
    return r;
}

// The report for the toolbar's print: the window loaded (hidden when it was
// not open) and holding a report. A window whose template could not be read
// tries it again; when that fails the box has said why and nothing prints.
PerformanceReportWindow* report_to_print(MainWindow& w)
{
    const bool loaded = w.findChild<PerformanceReportWindow*>(QStringLiteral("frm_bgxn"), Qt::FindDirectChildrenOnly);
    PerformanceReportWindow* r = loaded_report(w, true);
    if (loaded && !r->holds_report())
        r->Form_Load();
    return r->holds_report() ? r : nullptr;
}

}  // namespace

PerformanceReportWindow* report_window(MainWindow& w) { return loaded_report(w, true); }
PerformanceReportWindow* report_window_to_fill(MainWindow& w) { return loaded_report(w, false); }

void install(MainWindow& w)
{
    w.set_item_action(30, [&w] { show_filled(w); });
    auto& hk = w.hooks();
    QObject::connect(&w, &MainWindow::records_attached, &w, [&w] {
        w.records()->lifecycle.hooks.refresh_report = [&w](QString* error) -> const Workbook* {
            PerformanceReportWindow* r = report_window_to_fill(w);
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
    hk.print_performance_report = [&w] {
        if (PerformanceReportWindow* r = report_to_print(w))
            r->prnt(true);
    };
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
