// The real-time chart's plot as the user sees it on the screen, tick after
// tick: the grid under every label, and the traces' solid, dashed and dotted
// lines.
#include "realtime/rt_chart.h"
#include "widgets/chart_axes.h"
#include "widgets/chart_probe.h"

#include <QChart>
#include <QChartView>
#include <QPaintEvent>
#include <QScreen>
#include <QCoreApplication>
#include <QTime>
#include <QWindow>
#include <gtest/gtest.h>
#include <set>

using namespace realtime;

namespace {

QString tick_time(int i) { return QTime(10, 0, 0).addSecs(i).toString(QStringLiteral("hh:mm:ss")); }

const QColor kGrid(90, 90, 100);

// The pixel column (row) of value v on an axis spanning lo..hi over the
// plot's width (height).
int column_of(double v, double lo, double hi, const QRectF& plot)
{
    return int(std::floor(plot.left() + (v - lo) * plot.width() / (hi - lo)));
}
int row_of(double v, double lo, double hi, const QRectF& plot)
{
    return int(std::floor(plot.bottom() - (v - lo) * plot.height() / (hi - lo)));
}

}  // namespace

TEST(RtChartPaint, TheGridStandsUnderEveryLabelAsTheViewScrollsTickByTick)
{
    RtChart c;
    c.resize(900, 420);
    for (int k = 0; k < kChartSubsets; ++k) c.set_subset_visible(k, false);  // the grid alone
    c.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 34; ++i) {
        c.append(tick_time(i), ChartPoint{});
        QCoreApplication::processEvents();
        if (i + 1 < 20) continue;
        const QImage img = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRectF plot = c.chart()->plotArea();
        const LabelAxis* ax = c.time_axis();
        const LabelAxis* ay = c.value_axis();
        // Along a row between two value lines: a line under each time label
        // and at the plot's ends, nowhere else (none left behind).
        const int row = row_of(50, ay->min(), ay->max(), plot);
        std::set<int> want;
        for (double v : ax->tick_values()) want.insert(column_of(v, ax->min(), ax->max(), plot));
        std::set<int> seen;
        for (int x = int(plot.left()) + 1; x < int(plot.right()) - 1; ++x)
            if (img.pixelColor(x, row) == kGrid) seen.insert(x);
        std::set<int> inner;
        for (int x : want)
            if (x > int(plot.left()) && x < int(plot.right()) - 1) inner.insert(x);
        EXPECT_EQ(seen, inner) << "tick " << i + 1;
        EXPECT_EQ(img.pixelColor(int(std::floor(plot.right())), row), kGrid) << "tick " << i + 1;
        // Across a column between two time lines: a line at each value label
        // (the time axis' own line lies over the lowest).
        const int col = (column_of(ax->tick_values()[0], ax->min(), ax->max(), plot) + 3);
        for (double v : ay->tick_values())
            if (v > ay->min()) EXPECT_EQ(img.pixelColor(col, std::min(row_of(v, ay->min(), ay->max(), plot), img.height() - 1)), kGrid)
                << "tick " << i + 1 << " value " << v;
        if (i + 1 == 34) chart_probe::save_shot(img, QStringLiteral("rt_chart_grid"));
    }
}

namespace {

// The runs of columns x0..x1 in which colour c shows between rows y0 and
// y1, as alternating lengths: on, off, on, ...
std::vector<int> runs_along(const QImage& img, QColor c, int x0, int x1, int y0, int y1)
{
    std::vector<int> runs;
    bool on = true;
    int len = 0;
    for (int x = x0; x <= x1; ++x) {
        bool here = false;
        for (int r = y0; r <= y1; ++r) here = here || chart_probe::near(img.pixelColor(x, r), c, 30);
        if (here == on) {
            ++len;
        } else {
            runs.push_back(len);
            on = here;
            len = 1;
        }
    }
    runs.push_back(len);
    return runs;
}

}  // namespace

struct DashRow {
    const char* name;
    int subset;
    QColor colour;
    int on_min, on_max, off_min, off_max;  // inner runs, in pixels; off 0: solid
};

class RtChartDashes : public ::testing::TestWithParam<DashRow> {};

