// The read-out under the chart's pointer, the zoom slider, the trace boxes
// and the steady-state templates' agreement with the sheet layout.
#include "platform/app_state.h"
#include "workbook/workbook.h"
#include "realtime/displays.h"
#include "realtime/panes.h"
#include "realtime/phasor.h"
#include <QLineSeries>
#include "realtime/rt_chart.h"
#include "realtime/steady_sheet.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

using namespace realtime;

class PanesTest : public HomeTest {};

TEST_F(PanesTest, ReadoutShowsInterpolatedValuesAndAlarmStates)
{
    app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
    RtChartPane p;
    ChartPoint a{}, b{};
    a.fill(10);
    b.fill(20);
    a[0] = 240;
    b[0] = 260;
    p.Pego1->append("10:00:00", a);
    p.Pego1->append("10:00:01", b);
    p.show_readout(1.5);
    EXPECT_EQ(p.GXLight3[0]->caption(), "A相电压:250.00");
    EXPECT_FALSE(p.GXLight3[0]->alarm());  // equal to the upper limit
    EXPECT_EQ(p.GXLight3[3]->caption(), "A相电流:15.000");
    EXPECT_TRUE(p.GXLight3[8]->alarm());   // 15 Hz below 49
    EXPECT_EQ(p.Text4_4->text(), "时间：10:00:00");
    p.FWCheck1[8]->click();                // unticked: bare caption, no alarm
    p.show_readout(2.0);
    EXPECT_EQ(p.GXLight3[8]->caption(), "Σ相频率:");
    EXPECT_FALSE(p.GXLight3[8]->alarm());
    EXPECT_FALSE(p.Pego1->series(8)->isVisible());
    EXPECT_EQ(p.GXLight3[0]->caption(), "A相电压:260.00");
    EXPECT_TRUE(p.GXLight3[0]->alarm());
    p.show_readout(0.5);                   // left of the first point
    EXPECT_EQ(p.GXLight3[0]->caption(), "A相电压:");
    EXPECT_TRUE(p.GXLight3[0]->alarm());
    EXPECT_EQ(p.Text4_4->text(), "时间：10:00:01");
}

TEST_F(PanesTest, SliderZoomAndRestore)
{
    RtChartPane p;
    EXPECT_DOUBLE_EQ(p.Pego1->y_max(), 500);
    p.Slider1_0->setValue(100);
    EXPECT_DOUBLE_EQ(p.Pego1->y_max(), 25);
    p.Slider1_0->setValue(0);
    EXPECT_DOUBLE_EQ(p.Pego1->y_max(), 10000);
    p.Slider1_1->setValue(500);
    EXPECT_DOUBLE_EQ(p.Pego1->y_max(), 10000);
    for (int i = 0; i < 50; ++i) p.Pego1->append("00:00:00", ChartPoint{});
    p.Pego1->set_points_shown(200);
    p.Command2_0->click();
    EXPECT_EQ(p.Pego1->points_shown(), 20);
    EXPECT_EQ(p.Pego1->points_in_view(), 20);
    EXPECT_EQ(p.Pego1->model().count(), 50);
}

TEST_F(PanesTest, AtLeastOneWaveformTraceStays)
{
    VirtualInstrumentPane v;
    for (int i = 0; i < 5; ++i) v.Check2[static_cast<std::size_t>(i)]->click();
    EXPECT_TRUE(dialogs_.messages().empty());
    v.Check2[5]->click();
    EXPECT_TRUE(v.Check2[5]->isChecked());
    EXPECT_EQ(dialogs_.messages().back(), "至少应选择一条曲线！");
    EXPECT_TRUE(v.Pego2->trace_visible(5));
    EXPECT_FALSE(v.Pego2->trace_visible(0));
}

TEST_F(PanesTest, TemplatesCarryTheLayoutsSheetsAndLabels)
{
    for (const char* name : {"JT.VTS", "JT1.VTS"}) {
        Workbook b;
        QString error;
        ASSERT_TRUE(b.load(path(QLatin1String(name)), &error)) << qPrintable(error);
        ASSERT_EQ(b.sheet_count(), 11) << name;
        for (int s = 1; s <= 11; ++s) {
            EXPECT_EQ(b.sheet_name(s), steady_sheet_names()[static_cast<std::size_t>(s - 1)]);
            for (const CellText& l : steady_sheet_labels())
                EXPECT_EQ(b.text(s, l.row, l.col), l.text) << name << " " << s << ":" << l.row << "," << l.col;
        }
    }
    Workbook built;
    build_steady_book(built);
    EXPECT_EQ(built.sheet_name(11), " 0%");
    EXPECT_EQ(built.text(3, 21, 5), "电压波峰系数");
}

TEST(Phasor, VectorLengthsAndArrowheads)
{
    auto v = phasor_vectors({0, 120, 240, 0, 120, 240}, {230, 115, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(v[0].tip.radius, 150);
    EXPECT_DOUBLE_EQ(v[1].tip.radius, 75);
    EXPECT_DOUBLE_EQ(v[2].tip.radius, 0);
    EXPECT_FALSE(v[2].arrow);
    EXPECT_DOUBLE_EQ(v[3].tip.radius, 120);  // all currents 0: full length
    EXPECT_DOUBLE_EQ(v[1].head[0].angle, 122);
    EXPECT_DOUBLE_EQ(v[1].head[0].radius, 60);
    auto w = phasor_vectors({0, 0, 0, 0, 0, 0}, {100, 10, 10.333f, 1, 1, 1});
    EXPECT_NEAR(w[2].tip.radius, 15.5, 1e-3);
    EXPECT_TRUE(w[2].arrow);
    EXPECT_FALSE(w[1].arrow);  // exactly 15
}
