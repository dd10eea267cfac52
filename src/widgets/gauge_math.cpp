/*
 * Turns stored colour values into drawable ones, blends them along the arc and works out where the
 * circle and its points lie. Apart from the application palette, which translate_color() reads at
 * each call, results depend on the arguments alone. Blending works on the colour bytes, so system
 * colours have to be resolved before they reach color_at().
 */
#include "widgets/gauge_math.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int nearest(double v) { return int(std::nearbyint(v)); }

ColorValue from_qcolor(const QColor& c) { return rgb_value(c.red(), c.green(), c.blue()); }

ColorValue translate_color(ColorValue c)
{
    if (!(c & 0x80000000u))
        return c;
    // The few system colours the controls use, taken from the palette.
    const QPalette pal = QGuiApplication::palette();
    QPalette::ColorRole role = QPalette::Button;
    switch (c & 0xFFFFFF) {
    case 1: role = QPalette::Dark; break;          // desktop
    case 5: role = QPalette::Base; break;          // window
    case 8: role = QPalette::Text; break;          // window text
    case 13: role = QPalette::Highlight; break;
    case 14: role = QPalette::HighlightedText; break;
    case 15: role = QPalette::Button; break;       // button face
    case 16: return rgb_value(128, 128, 128);      // button shadow
    case 18: role = QPalette::ButtonText; break;   // button text
    case 20: role = QPalette::Light; break;        // button highlight
    case 23: role = QPalette::ToolTipText; break;  // tooltip text
    case 24: role = QPalette::ToolTipBase; break;  // tooltip background
    default: role = QPalette::Window; break;
    }
    return from_qcolor(pal.color(role));
}

QColor to_qcolor(ColorValue c)
{
    const ColorValue v = translate_color(c);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// t is the weight of c1: channels 200 and 100 at t 0.25 give 125.
ColorValue blend_color(float t, ColorValue c1, ColorValue c2)
{
    if (t >= 1)
        return c1;
    if (t <= 0)
        return c2;
    auto ch = [&](int shift) {
        const float a = float((c1 >> shift) & 0xFF), b = float((c2 >> shift) & 0xFF);
        return ColorValue(nearest((1 - t) * b + t * a)) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

ColorValue color_at(const GaugeColors& c, float f)
{
    // Each half of the arc gets a blend of its own: f 0.25 is halfway from start to mid, f 0.75
    // halfway from mid to end, and f 0.5 exactly mid.
    if (c.tricolor) {
        if (f < 0.5f) {
            const float t = 100 * f / 50;
            return blend_color(t, c.mid, c.start);
        }
        const float t = (100 * f - 50) / 50;
        return blend_color(t, c.end, c.mid);
    }
    return blend_color(f, c.end, c.start);
}

QPoint point_on_circle(const CircleFrame& f, int radius, int angle)
{
    // Angle 0 points up. Counter-clockwise mirrors x below, so the offset is mirrored here to
    // cancel that: an offset of 90 starts at the right in both directions.
    const int base = f.clockwise ? f.offset_angle : 360 - f.offset_angle;
    const int b = (base + angle) % 360;
    const double theta = b * (3.14159 / 180);
    const float s = float(std::sin(theta)), c = float(std::cos(theta));
    const double dx = double(radius) * s;
    const int x = int(std::trunc(f.clockwise ? f.x_center + dx : f.x_center - dx));
    const int y = int(std::trunc(f.y_center - double(radius) * c));
    return {x, y};
}

GaugeGeometry calc_geometry(int client_w, int client_h, int outer_w, int outer_h, int border_width,
                            int tick_style, int tick_position, int tick_size)
{
    GaugeGeometry g;
    g.y_center = client_h / 2;
    g.x_center = client_w / 2;
    g.radius = outer_w > outer_h ? g.y_center : g.x_center;
    // Half the border, with odd widths rounded up: 1 gives 1, 2 gives 1, 3 gives 2. For a 100 x
    // 100 area with border 1 and tick size 4 the radius is 49 without ticks, 46 at position 1 and
    // 48 at position 2.
    const int half = int(std::trunc(border_width / 2.0 + 0.5));
    if (tick_style != 0 && tick_position == 1)
        g.radius -= tick_size > half ? tick_size : half;
    else if (tick_style != 0 && tick_position == 2)
        g.radius = tick_size / 2.0 > half ? nearest(g.radius - tick_size / 2.0) : g.radius - half;
    else
        g.radius -= half;
    return g;
}