TEST_P(RtChartDashes, EachTraceKeepsItsDashOnTheScreen)
{
    const DashRow& row = GetParam();
    RtChart c;
    c.resize(900, 420);
    for (int k = 0; k < kChartSubsets; ++k) c.set_subset_visible(k, k == row.subset);
    c.show();
    // A slow rise over a thousand points: a line of many pieces shorter
    // than a pixel, each dash drawn over several of them.
    c.set_points_shown(1000);
    for (int i = 0; i < 1000; ++i) {
        ChartPoint y{};
        y.fill(150.0f + 0.1f * float(i));
        c.append(tick_time(i), y);
    }
    QCoreApplication::processEvents();
    const QImage img = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    chart_probe::save_shot(img, QStringLiteral("rt_chart_dash_%1").arg(row.name));
    const QRectF plot = c.chart()->plotArea();
    const std::vector<int> runs = runs_along(img, row.colour, int(plot.left()) + 1, int(plot.right()) - 1,
                                             int(plot.top()) + 1, int(plot.bottom()) - 1);
    if (row.off_max == 0) {
        EXPECT_EQ(runs.size(), 1u) << row.name;  // one line from end to end
        return;
    }
    ASSERT_GT(runs.size(), 20u) << row.name;
    // The first and last runs may be cut by the plot's ends.
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        const bool on = i % 2 == 0;
        EXPECT_GE(runs[i], on ? row.on_min : row.off_min) << row.name << " run " << i;
        EXPECT_LE(runs[i], on ? row.on_max : row.off_max) << row.name << " run " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Traces, RtChartDashes,
                         ::testing::Values(DashRow{"solid", 0, QColor(255, 255, 0), 0, 0, 0, 0},
                                           DashRow{"dashed", 1, QColor(0, 255, 0), 7, 8, 1, 2},
                                           DashRow{"dotted", 2, QColor(255, 0, 0), 2, 4, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtChartPaint, ATickRedrawsThePlotAndItsTimeLabelsOnlyAndTheScreenShowsTheWholeChart)
{
    // A thousand points in view, the values moving: each tick repaints the
    // plot and the time labels under it, not the title above nor the value
    // labels beside it, and what the screen shows is the whole chart drawn
    // afresh.
    RtChart c;
    c.resize(416, 556);  // as in the main window at 1366x768
    c.show();
    c.set_points_shown(1000);
    const auto values = [](int i) {
        ChartPoint y{};
        for (int k = 0; k < kChartSubsets; ++k)
            y[std::size_t(k)] = float((i / 37 + k) % 4 == 0 ? 40 * (k + 1) : 50 * (k + 1) + (i * 7 + k * 13) % 23);
        return y;
    };
    for (int i = 0; i < 1000; ++i) c.append(tick_time(i), values(i));
    QCoreApplication::processEvents();
    struct Exposed : QObject {
        QRect all;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) all |= static_cast<QPaintEvent*>(e)->rect();
            return false;
        }
    } exposed;
    for (int i = 1000; i < 1002; ++i) {  // the first ticks lay the full view out
        c.append(tick_time(i), values(i));
        QCoreApplication::processEvents();
    }
    c.view()->viewport()->installEventFilter(&exposed);
    for (int i = 1002; i < 1014; ++i) {
        exposed.all = {};
        c.append(tick_time(i), values(i));
        QCoreApplication::processEvents();
        const QRectF plot = c.chart()->plotArea();
        // The view shows the chart's scene one to one. The repaint reaches a
        // pixel past the grid's edge (a pixel outside the plot) and no
        // further: the value labels and the title end just beyond.
        EXPECT_GE(exposed.all.left(), int(std::floor(plot.left())) - 2) << "tick " << i + 1;
        EXPECT_GE(exposed.all.top(), int(std::floor(plot.top())) - 2) << "tick " << i + 1;
        EXPECT_GT(exposed.all.bottom(), int(plot.bottom())) << "tick " << i + 1;  // the time labels
        const QImage screen = c.screen()->grabWindow(c.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(screen, whole) << "tick " << i + 1;
    }
}
