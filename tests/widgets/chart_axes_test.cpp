// Round ticks of the labelled chart axes.
#include "widgets/chart_axes.h"

#include <gtest/gtest.h>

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
