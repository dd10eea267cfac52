/*
 * Builds the three measuring panes and handles the clicks and pointer moves that stay inside one
 * pane. Each constructor creates its controls under Qt parents, which own them, and leaves the
 * pointers in public members so that other code can fill, read and connect them. Box clicks go to
 * the pane's chart as a choice of traces; in the chart pane, pointer moves come back from the
 * chart and end as lamp captions and a time text. The test-control panel connects nothing itself:
 * Realtime connects its poll and stop buttons and reads its boxes.
 */
#include "realtime/panes.h"

#include "platform/app_state.h"
#include "platform/dialogs.h"
#include "platform/format.h"
#include "realtime/alarms.h"
#include "realtime/displays.h"
#include "realtime/phasor.h"
#include "realtime/rt_chart.h"
#include "widgets/indicators.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace realtime {
namespace {

// Hands back the pointer in its own type, so a control is created, named and stored in one
// expression.
template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}
// Builds the object name of one control in an array: idx("GXLight1", 3) gives "GXLight1_3".
QString idx(const char* base, int i) { return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(i); }

const char* k_angle_boxes[6] = {"A相电压  角度:", "B相电压  角度:", "C相电压  角度:",
                                "A相电流  角度:", "B相电流  角度:", "C相电流  角度:"};
// These texts match the first six values of kSetUpArguments, the angles the constructor draws, so
// labels and diagram agree from the start.
const char* k_angle_design[6] = {"0.00", "120.00", "240.00", "0.00", "120.00", "240.00"};

}  // namespace

VirtualInstrumentPane::VirtualInstrumentPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VirtualInstrument"));
    auto* top = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 12; ++i) {
        auto* cell = new QVBoxLayout;
        GXPanel1[i] = named(new QLabel(led_captions()[static_cast<std::size_t>(i)], this), idx("GXPanel1", i));
        GXPanel1[i]->setAlignment(Qt::AlignCenter);
        auto* row = new QHBoxLayout;
        GXLEDDisplay1[i] = named(new SegmentDisplay(this), idx("GXLEDDisplay1", i));
        // Display 10 alone shows three decimals; the other eleven show two.
        GXLEDDisplay1[i]->set_decimals(i == 10 ? 3 : 2);
        // Small enough that the pane fits beside the parameters on a
        // 1366 px wide screen; wider panes give the displays more room.
        GXLEDDisplay1[i]->setMinimumSize(88, 32);
        row->addWidget(GXLEDDisplay1[i], 1);
        // Twelve displays share ten lights: cells 10 and 11 get none, and GXLight1 has no element
        // for them.
        if (i < 10) {
            GXLight1[i] = named(new IndicatorLight(this), idx("GXLight1", i));
            GXLight1[i]->setFixedWidth(26);
            row->addWidget(GXLight1[i]);
        }
        cell->addWidget(GXPanel1[i]);
        cell->addLayout(row);
        // Four cells to a row: display 6 lands in row 1, column 2.
        grid->addLayout(cell, i / 4, i % 4);
    }
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    Pego2 = new WaveChart(this);
    left->addWidget(Pego2, 1);
    Command2_2 = named(new QPushButton(QStringLiteral("恢复100%"), this), QStringLiteral("Command2_2"));
    left->addWidget(Command2_2, 0, Qt::AlignRight);
    connect(Command2_2, &QPushButton::clicked, Pego2, &WaveChart::restore_100);
    top->addLayout(left, 3);

    auto* frame = named(new QGroupBox(this), QStringLiteral("Frame1_3"));
    auto* fl = new QVBoxLayout(frame);
    Pepso1 = new PhasorDiagram(frame);
    Pepso1->setMinimumSize(170, 170);
    fl->addWidget(Pepso1, 1);
    auto* boxes = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        Check2[i] = named(new QCheckBox(QString::fromUtf8(k_angle_boxes[i]), frame), idx("Check2", i));
        Check2[i]->setChecked(true);
        // The object names run from Label1_6 to Label1_11 while the array runs from 0 to 5, so
        // Label1[0] is found by name as "Label1_6".
        Label1[i] = named(new QLabel(QString::fromLatin1(k_angle_design[i]), frame), idx("Label1", i + 6));
        boxes->addWidget(Check2[i], i, 0);
        boxes->addWidget(Label1[i], i, 1);
        // The signal is clicked, which setChecked does not emit, so Check2_Click can tick a box
        // again without calling itself.
        connect(Check2[i], &QCheckBox::clicked, this, [this, i] { Check2_Click(i); });
    }
    fl->addLayout(boxes);
    top->addWidget(frame, 1);
    // Until this call the diagram's vectors all have length zero; later calls replace what it
    // draws.
    Pepso1->creat_pepso(kSetUpArguments);
}

