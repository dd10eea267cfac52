#pragma once
// The report menu's entries and the navigation items of the group
// "测试报告": they set the report choice and open the report windows.
// reports/install.cpp makes it for the main window; tests make their own.
#include "reports/parallel_run_window.h"
#include "reports/patrol_report_window.h"
#include "reports/accuracy_report_window.h"
#include "reports/report_host.h"

#include <QObject>
#include <QPointer>
#include <array>

class QWidget;

namespace reports {

class ReportMenu : public QObject {
    Q_OBJECT
public:
    explicit ReportMenu(ReportHost host, QWidget* owner = nullptr);
    ~ReportMenu() override;

    void ixjbg_Click();    // "巡检报告": kind 0, report_windows(0)
    void ichu_Click();     // "机组出厂记录": kind 2, report_windows(1)
    void xn97_Click();     // hidden "机组性能报告97": kind 1, report_windows(1)
    void ijl_Click();      // hidden "巡检记录单": kind 5, the shared window, modal
    void isy_Click();      // hidden "试验记录单": kind 6, the shared window, modal
    void mnubl_Click();    // hidden "并联测试报告": kind 0, the parallel-run window, modal
    void show_accuracy_report_window();  // navigation "精度报告"
    // The report-sheet window for a kind: 0 the continuous-run window,
    // 1 and 2 the factory-record window, 5 and 6 the shared one.
    void open_report_window(int kind);

    PatrolReportWindow* report_window(int i) const { return windows_[std::size_t(i)]; }
    PatrolReportWindow* shared_window() const { return shared_; }
    AccuracyReportWindow* accuracy_window() const { return jdcl_; }
    ParallelRunWindow* parallel_window() const { return bgbl_; }
    // The program ends: every report window goes.
    void release();

private:
    PatrolReportWindow* window(QPointer<PatrolReportWindow>& slot);
    void bring_up(QWidget* w);

    ReportHost host_;
    QWidget* owner_;
    std::array<QPointer<PatrolReportWindow>, 2> windows_;
    QPointer<PatrolReportWindow> shared_;
    QPointer<AccuracyReportWindow> jdcl_;
    QPointer<ParallelRunWindow> bgbl_;
};

}  // namespace reports
