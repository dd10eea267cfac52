// Round ticks of the labelled chart axes.
#include "widgets/chart_axes.h"

#include <gtest/gtest.h>

// One call of nice_ticks and the exact ticks it must return. target is a wish and not a count: 0
// to 500 with target 5 gives six ticks, and -2.2 to 2.2 with target 4 gives three, 2 apart.
struct TickRow {
    double lo, hi;
    int target;
    bool whole;
    std::vector<double> ticks;
};

class NiceTicks : public ::testing::TestWithParam<TickRow> {};

TEST_P(NiceTicks, FallOnRoundMultiplesInsideTheRange)
{
    const TickRow& r = GetParam();
    // Whole vectors are compared, so order and exact doubles count. Equal ends give one tick, and
    // lo above hi gives none.
    EXPECT_EQ(nice_ticks(r.lo, r.hi, r.target, r.whole), r.ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NiceTicks,
    ::testing::Values(TickRow{0, 500, 5, false, {0, 100, 200, 300, 400, 500}},
                      TickRow{1, 20, 5, true, {5, 10, 15, 20}},
                      TickRow{1, 4, 6, true, {1, 2, 3, 4}},  // never below one point
                      TickRow{-2.2, 2.2, 4, false, {-2, 0, 2}},
                      TickRow{0, 4.95, 5, false, {0, 1, 2, 3, 4}},
                      TickRow{5, 5, 5, false, {5}},
                      TickRow{3, 1, 5, false, {}}));

// Labels of one height that would overlap stand apart, as near as they can
// to where they want to be and inside the plot.
struct SpreadRow {
    const char* name;
    // placed answers wanted index by index, not sorted: 52, 48, 50 become 60, 40, 50.
    std::vector<double> wanted;
    double lo, hi;
    std::vector<double> placed;
};

class SpreadLabels : public ::testing::TestWithParam<SpreadRow> {};

TEST_P(SpreadLabels, StandApartInsideTheRange)
{
    const SpreadRow& r = GetParam();
    // The 10 is the label height. Positions are leading edges, so two labels wanting 95 end at 80
    // and 90, the last filling 90 to 100. In the run 40, 40, 52 the first place is the mean of 40,
    // 40 - 10 and 52 - 20, which is 34.
    EXPECT_EQ(spread_labels(r.wanted, 10, r.lo, r.hi), r.placed) << r.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SpreadLabels,
    ::testing::Values(SpreadRow{"apart_stay", {50, 10, 80}, 0, 100, {50, 10, 80}},
                      SpreadRow{"two_close_share_the_move", {50, 54}, 0, 100, {47, 57}},
                      SpreadRow{"three_close_in_any_order", {52, 48, 50}, 0, 100, {60, 40, 50}},
                      SpreadRow{"a_run_meets_the_next", {40, 40, 52}, 0, 100, {34, 44, 54}},
                      SpreadRow{"kept_inside_the_bottom", {95, 95}, 0, 100, {80, 90}},
                      SpreadRow{"kept_inside_the_top", {-5, 2}, 0, 100, {0, 10}},
                      SpreadRow{"none", {}, 0, 100, {}}),
    [](const auto& info) { return std::string(info.param.name); });
