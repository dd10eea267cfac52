/*
 * Checks the circular gauge from its arithmetic up to its pixels. The plain functions for points,
 * colours and geometry are tested first, then the values the setters leave in state(), then single
 * pixels of image() after property changes. The drawing tests use fixed widget sizes, so each
 * sampled pixel has a known angle and distance from the centre. Within a test one gauge is changed
 * step by step, so later expectations depend on the setters called before them.
 */
#include "widgets/circular_gauge.h"
#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

// Compares red, green and blue one by one and ignores alpha. The tolerance is for pixels on the
// coloured arc, whose shade need not equal the computed colour exactly.
bool near(QColor a, QColor b, int tol = 8)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

} // namespace

TEST(GaugeMath, PointsColoursAndGeometry)
{
    // The frame holds the centre, the start angle and whether angles run clockwise. Angle 0 with
    // start 0 is twelve o'clock.
    const CircleFrame cw{35, 35, 0, true}, ccw{35, 35, 0, false};
    EXPECT_EQ(point_on_circle(cw, 30, 0), QPoint(35, 5));
    // The row is 34 here but 35 at 270 degrees. These values pin the rounding down to the pixel,
    // so a change in how coordinates become integers shows up here.
    EXPECT_EQ(point_on_circle(cw, 30, 90), QPoint(65, 34));
    EXPECT_EQ(point_on_circle(cw, 30, 180), QPoint(35, 65));
    EXPECT_EQ(point_on_circle(cw, 30, 270), QPoint(5, 35));
    EXPECT_EQ(point_on_circle(ccw, 30, 90), QPoint(5, 34));
    // The start angle is measured clockwise even in a counter-clockwise frame: 90 puts angle 0 on
    // the right, at x 35 + 30.
    EXPECT_EQ(point_on_circle(CircleFrame{35, 35, 90, false}, 30, 0), QPoint(65, 35));
    EXPECT_EQ(point_on_circle(CircleFrame{35, 35, 225, true}, 30, 135), QPoint(35, 5));

    GaugeColors c;
    c.tricolor = false;
    // Two colours blend in a straight line from red 192 to green 192: a quarter of the way gives
    // 192 * 0.75 = 144 red and 192 * 0.25 = 48 green.
    EXPECT_EQ(color_at(c, 0.25f), rgb_value(144, 48, 0));
    c.tricolor = true;
    // With three colours the middle one sits at 0.5, so 0.25 is halfway from (192, 0, 0) to (255,
    // 255, 0): 223.5 and 127.5, rounded up.
    EXPECT_EQ(color_at(c, 0.25f), rgb_value(224, 128, 0));
    EXPECT_EQ(color_at(c, 0.0f), ColorValue(192));
    EXPECT_EQ(color_at(c, 0.5f), ColorValue(65535));
    EXPECT_EQ(color_at(c, 1.0f), ColorValue(49152));

    const GaugeGeometry g = calc_geometry(70, 70, 70, 70, 2, 0, 0, 4);
    EXPECT_EQ(g.x_center, 35);
    EXPECT_EQ(g.y_center, 35);
    EXPECT_EQ(g.radius, 34);
    EXPECT_EQ(calc_geometry(70, 70, 70, 70, 1, 1, 1, 4).radius, 35 - 4);
    EXPECT_EQ(calc_geometry(70, 70, 70, 70, 1, 1, 2, 5).radius, nearest(35 - 2.5));
    // The smaller side sets the radius: half of 60, less 1 for the margin.
    EXPECT_EQ(calc_geometry(100, 60, 100, 60, 1, 0, 0, 4).radius, 30 - 1);
    EXPECT_EQ(translate_color(0x123456), ColorValue(0x123456));
}

TEST(GaugeProperties, NormalisedAsTheyAreSet)
{
    CircularGauge g;
    g.resize(70, 70);
    g.show();
    QStringList announced;
    QObject::connect(&g, &CircularGauge::PropertyChanged, &g, [&](const QString& n) { announced << n; });
    g.SetMin(-5);
    EXPECT_EQ(g.state().Min, 0);
    g.SetValue(200);
    EXPECT_EQ(g.Value(), 100);
    g.SetMax(80);
    EXPECT_EQ(g.Value(), 100) << "not clamped again until set";
    // The same input goes to both setters. The offset wraps into 0 to 359, while the span wraps
    // too but turns 0 into a full 360 and is raised to at least 45. So 725 gives offset 5 and span
    // 45, and 720 gives 0 and 360.
    struct Angle { int in, offset, span; };
    for (const Angle& a : {Angle{-90, 270, 270}, Angle{360, 0, 360}, Angle{725, 5, 45},
                           Angle{-30, 330, 330}, Angle{400, 40, 45}, Angle{30, 30, 45},
                           Angle{720, 0, 360}}) {
        g.SetOffsetAngle(a.in);
        g.SetSpan(a.in);
        EXPECT_EQ(g.state().OffsetAngle, a.offset) << a.in;
        EXPECT_EQ(g.state().Span, a.span) << a.in;
    }
    g.SetBorderWidth(0);
    EXPECT_EQ(g.state().BorderWidth, 1);
    g.SetAutoSize(false);
    g.SetRadius(20);
    // The border is held to the radius less one, so 25 becomes 19. At radius 1 that would be 0,
    // and the lower limit of 1 wins.
    g.SetBorderWidth(25);
    EXPECT_EQ(g.state().BorderWidth, 19);
    g.SetRadius(1);
    g.SetBorderWidth(5);
    EXPECT_EQ(g.state().BorderWidth, 1);

    // Hiding the arc leaves the needle on, and hiding the needle then brings the arc back, so the
    // gauge is not left without a pointer.
    g.SetShowArc(false);
    EXPECT_TRUE(g.state().ShowNeedle);
    g.SetShowNeedle(false);
    EXPECT_TRUE(g.state().ShowArc);
    g.SetShowValueAsPercent(true);
    EXPECT_TRUE(g.state().ShowValue);
    g.SetShowBorder(false);
    // The change is announced as "Border", although the setter and the state field say ShowBorder.
    EXPECT_TRUE(announced.contains("Border"));
    EXPECT_TRUE(announced.contains("Span"));

    g.SetAutoMask(true);
    EXPECT_TRUE(g.UseMask());
    g.SetUseMask(false);
    EXPECT_TRUE(g.UseMask()) << "AutoMask keeps the transparent mode";
    // Switching AutoMask off does not undo the mask mode it switched on.
    g.SetAutoMask(false);
    EXPECT_TRUE(g.UseMask());
    EXPECT_EQ(g.MaskColor(), g.BackColor());
}

