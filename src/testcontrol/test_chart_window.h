#pragma once
// 波动试验 and 整定试验 windows, object names frm_chartbd and frm_chartzd
// The two test windows: frm_chartzd (voltage and frequency setting tests)
// and frm_chartbd (fluctuation test). Both are views of the record's data
// book: loading rebuilds the five-curve chart and the result table from it.
// The table view shows the own sheet with the chart's picture below it; the
// chart view ("   查看曲线    ") shows the chart with its curve boxes.
// While a test or a curve fetch of the window runs, its close is refused:
// the window never goes away under its job.
#include "testcontrol/curve_fetch.h"
#include "testcontrol/window_tests.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QMenu;
class QPushButton;
class QFrame;
class SheetView;

namespace testcontrol {

class TestCurveView;

class TestChartWindow : public QWidget {
    Q_OBJECT
public:
    struct Context {
        meter::LinkEndpoint* ep = nullptr;
        Workbook* data = nullptr;
        Workbook* steady = nullptr;
        std::function<QString()> station_text;
        std::function<void(const QString&)> status;
    };
    TestChartWindow(TestWindow kind, Context ctx, QWidget* parent = nullptr);
    ~TestChartWindow() override;

    TestWindow kind() const { return kind_; }
    void Form_Load();
    void cr_chart();
    void voltage_setting_test(int step) { run_->run(WindowTest::Voltage, step); }
    void frequency_setting_test(int step) { run_->run(WindowTest::Frequency, step); }
    void fluctuation_test(int step) { run_->run(WindowTest::Fluctuation, step); }
    void Command7_Click();
    void Check1_Click(int index);
    void Command3_Click();  // "打  印"
    // The sheet scrolled: "   查看曲线    " moves with it.
    void F1Book1_Scroll(int top_row);

    // A test or a curve fetch of this window runs.
    bool job_running() const { return run_->running() || fetch_job_.held(); }

    Workbook own;
    CurveChart chart;
    WindowTestRun& runner() { return *run_; }
    QPushButton *Command1, *Command2, *Command3, *Command7, *Command8, *Command9 = nullptr, *BtnqxM;
    std::array<QCheckBox*, 5> Check1{};
    QFrame* Frame2 = nullptr;   // the chart panel
    QFrame* Frame1 = nullptr;   // the button panel
    QFrame* Shape1 = nullptr;   // the band behind it
    TestCurveView* Pego1 = nullptr;
    SheetView* F1Book1 = nullptr;
    QMenu* step_menu[2] = {};  // mnuzdV / mnuzdF, or mnubd

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void redraw();
    void set_running(WindowTest t, bool running);
    QPushButton* button_of(WindowTest t) const;

    TestWindow kind_;
    Context ctx_;
    std::unique_ptr<WindowTestRun> run_;
    int top_row_ = 1;
    meter::JobHandle fetch_job_;  // the curve fetch
};

}  // namespace testcontrol
