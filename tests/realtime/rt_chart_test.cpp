// The real-time chart's axes as the user reads them: the time labels of the
// points in view and the values through the chart's number pattern.
#include "realtime/rt_chart.h"
#include "widgets/chart_axes.h"
#include "widgets/chart_probe.h"
#include "widgets/qt_print.h"

#include <QChart>
#include <QFontMetricsF>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTime>
#include <gtest/gtest.h>

using namespace realtime;

namespace {

QString tick_time(int i) { return QTime(10, 0, 0).addSecs(i).toString(QStringLiteral("hh:mm:ss")); }

}  // namespace

struct AxisRow {
    const char* name;
    int points;         // appended, labelled 10:00:00 + i seconds
    int shown;          // points in view
    QStringList time;   // expected time-axis labels
    QStringList value;  // expected value-axis labels
};

class RtChartAxes : public ::testing::TestWithParam<AxisRow> {};

TEST_P(RtChartAxes, LabelTheTicksWithTimesAndThePattern)
{
    const AxisRow& row = GetParam();
    RtChart c;
    c.resize(900, 420);
    for (int i = 0; i < row.points; ++i) {
        ChartPoint y{};
        y.fill(100.0f + float(i % 7) * 40.0f);
        c.append(tick_time(i), y);
    }
    if (row.shown != 20) c.set_points_shown(row.shown);
    EXPECT_EQ(c.time_axis()->shown_labels(), row.time) << row.name;
    EXPECT_EQ(c.value_axis()->shown_labels(), row.value) << row.name;
    c.grab();  // lays the hidden chart out at its size
    settle_chart(c.chart());
    chart_probe::save_shot(c.grab().toImage(), QStringLiteral("rt_chart_%1").arg(row.name));
}

const QStringList kValues{"000.000", "100.000", "200.000", "300.000", "400.000", "500.000"};

INSTANTIATE_TEST_SUITE_P(
    Rows, RtChartAxes,
    ::testing::Values(
        AxisRow{"empty", 0, 20, {}, kValues},
        AxisRow{"three", 3, 20, {}, kValues},  // ticks 5..20 hold no point yet
        AxisRow{"full", 20, 20, {"10:00:04", "10:00:09", "10:00:14", "10:00:19"}, kValues},
        AxisRow{"scrolled", 25, 20, {"10:00:09", "10:00:14", "10:00:19", "10:00:24"}, kValues},
        AxisRow{"wide", 300, 200,
                {"10:02:29", "10:03:19", "10:04:09", "10:04:59"}, kValues}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtChart, EqualTimeLabelsAndTheSliderScaleStayReadable)
{
    RtChart c;
    for (int i = 0; i < 20; ++i) c.append(QStringLiteral("00:00:00"), ChartPoint{});
    EXPECT_EQ(c.time_axis()->shown_labels(),
              (QStringList{"00:00:00", "00:00:00", "00:00:00", "00:00:00"}));
    c.set_y_max(25);
    EXPECT_EQ(c.value_axis()->shown_labels(),
              (QStringList{"000.000", "005.000", "010.000", "015.000", "020.000", "025.000"}));
}

class RtChartWidth : public ::testing::TestWithParam<int> {};

TEST_P(RtChartWidth, LegendNamesEveryTraceInFullAndTheTracesShowOnThePlot)
{
    RtChart c;
    c.resize(GetParam(), 360);
    for (int i = 0; i < 20; ++i) {
        ChartPoint y{};
        for (int k = 0; k < kChartSubsets; ++k) y[std::size_t(k)] = 50.0f + 50.0f * float(k);
        c.append(tick_time(i), y);
    }
    c.grab();
    settle_chart(c.chart());
    const QImage img = c.grab().toImage();
    chart_probe::save_shot(img, QStringLiteral("rt_chart_legend_%1").arg(GetParam()));
    // The yellow, green, red and blue traces show across the dark plot
    // (solid Ua and P nearly everywhere, dashed Ub and dotted Uc in part).
    const QRectF plot = c.chart()->plotArea();
    const int x0 = int(plot.left()) + 4, x1 = int(plot.right()) - 4;
    const std::pair<QColor, int> traces[] = {{QColor(255, 255, 0), 90}, {QColor(0, 0, 198), 90},
                                             {QColor(0, 255, 0), 40}, {QColor(255, 0, 0), 30}};
    for (const auto& [col, percent] : traces)
        EXPECT_GT(chart_probe::columns_with(img, col, x0, x1, 50), (x1 - x0) * percent / 100)
            << col.name().toStdString();
    // Every legend entry has the room for its whole name.
    const QRectF legend = c.chart()->legend()->geometry();
    const QFontMetricsF fm(c.chart()->legend()->font());
    double widest = 0, total = 0;
    for (QLegendMarker* m : c.chart()->legend()->markers()) {
        widest = std::max(widest, fm.horizontalAdvance(m->label()));
        total += fm.horizontalAdvance(m->label());
    }
    if (c.chart()->legend()->alignment() == Qt::AlignRight)
        EXPECT_GT(legend.width(), widest + fm.height());
    else
        EXPECT_GT(legend.width(), total + 9 * fm.height());
}

INSTANTIATE_TEST_SUITE_P(Widths, RtChartWidth, ::testing::Values(420, 700, 1000));