TEST(GaugeDrawing, ArcNeedleAndZeroLine)
{
    CircularGauge g;
    g.SetBackColor(rgb_value(255, 255, 255));
    g.resize(70, 70);
    g.show();
    EXPECT_EQ(g.state().Radius, 35 - 1);
    g.SetValue(50); // half the circle, clockwise from twelve o'clock
    const QImage& img = g.image();
    // This pixel lies 20 to the right of the centre, a quarter turn from the top, so it has the
    // colour at 0.25. The next one, below the centre, is where value 50 ends.
    EXPECT_TRUE(near(img.pixelColor(55, 35), g.colorAt(0.25f)));
    EXPECT_TRUE(near(img.pixelColor(35, 55), g.colorAt(0.5f)));
    // Left of the centre is the 270-degree position, beyond the half circle that value 50 covers,
    // so the fill shows.
    EXPECT_EQ(img.pixelColor(15, 35), to_qcolor(sys_color(15))) << "circle fill in the circle colour";
    EXPECT_EQ(img.pixelColor(1, 1), QColor(Qt::white));

    g.SetCircleColor(rgb_value(255, 255, 255)); // same as the background: no fill
    g.SetBorderColor(rgb_value(0, 0, 255));
    EXPECT_EQ(g.image().pixelColor(15, 35), QColor(Qt::white));
    EXPECT_EQ(g.image().pixelColor(1, 35), QColor(0, 0, 255)) << "border on the circle";

    g.SetValue(0);
    EXPECT_EQ(g.image().pixelColor(35, 20), QColor(Qt::white));
    g.SetShowZeroLine(true);
    EXPECT_EQ(g.image().pixelColor(35, 20), QColor(192, 0, 0));

    // A 270-degree arc from 225: half-scale points straight up.
    g.SetShowZeroLine(false);
    // Half of the 270-degree span is 135, and 225 + 135 = 360, which is twelve o'clock again.
    g.SetOffsetAngle(225);
    g.SetSpan(270);
    g.SetValue(50);
    g.SetGradient(false);
    g.SetShowArc(false);
    g.SetNeedleColor(rgb_value(0, 200, 0));
    EXPECT_EQ(g.image().pixelColor(35, 12), QColor(0, 200, 0));
    // The arc coloured this pixel earlier; with the arc hidden only the white circle is left.
    EXPECT_EQ(g.image().pixelColor(55, 35), QColor(Qt::white));
}

TEST(GaugeDrawing, ValueTextAndTicks)
{
    CircularGauge g;
    g.SetBackColor(rgb_value(255, 255, 255));
    g.SetCircleColor(rgb_value(255, 255, 255));
    g.resize(100, 100);
    g.show();
    g.SetValue(0);
    g.SetShowBorder(false);
    const QImage blank = g.image();
    g.SetTextColor(rgb_value(255, 0, 0));
    g.SetShowValue(true);
    EXPECT_NE(g.image(), blank);
    // Where the glyphs fall depends on the font, so the middle 30 by 30 pixels are searched for
    // one pure red pixel, and both loops stop at the first.
    bool red = false;
    for (int y = 35; y < 65 && !red; ++y)
        for (int x = 35; x < 65 && !red; ++x)
            red = g.image().pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);

    g.SetShowValue(false);
    g.SetTickColor(rgb_value(0, 0, 255));
    // A step of 25 on a scale of 100 is a quarter of the full circle, hence ticks 90 degrees
    // apart.
    g.SetTickFrequency(25);
    g.SetTickStyle(4); // filled squares inside the circle at 0, 90, 180, 270
    const int r = g.state().Radius;
    EXPECT_EQ(g.image().pixelColor(50, 50 - r + 2), QColor(0, 0, 255));
    g.SetTickFrequency(0); // no step, no ticks
    EXPECT_EQ(g.image().pixelColor(50, 50 - r + 2), QColor(Qt::white));
}
