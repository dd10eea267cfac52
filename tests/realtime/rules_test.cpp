/*
 * Checks the plain rules behind the real-time chart with no window or meter: how interval text
 * becomes milliseconds, how the tick count wraps, and how the point store numbers, drops and
 * interpolates its points. Each test builds its own inputs, so none depends on another having run.
 */
#include "realtime/patrol_rules.h"
#include "realtime/rt_chart_model.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace realtime;

TEST(InspectionRules, Interval)
{
    struct C { const char* text; IntervalChoice::Kind kind; int ms; };
    // The text is in seconds and rounds to whole milliseconds: 0.0015 gives 2, while 0.0004 gives
    // 0 and so no tick. 65 passes but 65.5 is too long. A full-width digit is read as a number; a
    // decimal comma or a trailing unit is not.
    const C cases[] = {
        {"1", IntervalChoice::Tick, 1000},        {"65", IntervalChoice::Tick, 65000},
        {"0.0015", IntervalChoice::Tick, 2},      {"２", IntervalChoice::Tick, 2000},
        {"65.5", IntervalChoice::TooLong, 0},     {"0", IntervalChoice::NoTick, 0},
        {"-3", IntervalChoice::NoTick, 0},        {"abc", IntervalChoice::NotANumber, 0},
        {"", IntervalChoice::NotANumber, 0},      {"0.0004", IntervalChoice::NoTick, 0},
        {"-1e30", IntervalChoice::NoTick, 0},     {"1e999", IntervalChoice::NotANumber, 0},
        {"2s", IntervalChoice::NotANumber, 0},    {"1,5", IntervalChoice::NotANumber, 0},
    };
    for (const C& c : cases) {
        auto r = interval_from_text(QString::fromUtf8(c.text));
        EXPECT_EQ(r.kind, c.kind) << c.text;
        EXPECT_EQ(r.ms, c.ms) << c.text;
    }
}

TEST(InspectionRules, CounterWrapsAfterRow65501AndViewWidens)
{
    EXPECT_EQ(next_tick_count(0), 1);
    EXPECT_EQ(next_tick_count(65500), 65501);
    // The count restarts at 1, not 0, so 0 occurs only before the first tick.
    EXPECT_EQ(next_tick_count(65501), 1);
    EXPECT_EQ(points_shown_for_tick(1000), 200);
    EXPECT_EQ(points_shown_for_tick(10000), 1000);
    // The match is on the exact tick, not a threshold: 1001 already gives 0.
    EXPECT_EQ(points_shown_for_tick(1001), 0);
    EXPECT_EQ(points_shown_for_tick(20), 0);
}

TEST(RtChartModel, ReadoutInterpolatesAndStaysInsideThePoints)
{
    RtChartModel m;
    RtChartModel::Readout r;
    EXPECT_FALSE(m.readout(1.0, &r));
    ChartPoint a{}, b{};
    a.fill(10.0f);
    b.fill(20.0f);
    m.append("10:00:00", a);
    m.append("10:00:01", b);
    ASSERT_TRUE(m.readout(1.0, &r));
    EXPECT_FLOAT_EQ(r.v[0], 10.0f);
    EXPECT_EQ(r.label, "10:00:00");
    ASSERT_TRUE(m.readout(1.5, &r));
    // Positions count from 1, so 1.5 lies halfway between the two points: 10 + 0.5 * 10 = 15.
    EXPECT_FLOAT_EQ(r.v[8], 15.0f);
    ASSERT_TRUE(m.readout(2.0, &r));
    EXPECT_FLOAT_EQ(r.v[3], 20.0f);
    ASSERT_TRUE(m.readout(500.0, &r));  // beyond the last point: the last value
    EXPECT_FLOAT_EQ(r.v[3], 20.0f);
    EXPECT_EQ(r.label, "10:00:01");
    EXPECT_FALSE(m.readout(0.99, &r));
    // Reading past the last point has a limit too: 500 gets the last value, 65500.5 is refused.
    EXPECT_FALSE(m.readout(65500.5, &r));
}

TEST(RtChartModel, KeepsAsManyPointsAsTheLogAndDropsOnlyTheOverwrittenOnes)
{
    RtChartModel m(3);
    for (int i = 0; i < 4; ++i) {
        ChartPoint p{};
        p[0] = static_cast<float>(i);
        m.append(i == 1 ? QStringLiteral("a long label") : QStringLiteral("00:00:0%1").arg(i), p);
    }
    EXPECT_EQ(m.count(), 3);
    // Four points went into room for three, so the first is gone. The oldest left keeps its
    // position 2, counted over all appends.
    EXPECT_EQ(m.x_of(0), 2);
    EXPECT_FLOAT_EQ(m.value(0, 0), 1.0f);
    EXPECT_EQ(m.label(0), "a long label");
    EXPECT_EQ(m.label(2), "00:00:03");
    m.append("x", ChartPoint{});
    // The fifth point pushes out the one with the long label, and index 0 moves on to the next
    // oldest.
    EXPECT_EQ(m.label(0), "00:00:02");
    EXPECT_EQ(m.label(2), "x");
    EXPECT_EQ(RtChartModel().capacity(), 65501);
}

TEST(RtChartModel, EveryLabelReadsBackAsAppended)
{
    // Times of day are kept as their seconds, other labels as they are.
    const QStringList labels{"00:00:00", "23:59:59", "99:59:59", "08:05:09", "24:60:00", "12:00:60", "1:02:03",
                             "12:00:0a", QString::fromUtf8("12:00:0\u0661"), "", "10:00:00.5", "abcdefgh"};
    // Near-times are the risk here: 1:02:03 taken as a time would come back as 01:02:03, and the
    // Arabic digit as a plain 1.
    RtChartModel m;
    for (const QString& l : labels) m.append(l, ChartPoint{});
    for (int i = 0; i < int(labels.size()); ++i) EXPECT_EQ(m.label(i), labels[i]) << i;
}

TEST(RtChartModel, ReadoutAlarmAndSlider)
{
    // A value equal to a limit raises no alarm. An upper limit of 0 switches that side off, but a
    // lower limit of 0 still catches -0.1.
    EXPECT_FALSE(readout_alarm(250.0f, 250.0f, 200.0f));
    EXPECT_TRUE(readout_alarm(250.01f, 250.0f, 200.0f));
    EXPECT_FALSE(readout_alarm(1e6f, 0.0f, 200.0f));  // upper 0: none
    EXPECT_TRUE(readout_alarm(-0.1f, 0.0f, 0.0f));
    EXPECT_FALSE(readout_alarm(0.9f, 0.9f, 0.5f));
    EXPECT_DOUBLE_EQ(y_max_for_slider(0), 10000);
    // The scale is 100 per step below 100: (100 - 95) * 100 = 500. Position 100 would give an
    // empty axis, so it gets 25.
    EXPECT_DOUBLE_EQ(y_max_for_slider(95), 500);
    EXPECT_DOUBLE_EQ(y_max_for_slider(99), 100);
    EXPECT_DOUBLE_EQ(y_max_for_slider(100), 25);
}
