#pragma once
// 并联试验 window, object name frm_bgbl
// The parallel-run report: the steady-state values of up to six meters of
// one link, one sheet per station ("台位n") and, with two stations or more,
// the all-stations sheet "全部" that interleaves their rows. The object
// lives for the run; closing hides it and drops its workbook, Form_Load
// prepares it again.
#include "link/endpoint.h"
#include "jobs/job_handle.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook.h"
#include "reports/recovery.h"
#include "reports/report_host.h"

#include <QTimer>
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;

namespace reports {

class PeriodBox;

class ParallelRunWindow : public QWidget {
    Q_OBJECT
public:
    explicit ParallelRunWindow(ReportHost host = {}, QWidget* parent = nullptr);
    ~ParallelRunWindow() override;

    Workbook& book() { return book_; }
    meter::LinkEndpoint& endpoint() { return ep_; }
    RecoverySaver& recovery() { return saver_; }

    void Form_Load();
    void form_init();  // every activation
    void Command1_Click(int index);
    void xpcmdbutton12_Click(int index);
    void xpcmdbutton5_Click();   // start / stop
    void xpcmdbutton14_Click();  // manual poll
    void xpcmdbutton3_Click();   // export
    void xpcmdbutton6_Click();   // "退出"
    void Timer2_Timer();
    bool poll_station(std::uint8_t addr);
    void bg_result(const QString& status);
    void prn();

    SheetView* F1Book1 = nullptr;
    QFrame* Frame1_0 = nullptr;
    QFrame* Frame3_0 = nullptr;  // station panel
    QFrame* Frame3_1 = nullptr;  // print panel
    QPushButton* xpcmdbutton5 = nullptr;
    QComboBox* Combo2 = nullptr;
    QCheckBox* Check1 = nullptr;
    std::array<QPushButton*, 2> xpcmdbutton12{};
    QPushButton* xpcmdbutton14 = nullptr;
    QPushButton* xpcmdbutton3 = nullptr;
    QPushButton* xpcmdbutton6 = nullptr;
    std::array<QCheckBox*, 13> Check4{};
    std::array<QPushButton*, 4> Command1{};
    QTimer Timer2;

    int row_no = 12;
    bool running = false;
    int tick_count = 0;
    int last_kind = -1;
    bool last_phase = false;
    std::array<bool, 6> station_on{};
    std::array<bool, 6> print_on{};
    int sheet_pos = 1, sheet_count = 1, print_pos = 1;
    std::vector<float> reply;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    bool read_template();
    void write_header(int sheet);
    void build_sheets();
    void poll_cycle(bool manual);
    void set_command_buttons(bool on);
    void sync_station_ok();
    // The collection ended normally and the recovery file it wrote went:
    // a file that stays (removed false) is said.
    void end_recovery(bool removed);
    void stop();         // "停止": the next tick finishes it
    void finish_stop();  // the tick after a stop
    // Past the last row_no whose cycle fits whole, rows would be lost.
    bool sheet_full() const;
    void say_full();
    void stop_when_full();  // stops at once and says why

    ReportHost host_;
    Workbook book_;
    meter::LinkEndpoint ep_;
    RecoverySaver saver_;
    wb::PageSetup page_setup_;
    bool cycling_ = false;
    PeriodBox* period_ = nullptr;  // reads Combo2
    meter::JobHandle job_;  // the collection; the window does not close under it
};

}  // namespace reports
