#pragma once
// The contents of the measuring panes: the virtual instrument (LED
// displays, waveform chart, phasor diagram), the real-time chart pane and
// the test-control panel. Controls carry their old names as objectName.
#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;
class IndicatorLight;
class SegmentDisplay;
class TrafficLight;

namespace realtime {

class IndicatorLamp;
class PhasorDiagram;
class RtChart;
class WaveChart;

// Pane "虚拟仪器".
class VirtualInstrumentPane : public QWidget {
    Q_OBJECT
public:
    explicit VirtualInstrumentPane(QWidget* parent = nullptr);
    std::array<SegmentDisplay*, 12> GXLEDDisplay1{};
    std::array<QLabel*, 12> GXPanel1{};
    std::array<IndicatorLight*, 10> GXLight1{};
    WaveChart* Pego2 = nullptr;
    QPushButton* Command2_2 = nullptr;  // "恢复100%" of Pego2
    PhasorDiagram* Pepso1 = nullptr;
    std::array<QCheckBox*, 6> Check2{};  // trace boxes of Pego2
    std::array<QLabel*, 6> Label1{};     // Label1(6..11): the angle texts

    // Check2 click: at least one trace stays shown.
    void Check2_Click(int index);
};

// Pane "实时曲线".
class RtChartPane : public QWidget {
    Q_OBJECT
public:
    explicit RtChartPane(QWidget* parent = nullptr);
    RtChart* Pego1 = nullptr;
    std::array<QCheckBox*, 9> FWCheck1{};
    std::array<IndicatorLamp*, 9> GXLight3{};
    QLineEdit* Text4_4 = nullptr;  // "时间："
    QSlider* Slider1_0 = nullptr;  // top of the Y scale
    QSlider* Slider1_1 = nullptr;  // laid out, no effect
    QPushButton* Command2_0 = nullptr;  // "恢复100%"
    QPushButton* Command2_1 = nullptr;  // "打印曲线"
    QPushButton* CurtButton4_2 = nullptr;  // "清空"
    IndicatorLamp* GXLight2_0 = nullptr;   // lit while inspection runs
    QVBoxLayout* log_host = nullptr;       // where the rt_log view goes

    // The read-out under the pointer (graph x of the chart).
    void show_readout(double gx);
    void FWCheck1_Click();
    void Slider1_Change(int index);
};

// The steady-state part of the test-control panel.
class TestControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit TestControlPanel(QWidget* parent = nullptr);
    QPushButton* xpcmdbutton1_0 = nullptr;  // "召测稳态数据"
    QPushButton* xpcmdbutton1_6 = nullptr;  // "召测瞬态数据"
    QCheckBox* Check1 = nullptr;     // "巡检"
    QLineEdit* Text3 = nullptr;      // interval, seconds
    QCheckBox* Check2_6 = nullptr;   // "波形"
    QPushButton* CurtButton3 = nullptr;  // "停止"
    ::TrafficLight* FWTrafficLight1 = nullptr;
    IndicatorLamp* GXLight2_1 = nullptr;  // link lamp
};

}  // namespace realtime
