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

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>
#include "widgets/chart_axes.h"

using namespace realtime;

class PanesTest : public HomeTest {};

namespace {

// Moves the mouse over the chart's plot to about graph x `gx` and returns the
// graph x of the pixel it lands on, taken from the plot's geometry and the
// time axis's range alone.
double move_over_chart(RtChartPane& p, double gx)
{
    QChart* ch = p.Pego1->chart();
    QChartView* view = p.Pego1->view();
    const QRectF plot = ch->plotArea();
    const double lo = p.Pego1->time_axis()->min(), hi = p.Pego1->time_axis()->max();
    const QPointF item(plot.left() + (gx - lo) / (hi - lo) * plot.width(), plot.center().y());
    const QPoint at = view->mapFromScene(ch->mapToScene(item));
    QTest::mouseMove(view->viewport(), at);
    const double x = ch->mapFromScene(view->mapToScene(at)).x();
    return lo + (x - plot.left()) / plot.width() * (hi - lo);
}

double shown_value(const IndicatorLamp* light, const QString& caption)
{
    EXPECT_TRUE(light->caption().startsWith(caption)) << light->caption().toStdString();
    return light->caption().mid(caption.size()).toDouble();
}

}  // namespace

TEST_F(PanesTest, ReadoutShowsInterpolatedValuesAndAlarmStates)
{
    app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
    RtChartPane p;
    p.resize(1000, 500);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    ChartPoint a{}, b{};
    a.fill(10);
    b.fill(20);
    a[0] = 240;
    b[0] = 260;
    p.Pego1->append("10:00:00", a);
    p.Pego1->append("10:00:01", b);
    p.grab();
    settle_chart(p.Pego1->chart());

    // Between the two points: each value where the pointer stands.
    const double gx = move_over_chart(p, 1.25);
    ASSERT_GT(gx, 1.05);
    ASSERT_LT(gx, 1.45);
    EXPECT_NEAR(shown_value(p.GXLight3[0], "A相电压:"), 240 + 20 * (gx - 1), 0.0051);
    EXPECT_FALSE(p.GXLight3[0]->alarm());  // below the upper limit 250
    EXPECT_NEAR(shown_value(p.GXLight3[3], "A相电流:"), 10 + 10 * (gx - 1), 0.00051);
    EXPECT_TRUE(p.GXLight3[8]->alarm());   // some 12 Hz, below 49
    EXPECT_EQ(p.Text4_4->text(), "时间：10:00:00");

    // Right of the last point it reads that point; an unticked box gives the
    // bare caption and no alarm.
    p.FWCheck1[8]->click();
    move_over_chart(p, 10);
    EXPECT_EQ(p.GXLight3[8]->caption(), "Σ相频率:");
    EXPECT_FALSE(p.GXLight3[8]->alarm());
    EXPECT_FALSE(p.Pego1->series(8)->isVisible());
    EXPECT_EQ(p.GXLight3[0]->caption(), "A相电压:260.00");
    EXPECT_TRUE(p.GXLight3[0]->alarm());
    EXPECT_EQ(p.Text4_4->text(), "时间：10:00:01");

    // Left of the first point: bare captions, the alarms and the time kept.
    move_over_chart(p, 0.5);
    EXPECT_EQ(p.GXLight3[0]->caption(), "A相电压:");
    EXPECT_TRUE(p.GXLight3[0]->alarm());
    EXPECT_EQ(p.Text4_4->text(), "时间：10:00:01");
}

// The trace boxes choose the curves the chart draws, in subset order.
TEST_F(PanesTest, TraceBoxesShowOnlyTheTickedCurves)
{
    RtChartPane p;
    p.show();
    const auto visible = [&] {
        std::vector<int> on;
        for (int k = 0; k < 9; ++k)
            if (p.Pego1->series(k)->isVisible()) on.push_back(k);
        return on;
    };
    EXPECT_EQ(visible(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (int k : {0, 1, 2, 4, 5, 6, 7}) p.FWCheck1[std::size_t(k)]->click();
    EXPECT_EQ(p.FWCheck1[3]->text(), "Ia(A)");
    EXPECT_EQ(p.FWCheck1[8]->text(), "F(Hz)");
    EXPECT_EQ(visible(), (std::vector<int>{3, 8}));
    p.FWCheck1[3]->click();
    p.FWCheck1[8]->click();
    EXPECT_TRUE(visible().empty());  // no curve at all is allowed
    p.FWCheck1[8]->click();
    EXPECT_EQ(visible(), (std::vector<int>{8}));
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
