#pragma once
// 精度报告 window, object name frm_jdcl
// The accuracy report window: the voltage and current regulation sheets
// of "jdcx.vts", filled one row at a time from the meter by a click on a
// row heading "召测" or on the floating button shown beside the pointer.
// For the factory-record choice it shows that record as the report-sheet
// window does, until "清除数据" brings back the accuracy book.
#include "reports/report_window.h"

namespace reports {

class AccuracyReportWindow : public ReportSheetWindow {
    Q_OBJECT
public:
    explicit AccuracyReportWindow(ReportHost host = {}, QWidget* parent = nullptr);

    void F1Book1_HeadingClick(int row, int col);
    void F1Book1_MouseMove(int row, int col, QPoint pos);
    void F1Book1_HideCapture();
    void jcb2_Click();
    void jcbutton1_Click();     // "清除数据", refused while a capture runs
    void xpcmdbutton1_Click();  // print
    // The accuracy capture into row r.
    void capture(int r);

    QPushButton* jcb2 = nullptr;      // the floating "召测"
    QPushButton* jcbutton1 = nullptr; // "清除数据"
    int capture_row = 0;

protected:
    void reload() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    QString export_name() const override { return accuracy_export_stem(last_kind); }
    QString template_name() const override
    {
        return accuracy_saved_template(last_kind, sheet_three_phase());
    }

private:
    bool capturable(int row) const;
};

}  // namespace reports
