#pragma once
// The main window's side of the genset tests: owns the dispatcher and the
// sudden-load buttons Btntjtx(0) "突加" and Btntjtx(1) "突卸". A child of
// its owner (the main window), which also parents the test windows.
#include "testcontrol/curve_fetch.h"
#include "testcontrol/dispatcher.h"
#include "testcontrol/test_control_host.h"
#include "testcontrol/transient_chart.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QWidget;

namespace testcontrol {

class TestChartWindow;

class TestControl : public QObject {
    Q_OBJECT
public:
    TestControl(TestControlHost host, meter::LinkEndpoint& ep, QWidget* owner);
    ~TestControl() override;

    Dispatcher& dispatcher();
    void xpcmdbutton1_Click(int index) { dispatcher().xpcmdbutton1_Click(index); }
    // Btntjtx(i) click: start the test, or stop it while the caption is "停止".
    void Btntjtx_Click(int i);
    // en_btn's part: captions back, both unlit and visible.
    void restore_sudden_buttons();
    std::array<QPushButton*, 2> Btntjtx{};
    // The monotonic milliseconds the sudden-load buttons time their presses
    // by (tests drive a clock of their own).
    std::function<qint64()> clock_ms;

    // The transient chart and its pictures on the record's two books.
    TransientChart chart;
    void chart_init();
    void chart_fmt(int first, int last);
    bool print_shading() const { return host_.curve_shading(); }  // "底纹"
    void draw(const TransientCurves& c);
    TransientFetch::Books books();

    // The test windows (made when first needed, gone when unloaded).
    TestChartWindow* chart_window(TestWindow kind, bool show);
    void unload_test_windows();

private:
    // A press within the desktop's double-click interval of the press that
    // started or stopped the test before it.
    bool part_of_a_double_click() const;

    QPointer<TestChartWindow> windows_[2];
    std::optional<qint64> last_toggle_ms_;  // when the toggle last started or stopped a test
    TestControlHost host_;
    QWidget* owner_;
    meter::LinkEndpoint& ep_;  // the main window's
    // Each test window reads and writes through its own end of the link,
    // with the 1000 ms reply time-out those windows have always had.
    meter::LinkEndpoint setting_ep_ = meter::LinkEndpoint::for_window(QStringLiteral("frm_chartzd"));
    meter::LinkEndpoint fluctuation_ep_ = meter::LinkEndpoint::for_window(QStringLiteral("frm_chartbd"));
    std::unique_ptr<Dispatcher> dispatcher_;
    Workbook own_tran_, own_print_, own_data_, own_steady_;  // until the record session exists
};

}  // namespace testcontrol