// Runs after the box has changed its state, gathers the ticked boxes and passes them to the chart
// as a whole. When the click cleared the last tick, that box is ticked again and its trace stays
// the only one shown.
void VirtualInstrumentPane::Check2_Click(int index)
{
    if (index < 0 || index > 5)
        return;
    // Box index and trace number are the same, in ascending order: boxes 0 and 4 ticked give {0,
    // 4}.
    std::vector<int> traces;
    for (int i = 0; i < 6; ++i)
        if (Check2[i]->isChecked())
            traces.push_back(i);
    if (traces.empty()) {
        Check2[index]->setChecked(true);
        traces.push_back(index);
        // The chart is brought in line with the restored box before the message is opened.
        Pego2->show_traces(traces);
        dialogs().message(QStringLiteral("至少应选择一条曲线！"));
        return;
    }
    Pego2->show_traces(traces);
}

RtChartPane::RtChartPane(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RtChartPane"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* chart_row = new QHBoxLayout;
    Pego1 = new RtChart(this);
    chart_row->addWidget(Pego1, 1);
    Slider1_0 = named(new QSlider(Qt::Vertical, this), QStringLiteral("Slider1_0"));
    Slider1_0->setRange(0, 100);
    Slider1_0->setValue(95);
    chart_row->addWidget(Slider1_0);
    left->addLayout(chart_row, 1);
    Slider1_1 = named(new QSlider(Qt::Horizontal, this), QStringLiteral("Slider1_1"));
    Slider1_1->setRange(1, 2000);
    Slider1_1->setValue(2);
    left->addWidget(Slider1_1);
    auto* buttons = new QHBoxLayout;
    GXLight2_0 = named(new IndicatorLamp(this), QStringLiteral("GXLight2_0"));
    Text4_4 = named(new QLineEdit(QStringLiteral("时间："), this), QStringLiteral("Text4_4"));
    Text4_4->setReadOnly(true);
    Command2_0 = named(new QPushButton(QStringLiteral("恢复100%"), this), QStringLiteral("Command2_0"));
    Command2_1 = named(new QPushButton(QStringLiteral("打印曲线"), this), QStringLiteral("Command2_1"));
    // Realtime connects this button: after a confirmation it clears the log and sets the tick
    // counter back to 0.
    CurtButton4_2 = named(new QPushButton(QStringLiteral("清空"), this), QStringLiteral("CurtButton4_2"));
    buttons->addWidget(GXLight2_0);
    buttons->addWidget(Text4_4, 1);
    buttons->addWidget(Command2_0);
    buttons->addWidget(Command2_1);
    buttons->addWidget(CurtButton4_2);
    left->addLayout(buttons);
    top->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* traces = new QGridLayout;
    const auto& subs = chart_subsets();
    // One index ties together the box, the lamp, the chart_subsets() entry and the chart's subset;
    // the slots below rely on that order.
    for (int i = 0; i < 9; ++i) {
        FWCheck1[i] = named(new QCheckBox(QString::fromUtf8(subs[static_cast<std::size_t>(i)].label), this),
                            idx("FWCheck1", i));
        FWCheck1[i]->setChecked(true);
        GXLight3[i] = named(new IndicatorLamp(this), idx("GXLight3", i));
        GXLight3[i]->set_lit(true);
        GXLight3[i]->set_caption(QString::fromUtf8(subs[static_cast<std::size_t>(i)].caption));
        traces->addWidget(FWCheck1[i], i, 0);
        traces->addWidget(GXLight3[i], i, 1);
        connect(FWCheck1[i], &QCheckBox::clicked, this, &RtChartPane::FWCheck1_Click);
    }
    right->addLayout(traces);
    log_host = new QVBoxLayout;
    right->addLayout(log_host, 1);
    top->addLayout(right, 2);

    connect(Pego1, &RtChart::pointer_moved, this, &RtChartPane::show_readout);
    connect(Command2_0, &QPushButton::clicked, Pego1, &RtChart::restore_100);
    // Connected after the starting values are set, so building the pane does not run
    // Slider1_Change.
    connect(Slider1_0, &QSlider::valueChanged, this, [this] { Slider1_Change(0); });
    connect(Slider1_1, &QSlider::valueChanged, this, [this] { Slider1_Change(1); });
}

