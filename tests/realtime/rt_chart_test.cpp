// The real-time chart's axes as the user reads them: the time labels of the
// points in view and the values through the chart's number pattern.
#include "realtime/phasor.h"
#include "realtime/rt_chart.h"
#include "support/chart_labels.h"
#include "widgets/chart_axes.h"
#include "widgets/chart_probe.h"
#include "widgets/qt_print.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTime>
#include <QtMath>
#include <cmath>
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

TEST(RtChart, DrawnTimeLabelsFollowTheViewAsItScrollsTickByTick)
{
    // The chart on the screen first, then a tick at a time: what it draws
    // under the plot is what its time axis says, at every tick.
    RtChart c;
    c.resize(900, 420);
    c.show();
    QCoreApplication::processEvents();
    struct Seen {
        int ticks;
        QStringList labels;
    };
    const std::vector<Seen> rows{
        {20, {"10:00:04", "10:00:09", "10:00:14", "10:00:19"}},
        {23, {"10:00:04", "10:00:09", "10:00:14", "10:00:19"}},
        {26, {"10:00:09", "10:00:14", "10:00:19", "10:00:24"}},
        {32, {"10:00:14", "10:00:19", "10:00:24", "10:00:29"}},
    };
    int i = 0;
    for (const Seen& row : rows) {
        for (; i < row.ticks; ++i) {
            c.append(tick_time(i), ChartPoint{});
            QCoreApplication::processEvents();
            if (i + 1 >= 20)  // a full view, scrolling from here on
                EXPECT_EQ(testing_support::labels_under_plot(c.chart()), c.time_axis()->shown_labels()) << "tick " << i + 1;
        }
        EXPECT_EQ(c.time_axis()->shown_labels(), row.labels) << row.ticks;
        EXPECT_EQ(testing_support::labels_under_plot(c.chart()), row.labels) << row.ticks;
    }
    chart_probe::save_shot(c.grab().toImage(), QStringLiteral("rt_chart_scrolled_tick_by_tick"));
}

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

TEST(WaveChart, AxesFollowTheSamples)
{
    WaveChart c;
    c.resize(600, 360);
    for (int k = 0; k < 6; ++k) {
        std::vector<float> s(512);
        const double amp = k < 3 ? 2000 : 300;
        for (int i = 0; i < 512; ++i) s[std::size_t(i)] = float(amp * std::sin(i / 512.0 * 4 * M_PI + k * 2.1));
        c.set_samples(k, 0, s);
    }
    c.redraw();
    EXPECT_LE(c.voltage_axis()->min(), -2000);
    EXPECT_GE(c.voltage_axis()->max(), 2000);
    EXPECT_LT(c.voltage_axis()->max(), 2400);
    EXPECT_LE(c.current_axis()->min(), -300);
    EXPECT_LT(c.current_axis()->max(), 400);
    EXPECT_TRUE(c.voltage_axis()->shown_labels().contains(QStringLiteral("2000")))
        << c.voltage_axis()->shown_labels().join(u' ').toStdString();
    c.grab();
    settle_chart(c.chart());
    const QImage img = c.grab().toImage();
    chart_probe::save_shot(img, QStringLiteral("wave_chart"));
    // The Ua curve spans most of the plot's height, not a stripe.
    const QRect plot = c.chart()->plotArea().toRect();
    int top = plot.bottom(), bottom = plot.top();
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        if (chart_probe::count_colour(img, QColor(255, 0, 0), 30, QRect(plot.left(), y, plot.width(), 1)) > 0) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_GT(bottom - top, plot.height() * 8 / 10);
    c.restore_100();
    EXPECT_GE(c.voltage_axis()->max(), 2000);
}

namespace {

// Pixels of img whose centres lie inside tri, and how many of them show c.
std::pair<int, int> filled_inside(const QImage& img, const QPolygonF& tri, QColor c)
{
    int inside = 0, shown = 0;
    const QRect box = tri.boundingRect().toAlignedRect().intersected(img.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (tri.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill)) {
                ++inside;
                shown += chart_probe::near(img.pixelColor(x, y), c, 40);
            }
    return {inside, shown};
}

}  // namespace

