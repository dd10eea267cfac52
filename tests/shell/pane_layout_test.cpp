/*
 * Checks the arithmetic that places the shell's panes with plain numbers, so no case has to create
 * a window. The desk function sizes the desk alone, while compute takes one Input of pane sizes
 * and returns all places and sizes in a Result. Input fields that a case leaves unset keep their
 * defaults, and several expected values depend on them. The last case covers a separate rounding
 * rule, that of MainWindow's delays.
 */
#include "shell/pane_layout.h"

#include <gtest/gtest.h>

using namespace pane_layout;

TEST(PaneLayout, ResizeRule)
{
    const Desk d = desk(15360, 2400, 300, 11520, 600, 300);
    // 15360 - 2400 + 30 - 300 = 12690; picture1_0 does not lose the 300 and so gets 12990.
    EXPECT_EQ(d.picdesk_width, 12690);
    EXPECT_EQ(d.picture1_0_width, 12990);
    EXPECT_EQ(d.picture1_0_left, 0);
    EXPECT_EQ(d.picture1_0_height, 11520 - 600 - 300 - 600);
    EXPECT_EQ(desk(15360, 2400, 0, 0, 0, 0).picdesk_width, 12990);
}

TEST(PaneLayout, DesignWidthsGiveTheDesignPlaces)
{
    Input in;
    in.main_loaded = true;
    in.frm1_w = 13050;
    in.frm2_w = 13050;
    in.frm4_w = 13000;
    in.frm3_w = 12735 + 30;
    in.tran_book_h = 6555;
    const Result r = compute(in);
    EXPECT_EQ(r.steady_col, 2500);
    EXPECT_EQ(r.tran_col, 1700);
    EXPECT_EQ(r.rt_col, 1100);
    EXPECT_EQ(r.tran_row, 400);
    const float leds[3] = {3255, 6390, 9525}, plates[3] = {3720, 6840, 9960}, lights[3] = {5535, 8670, 11805};
    // Entries lie four to a row, so column 2 of row 1 is index 6. Column 0 is left out because it
    // does not follow the pitch.
    for (int c = 1; c <= 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            EXPECT_FLOAT_EQ(r.led_left[c + 4 * row], leds[c - 1]);
            EXPECT_FLOAT_EQ(r.plate_left[c + 4 * row], plates[c - 1]);
        }
        EXPECT_FLOAT_EQ(r.light_left[c], lights[c - 1]);
        EXPECT_FLOAT_EQ(r.light_left[c + 4], lights[c - 1]);
    }
    EXPECT_FLOAT_EQ(r.light_left[9], 5535);
    EXPECT_FLOAT_EQ(r.led_left[8], 180);
    EXPECT_FLOAT_EQ(r.pego2_w, 9735);
    EXPECT_FLOAT_EQ(r.frame1_3_left, 9570);
    EXPECT_FLOAT_EQ(r.f1book2_w, 12735);
}

TEST(PaneLayout, DoubleWidthDoublesThePitchOnly)
{
    Input in;
    in.main_loaded = true;
    in.frm4_w = 26000;
    const Result r = compute(in);
    // At 13000 the pitches are 6390 - 3255 = 3135 and 6840 - 3720 = 3120.
    EXPECT_FLOAT_EQ(r.led_left[2] - r.led_left[1], 6270);
    EXPECT_FLOAT_EQ(r.plate_left[2] - r.plate_left[1], 6240);
    EXPECT_FLOAT_EQ(r.led_left[0], 120);
}

TEST(PaneLayout, PhasorFrameNeverAboveTheChartAndFailedStepsKeepValues)
{
    Input in;
    in.main_loaded = true;
    in.frm4_h = in.pego2_top + 2000;  // chart shorter than the phasor frame
    Result r = compute(in);
    EXPECT_FLOAT_EQ(r.pego2_h, 2000);
    EXPECT_FLOAT_EQ(r.frame1_3_top, in.pego2_top);

    in.frm4_h = in.pego2_top - 100;  // pane lower than the chart's top
    // The room left would be -100, so the height handed in must survive. The kept pego1_w of 777
    // then still places the slider and frame1_4.
    in.pego2_h = 1234;
    in.frm3_w = 1000;                // narrower than traces and slider
    in.pego1_w = 777;
    r = compute(in);
    EXPECT_FLOAT_EQ(r.pego2_h, 1234);
    EXPECT_FLOAT_EQ(r.pego1_w, 777);
    EXPECT_FLOAT_EQ(r.slider_left, 777);
    EXPECT_FLOAT_EQ(r.frame1_4_left, 777 + in.slider_w);
}

TEST(PaneLayout, BeforeLoadOnlyBooksAndDeskAndOffsetWidensTheDesk)
{
    Input in;
    in.frm1_w = 5000;
    in.frm5_h = 4000;
    Result r = compute(in);
    EXPECT_FALSE(r.loaded_part);
    EXPECT_FALSE(r.steady_col.has_value());
    EXPECT_FLOAT_EQ(r.steady_w, 5000);
    EXPECT_FLOAT_EQ(r.alarm_h, 4000);
    // Taken with the default offset, which the difference below shows to be 300.
    const float operator_desk = r.picdesk_w;
    in.desk_width_offset = 0;
    r = compute(in);
    EXPECT_FLOAT_EQ(r.picdesk_w - operator_desk, 300);
    EXPECT_FLOAT_EQ(r.label5_1_top, r.label5_0_top + in.label5_h + 30);
    EXPECT_FLOAT_EQ(r.label5_1_left, r.label5_0_left);
}

TEST(PaneLayout, RoundingHalvesToEvenAndOverflowSkips)
{
    EXPECT_EQ(round_even16(2.5f), 2);
    EXPECT_EQ(round_even16(3.5f), 4);
    // 40000 exceeds 32767, the largest 16-bit value, so there is no result.
    EXPECT_FALSE(round_even16(40000.0f).has_value());
}

#include "shell/main_window.h"

TEST(Delay, WholeSecondsHalvesToEven)
{
    // Ties go to the even second: 1500 and 2500 both give 2.
    const int cases[][2] = {{500, 0}, {600, 1}, {1000, 1}, {1500, 2}, {2500, 2}, {20, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MainWindow::delay_seconds(c[0]), c[1]) << c[0];
}
