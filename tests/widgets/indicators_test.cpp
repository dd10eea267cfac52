/*
 * Checks three small indicators: a segment display, a single lamp and a traffic light. Values go
 * in through setters and are checked through getters such as cells() and lit_lamp(), and through
 * pixels grabbed at fixed sizes.
 */
#include "widgets/indicators.h"
#include "qt_print.h"

#include <gtest/gtest.h>

TEST(SegmentDisplay, TextsToCells)
{
    SegmentDisplay d;
    d.set_digits(6);
    struct Row { double v; int decimals; const char* text; QVector<int> cells; };
    // Cells are filled from the right, and a decimal point (0x80) shares the cell of the digit
    // before it. -0.001 rounds to zero and loses its minus, and a text too long for six cells
    // turns them all into dashes (0x40).
    const Row rows[] = {
        {230.456, 2, "230.46", {0, 0x5B, 0x4F, 0x3F | 0x80, 0x66, 0x7D}},
        {-1.5, 1, "-1.5", {0, 0, 0, 0x40, 0x06 | 0x80, 0x6D}},
        {-0.001, 2, "0.00", {0, 0, 0, 0x3F | 0x80, 0x3F, 0x3F}},
        {12345678, 0, "12345678", {0x40, 0x40, 0x40, 0x40, 0x40, 0x40}},
        {50, -1, "50", {0, 0, 0, 0, 0x6D, 0x3F}},
    };
    for (const Row& r : rows) {
        d.set_decimals(r.decimals);
        d.set_value(r.v);
        EXPECT_EQ(d.shown_text(), QString(r.text));
        EXPECT_EQ(d.cells(), r.cells) << r.text;
    }
    // With no digit before it, the point takes a cell of its own.
    d.set_text(".5");
    EXPECT_EQ(d.cells(), (QVector<int>{0, 0, 0, 0, 0x80, 0x6D}));
    d.set_text("Err");
    EXPECT_EQ(d.cells(), (QVector<int>{0, 0, 0, 0x79, 0x50, 0x50}));
}

TEST(SegmentDisplay, LitSegmentsAndBlinking)
{
    SegmentDisplay d;
    d.set_digits(1);
    d.resize(40, 60);
    d.show();
    d.set_text("8");
    // The centre of the 40 by 60 widget lies on the middle bar, lit for 8 and dark for 0.
    auto middle = [&] { return d.grab().toImage().pixelColor(20, 30); };
    EXPECT_EQ(middle(), d.on_color()) << "segment g lit";
    d.set_text("0");
    EXPECT_EQ(middle(), d.off_color());
    d.set_text("8");
    d.set_blinking(true);
    EXPECT_TRUE(d.blinking());
    EXPECT_EQ(d.blink_interval(), 500);
    // Called directly, so the test need not wait for the 500 ms interval.
    d.blink_tick();
    EXPECT_FALSE(d.digits_shown());
    EXPECT_EQ(middle(), d.off_color());
    d.set_blinking(false);
    EXPECT_TRUE(d.digits_shown()) << "stopping shows the digits again";
    EXPECT_EQ(middle(), d.on_color());
}

TEST(IndicatorLight, CaptionAndColours)
{
    IndicatorLight l;
    l.resize(20, 20);
    l.show();
    EXPECT_EQ(l.grab().toImage().pixelColor(4, 10), l.off_color());
    l.set_caption("K");
    l.set_lit(true);
    l.set_color(QColor(244, 189, 74));
    EXPECT_EQ(l.grab().toImage().pixelColor(4, 10), QColor(244, 189, 74));
    EXPECT_EQ(l.caption(), "K");
    l.set_lit(false);
    EXPECT_EQ(l.shown_color(), l.off_color());
}

TEST(TrafficLight, ValueLightsOneLamp)
{
    TrafficLight t;
    t.resize(24, 60);
    t.show();
    // Indexed by value: 2 lights the bottom lamp and 3 the middle one, while 0 and 4 light none.
    const int lamp_for[] = {-1, 0, 2, 1, -1};
    for (int v = 0; v <= 4; ++v) {
        t.set_value(v);
        EXPECT_EQ(t.lit_lamp(), lamp_for[v]) << v;
        const QImage img = t.grab().toImage();
        for (int lamp = 0; lamp < 3; ++lamp)
            EXPECT_EQ(img.pixelColor(12, lamp * 20 + 10), t.lamp_color(lamp, lamp == lamp_for[v]))
                << v << " lamp " << lamp;
    }
    EXPECT_EQ(t.lamp_color(0, true), QColor(236, 32, 32));
}
