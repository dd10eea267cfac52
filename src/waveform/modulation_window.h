#pragma once
// 调制 window (录波/调制), object name frm_charttz
// The modulation window: the three modulation curves with phase boxes and
// a pointer read-out, the figures in a small print sheet, all restored from
// tz_store when it opens; "详细录波数据" opens the wave-recording window.
#include "jobs/job_handle.h"
#include "waveform/modulation_fetch.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QPushButton;
class SheetView;

namespace waveform {

class CurveChart;

class ModulationWindow : public QWidget {
    Q_OBJECT
public:
    ModulationWindow(WaveHost host, QWidget* parent = nullptr);
    ~ModulationWindow() override;

    CurveChart* Pego1 = nullptr;
    std::array<QCheckBox*, 3> Check1{};
    QPushButton *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr, *Command5 = nullptr;
    SheetView* F1Book1 = nullptr;
    QFrame* Frame1 = nullptr;
    Workbook tz_report;
    int tz_count = 0;
    // The chart's expert options (zooming into values too, its context
    // actions) are the super-user's only: user_name as the lower-case name.
    bool expert_options = false;

    void Command4_Click();  // fetch
    void Command5_Click();  // print
    void pointer_moved();
    // Opens the wave-recording window (set by the entry point).
    std::function<void()> open_recording;

    bool job_running() const { return job_.held(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void form_load();
    void check_click(int index);
    void show(const ModulationData& d);
    WaveHost host_;
    std::unique_ptr<WaveLink> link_;
    meter::JobHandle job_;  // the fetch; the window does not close under it
};

}  // namespace waveform