TEST(PhasorDiagramDrawing, EveryVectorCarriesAFilledArrowheadInsideTheWhiteCircles)
{
    const std::array<float, 12> reading{0, 120, 240, 10, 130, 250, 230, 229, 231, 40, 42, 41};
    PhasorDiagram d;
    // Resized from one shape to the next, the diagram stays a centred
    // circle and is drawn afresh at each size.
    for (const QSize size : {QSize(320, 320), QSize(600, 400), QSize(170, 350)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        d.resize(size);
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QPointF centre = d.to_widget({0, 0});
        EXPECT_NEAR(centre.x(), size.width() / 2.0, 0.5);
        EXPECT_NEAR(centre.y(), size.height() / 2.0, 0.5);
        const double rim = std::min(size.width(), size.height()) / 2.0 - 11;
        for (double a : {0.0, 90.0, 180.0, 270.0, 45.0})
            EXPECT_NEAR(QLineF(centre, d.to_widget({a, kFullScale})).length(), rim, 0.5) << a;
        // Angle 0 straight up, 90 to the left: counter-clockwise.
        EXPECT_NEAR(d.to_widget({0, kFullScale}).y(), centre.y() - rim, 0.5);
        EXPECT_NEAR(d.to_widget({90, kFullScale}).x(), centre.x() - rim, 0.5);

        // The set-up: the voltages 150 long at 0, 120 and 240 degrees, each
        // current 120 long on its voltage, all six with their arrowheads.
        d.creat_pepso(kSetUpArguments);
        const QImage setup = d.grab().toImage();
        chart_probe::save_shot(setup, QStringLiteral("phasor_setup_") + tag);
        for (int i = 0; i < 6; ++i) {
            const PhasorVector& v = d.vectors()[std::size_t(i)];
            EXPECT_DOUBLE_EQ(v.tip.angle, 120.0 * (i % 3)) << i;
            EXPECT_DOUBLE_EQ(v.tip.radius, i < 3 ? kVoltageScale : kCurrentScale) << i;
            const QPolygonF tri = d.arrowhead_polygon(i);
            ASSERT_EQ(tri.size(), 3) << i;
            const auto [inside, shown] = filled_inside(setup, tri, phasor_colors()[std::size_t(i)]);
            EXPECT_GE(inside, 6) << i;
            EXPECT_EQ(shown, inside) << i;
            // The line itself, solid in the phase's colour, halfway out.
            const QPoint mid = d.to_widget({v.tip.angle, v.tip.radius / 2}).toPoint();
            EXPECT_GT(chart_probe::count_colour(setup, phasor_colors()[std::size_t(i)], 40, QRect(mid - QPoint(1, 1), QSize(3, 3))), 0)
                << i;
        }
        // The two white circles, at full scale of the currents and of the
        // voltages, between the vectors and the spokes.
        for (const double r : {kCurrentScale, kVoltageScale}) {
            const QPointF at = d.to_widget({75, r});
            int whitest = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    whitest = std::max(whitest, QColor(setup.pixel(int(at.x()) + dx, int(at.y()) + dy)).value());
            EXPECT_GE(whitest, 200) << r;
            EXPECT_LT(QColor(setup.pixel(d.to_widget({75, (kCurrentScale + kVoltageScale) / 2}).toPoint())).value(), 40)
                << "black between the circles";
        }

        d.creat_pepso(reading);
        const QImage img = d.grab().toImage();
        chart_probe::save_shot(img, QStringLiteral("phasor_measured_") + tag);
        for (int i = 0; i < 6; ++i) {
            const QPolygonF tri = d.arrowhead_polygon(i);
            ASSERT_EQ(tri.size(), 3) << i;
            EXPECT_NEAR(QLineF(tri[1], d.to_widget(d.vectors()[std::size_t(i)].tip)).length(), 0, 1e-9) << i;
            const auto [inside, shown] = filled_inside(img, tri, phasor_colors()[std::size_t(i)]);
            EXPECT_GE(inside, 6) << i;
            EXPECT_EQ(shown, inside) << i;
        }
        // The A voltage arrowhead points up from the centre.
        const QPointF mid = d.arrowhead_polygon(0).boundingRect().center();
        EXPECT_LT(mid.y(), centre.y() - rim / 2);
        EXPECT_NEAR(mid.x(), centre.x(), 1);
    }
}