// Asks the chart's model for the point at gx and spreads its nine values over the lamps, each as
// caption plus formatted number.
void RtChartPane::show_readout(double gx)
{
    const auto& subs = chart_subsets();
    RtChartModel::Readout r;
    if (!Pego1->model().readout(gx, &r)) {
        // With no point to show, the captions return to their bare text, so no number of an
        // earlier point stays.
        for (std::size_t i = 0; i < 9; ++i)
            GXLight3[i]->set_caption(QString::fromUtf8(subs[i].caption));
        return;
    }
    // Looked up at each call, so limits changed in the application state count from the next
    // pointer move.
    const auto& lim = app().alarm_limits;
    for (std::size_t i = 0; i < 9; ++i) {
        bool alarm = false;
        QString text = QString::fromUtf8(subs[i].caption);
        // An unticked trace keeps its bare caption and has its alarm switched off, whatever its
        // value is.
        if (FWCheck1[i]->isChecked()) {
            // The subset's upper and lower are positions in the alarm limit array, not the limits
            // themselves.
            alarm = readout_alarm(r.v[i], lim[static_cast<std::size_t>(subs[i].upper)],
                                  lim[static_cast<std::size_t>(subs[i].lower)]);
            text += fmt::number(r.v[i], QString::fromUtf8(subs[i].pattern));
        }
        GXLight3[i]->set_alarm(alarm);
        GXLight3[i]->set_caption(text);
    }
    Text4_4->setText(QStringLiteral("时间：") + r.label);
}

void RtChartPane::FWCheck1_Click()
{
    // The slot is not told which box was clicked, so it sets all nine subsets from their boxes.
    for (int k = 0; k < 9; ++k)
        Pego1->set_subset_visible(k, FWCheck1[k]->isChecked());
}

void RtChartPane::Slider1_Change(int index)
{
    if (index != 0)
        return;
    Pego1->set_y_max(y_max_for_slider(Slider1_0->value()));
}

TestControlPanel::TestControlPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TestControlPanel"));
    auto* lay = new QGridLayout(this);
    // Tight: the panel shares the navigation column's width.
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setHorizontalSpacing(3);
    xpcmdbutton1_0 = named(new QPushButton(QStringLiteral("召测稳态数据"), this), QStringLiteral("xpcmdbutton1_0"));
    xpcmdbutton1_6 = named(new QPushButton(QStringLiteral("召测瞬态数据"), this), QStringLiteral("xpcmdbutton1_6"));
    Check1 = named(new QCheckBox(QStringLiteral("巡检"), this), QStringLiteral("Check1"));
    // The starting text "1" is read by interval_from_text as 1000 ms.
    Text3 = named(new QLineEdit(QStringLiteral("1"), this), QStringLiteral("Text3"));
    Text3->setMaximumWidth(40);
    // Looked at after the button's poll and again after each successful inspection tick, so a
    // change during inspection takes effect.
    Check2_6 = named(new QCheckBox(QStringLiteral("波形"), this), QStringLiteral("Check2_6"));
    CurtButton3 = named(new QPushButton(QStringLiteral("停止"), this), QStringLiteral("CurtButton3"));
    // The leading :: names the class declared outside this namespace.
    FWTrafficLight1 = named(new ::TrafficLight(this), QStringLiteral("FWTrafficLight1"));
    FWTrafficLight1->set_value(2);
    FWTrafficLight1->setMinimumSize(24, 60);
    FWTrafficLight1->setToolTip(QStringLiteral("通讯端口空闲，可以与仪表通讯..."));
    GXLight2_1 = named(new IndicatorLamp(this), QStringLiteral("GXLight2_1"));
    lay->addWidget(xpcmdbutton1_0, 0, 0, 1, 3);
    lay->addWidget(xpcmdbutton1_6, 1, 0, 1, 3);
    lay->addWidget(Check1, 2, 0);
    lay->addWidget(new QLabel(QStringLiteral("延时"), this), 2, 1);
    auto* t = new QHBoxLayout;
    t->addWidget(Text3);
    t->addWidget(new QLabel(QStringLiteral("s"), this));
    lay->addLayout(t, 2, 2);
    lay->addWidget(Check2_6, 3, 0);
    lay->addWidget(CurtButton3, 3, 1, 1, 2);
    lay->addWidget(GXLight2_1, 4, 0);
    // Column 3 over rows 0 to 4, beside all the other controls.
    lay->addWidget(FWTrafficLight1, 0, 3, 5, 1);
}

}  // namespace realtime
