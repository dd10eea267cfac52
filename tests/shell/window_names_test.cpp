// Every window keeps the object name the program and its users know it by
// (layouts, endpoints and tests find windows by it), whatever its class is
// called.
#include "started_main.h"

#include "perfreport/curve_print_picker.h"
#include "perfreport/curve_viewer.h"
#include "perfreport/performance_report_window.h"
#include "realtime/meter_params_window.h"
#include "records/record_browser_window.h"
#include "records/record_session.h"
#include "reports/accuracy_report_window.h"
#include "reports/patrol_report_window.h"
#include "reports/parallel_run_window.h"
#include "reports/install.h"
#include "shell/accounts_window.h"
#include "shell/login_dialog.h"
#include "jobs/busy_dialog.h"
#include "link/endpoint.h"
#include "testcontrol/test_chart_window.h"
#include "testcontrol/test_plan_editor.h"
#include "waveform/install.h"
#include "waveform/harmonics_window.h"
#include "waveform/modulation_window.h"
#include "waveform/wave_recording_window.h"
#include "waveform/waveform_quality_window.h"

#include <functional>
#include <memory>

namespace {

// Pairs an expected object name with the way to build its window. Construction is deferred until
// the test calls make with the started main window, so building the table opens nothing.
struct WindowRow {
    const char* object_name;
    std::function<std::unique_ptr<QWidget>(MainWindow&)> make;
};

// W is named by the caller and A is deduced. Returning the widget base gives every row's lambda
// the same result type; deletion through it works because QWidget's destructor is virtual.
template <class W, class... A>
std::unique_ptr<QWidget> make(A&&... a)
{
    return std::make_unique<W>(std::forward<A>(a)...);
}

// Both chart rows use this context, so the row expecting frm_chartbd also runs on the endpoint
// made for frm_chartzd. The book pointers lead into the main window's session, which must outlive
// the chart window.
testcontrol::TestChartWindow::Context test_context(MainWindow& w)
{
    // The window keeps a reference to its endpoint; one for the whole run.
    static meter::LinkEndpoint ep = meter::LinkEndpoint::for_window(QStringLiteral("frm_chartzd"));
    // Bound by reference: a copy would be local, and the addresses returned below would dangle.
    auto& b = w.records()->books;
    return {&ep, &b.data_book, &b.steady_book, [] { return QStringLiteral(" 1"); },
            [](const QString&) {}};
}

// The table is built on the first call and then kept. Its lambdas capture nothing and receive the
// main window as an argument, so no row holds on to a particular fixture's window.
const std::vector<WindowRow>& windows()
{
    static const std::vector<WindowRow> rows = {
        {"frmLogin", [](MainWindow& w) { return make<LoginDialog>(w); }},
        {"frm_operator", [](MainWindow& w) { return make<AccountsWindow>(w.db()); }},
        {"frm_qt", [](MainWindow&) { return make<realtime::MeterParamsWindow>(); }},
        {"frm_rpt",
         [](MainWindow& w) { return make<records::RecordBrowserWindow>(*w.records(), w.db()); }},
        {"frm_press", [](MainWindow&) { return make<BusyDialog>(); }},
        {"frm_chartzd",
         [](MainWindow& w) {
             // One class serves two rows, and the constructor's first argument decides the name:
             // Setting must give frm_chartzd, Fluctuation frm_chartbd.
             return make<testcontrol::TestChartWindow>(testcontrol::TestWindow::Setting,
                                                       test_context(w));
         }},
        {"frm_chartbd",
         [](MainWindow& w) {
             return make<testcontrol::TestChartWindow>(testcontrol::TestWindow::Fluctuation,
                                                       test_context(w));
         }},
        {"frm_optsupper",
         [](MainWindow& w) {
             return make<testcontrol::TestPlanEditor>(&w.records()->books.data_book, [] {});
         }},
        {"frm_chartlb",
         [](MainWindow& w) { return make<waveform::WaveRecordingWindow>(waveform::host_of_main(&w)); }},
        {"frm_xb",
         [](MainWindow& w) { return make<waveform::HarmonicsWindow>(waveform::host_of_main(&w)); }},
        {"frm_chartbx",
         [](MainWindow& w) {
             return make<waveform::WaveformQualityWindow>(waveform::host_of_main(&w));
         }},
        {"frm_charttz",
         [](MainWindow& w) { return make<waveform::ModulationWindow>(waveform::host_of_main(&w)); }},
        {"frm_bglx",
         [](MainWindow& w) { return make<reports::PatrolReportWindow>(reports::host_from(w)); }},
        {"frm_jdcl",
         [](MainWindow& w) { return make<reports::AccuracyReportWindow>(reports::host_from(w)); }},
        {"frm_bgbl",
         [](MainWindow& w) { return make<reports::ParallelRunWindow>(reports::host_from(w)); }},
        {"frm_bgxn",
         [](MainWindow&) { return make<perfreport::PerformanceReportWindow>(perfreport::PerformanceReportHost{}); }},
        {"frm_qx",
         [](MainWindow& w) {
             auto& b = w.records()->books;
             // The viewer gets the addresses of the session's own books, hence the reference
             // above.
             return make<perfreport::CurveViewer>(
                 perfreport::ViewerBooks{&b.tran_book, &b.print_book, &b.data_book, 1, {}});
         }},
        {"prm_prn",
         [](MainWindow& w) {
             return make<perfreport::CurvePrintPicker>(w.records()->books.print_book);
         }},
    };
    return rows;
}

class WindowNames : public StartedMainTest {};

TEST_F(WindowNames, EveryWindowKeepsItsObjectName)
{
    // The main window comes from the fixture, so it is checked here and has no row in the table.
    EXPECT_EQ(w->objectName(), "frm_main");
    for (const WindowRow& row : windows()) {
        // Each window is destroyed at the end of its pass, before the next is built and while the
        // main window it may point into still exists. It is never shown here, so the name must be
        // in place once construction ends.
        std::unique_ptr<QWidget> window = row.make(*w);
        // A mismatch doesn't stop the loop, so one run reports every wrong name.
        EXPECT_EQ(window->objectName(), QLatin1String(row.object_name)) << row.object_name;
    }
}

}  // namespace
