#pragma once
// 录波数据 window, object name frm_chartlb
// The wave-recording window "录波数据": starts and stops a recording,
// fetches the ticked phases into lb_store and shows the six curves with
// their read-out, two dials, print and exports. A recording holds the busy
// state from its start to its stop or its countdown's end, a fetch for its
// length; the window refuses its close meanwhile.
#include "jobs/job_handle.h"
#include "waveform/recording_fetch.h"
#include "waveform/wave_host.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class SheetView;
class RotaryDial;

namespace waveform {

class CurveChart;

class WaveRecordingWindow : public QWidget {
    Q_OBJECT
public:
    WaveRecordingWindow(WaveHost host, QWidget* parent = nullptr);
    ~WaveRecordingWindow() override;

    CurveChart* Pego1 = nullptr;
    std::array<QCheckBox*, 3> Check1{};
    QComboBox* Combo2 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr,
                *Command4 = nullptr, *Command5 = nullptr, *Command6 = nullptr;
    std::array<RotaryDial*, 2> msDial1{};
    std::array<QLabel*, 6> Label1{};
    QLabel* Label2 = nullptr;
    SheetView* F1Book1 = nullptr;
    QFrame* Frame1 = nullptr;

    Workbook lb_report;
    float max_amplitude = 0;
    int cursor_point = 0;
    QString task_title;

    void Command3_Click();  // start / stop a recording
    void Command4_Click();  // fetch the ticked phases
    void Command5_Click();  // print
    void Command6_Click();  // export the data book
    void exp_pic();         // the chart as JPG
    void dial_change(int index, int value);
    void pointer_moved();
    // The recording's countdown has ended: buttons back, the job ended.
    void countdown_end();
    bool job_running() const { return job_.held(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void stop_recording();
    void form_load();
    void check_click(int index);
    void zoom_changed();
    void draw(const RecordingData& d, const QString& pattern);
    void buttons_after_phase(bool on);

    WaveHost host_;
    std::unique_ptr<class WaveLink> link_;
    meter::JobHandle job_;
    double ms_per_sample_ = 1 / 25.6;
    QString label_pattern_;
    bool rechecking_ = false;
};

}  // namespace waveform
