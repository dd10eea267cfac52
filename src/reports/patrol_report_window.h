#pragma once
// 连续运行 / 巡检报告 window, object name frm_bglx
// The report-sheet window: the continuous-run (inspection) report with its
// cyclic collection, and the factory record with its load-step capture.
// It reloads its template when it is activated after a new choice was made
// for it in the report menu.
#include "reports/recovery.h"
#include "reports/report_window.h"

#include <QTimer>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace reports {

class PeriodBox;

class PatrolReportWindow : public ReportSheetWindow {
    Q_OBJECT
public:
    explicit PatrolReportWindow(ReportHost host = {}, QWidget* parent = nullptr);
    ~PatrolReportWindow() override;

    void xpcmdbutton1_Click();  // print
    void xpcmdbutton5_Click();  // start / stop the collection
    void Timer2_Timer();        // the collection tick
    void bg_result(const QString& status);

    // The collection panel.
    QPushButton* xpcmdbutton5 = nullptr;  // "循环检测" / "停止" / "循环测试"
    QCheckBox* Check1 = nullptr;          // "连续衔接"
    QLineEdit* Text1 = nullptr;           // start number
    QLineEdit* Text2 = nullptr;           // rows per page
    QCheckBox* Check2 = nullptr;          // "自动打印"
    QComboBox* Combo2 = nullptr;          // period in seconds
    std::array<QLabel*, 4> Label4{};
    std::array<QLineEdit*, 4> Text3{};
    QTimer Timer2;

    bool running = false;
    int tick_count = 0;
    RecoverySaver& recovery() { return saver_; }
    int printed_pages() const { return printed_pages_; }

protected:
    void reload() override;
    void Form_Unload() override;
    QString export_name() const override { return export_stem(last_kind); }
    QString template_name() const override
    {
        return saved_template(last_kind, sheet_three_phase());
    }

private:
    void build_panel();
    // The start number of a continued report, or nullopt after its box.
    std::optional<int> continued_start();
    void refuse_start(const QString& why);  // a typo's box; nothing starts
    void start();
    bool first_reading();  // the start's reading; false after its failure end
    void stop();
    // Past the sheet's last row no reading can be kept.
    bool sheet_full() const { return row_no > wb::kMaxRow; }
    void stop_when_full();  // stops and says why
    void failure_end();
    bool read_once();  // the tick's reading; false when the read failed
    void print_sheet();  // "打  印": the sheet as the report it holds
    void print_page(int at_row);  // the page that row at_row completed
    void reload_inspection();

    RecoverySaver saver_;
    PeriodBox* period_ = nullptr;  // reads Combo2
    bool reading_ = false;
    bool stop_pending_ = false;  // stopped while a reading waited
    int printed_pages_ = 0;
    int page_rows_ = 40;  // rows per page, as the box read at the start
    bool print_failure_said_ = false;  // this run's page prints failed and were told
    // While "打  印" runs (its dialog up, then its pages), the pages that
    // fall due wait for it to finish: one print at a time, in the order
    // they were asked for (the row_no that completed each).
    bool manual_print_ = false;
    std::vector<int> pages_due_;
};

}  // namespace reports
