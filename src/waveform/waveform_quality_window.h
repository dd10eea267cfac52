#pragma once
// 波形分析 window, object name frm_chartbx
// The waveform-analysis window: the six sample waves, the phasor diagram
// and the report sheet "波形曲线" with both charts as pictures; restores
// bx_store when it opens.
#include "jobs/job_handle.h"
#include "waveform/waveform_fetch.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QPushButton;
class SheetView;

namespace waveform {

class CurveChart;
class PhasorPolar;

class WaveformQualityWindow : public QWidget {
    Q_OBJECT
public:
    WaveformQualityWindow(WaveHost host, QWidget* parent = nullptr);
    ~WaveformQualityWindow() override;

    std::array<QCheckBox*, 6> Check1{};
    std::array<QPushButton*, 3> Command1{};
    QPushButton* Command2 = nullptr;
    CurveChart* Pego1 = nullptr;
    PhasorPolar* Pepso1 = nullptr;
    SheetView* F1Book1 = nullptr;
    Workbook bx_report;
    WaveformData data;

    QString chart_call();
    void CreateSimpleGraph();
    void creat_pepso(double a, double b, double c);
    void cr_chart();
    void prnx();
    // The harmonics window's opening (modal); tests replace it.
    std::function<void()> open_harmonics;

    bool job_running() const { return job_.held(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void check_click(int index);
    void show_waves();
    WaveHost host_;
    std::unique_ptr<WaveLink> link_;
    meter::JobHandle job_;  // the fetch; the window does not close under it
};

}  // namespace waveform
