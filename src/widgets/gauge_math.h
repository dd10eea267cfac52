#pragma once
// Arithmetic of the circular gauge, apart from any widget: colour values,
// blends along the arc, points on the circle and the centre and radius that
// follow the control's size.
#include <QColor>
#include <QPoint>
#include <cstdint>

// Colour values as the gauge stores them: 0x00BBGGRR, or 0x80000000 plus a
// system-colour index resolved against the application palette.
using ColorValue = std::uint32_t;
constexpr ColorValue sys_color(int index) { return 0x80000000u | std::uint32_t(index); }
constexpr ColorValue rgb_value(int r, int g, int b)
{
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}
ColorValue translate_color(ColorValue c);
QColor to_qcolor(ColorValue c);
ColorValue from_qcolor(const QColor& c);

// Linear blend: t >= 1 gives c1, t <= 0 gives c2.
ColorValue blend_color(float t, ColorValue c1, ColorValue c2);

struct GaugeColors {
    ColorValue start = 192, mid = 65535, end = 49152; // resolved
    bool tricolor = true;
};
// The arc colour at a fraction of the span: 0 start, 0.5 middle, 1 end.
ColorValue color_at(const GaugeColors& c, float f);

struct CircleFrame {
    int x_center = 0, y_center = 0;
    int offset_angle = 0;
    bool clockwise = true;
};
// A point of the circle of that radius at angle degrees from the minimum.
QPoint point_on_circle(const CircleFrame& f, int radius, int angle);

struct GaugeGeometry {
    int x_center = 0, y_center = 0, radius = 0;
};
// Centre and radius for a client area (pixels); the radius leaves room for
// the border and for ticks outside or across the circle.
GaugeGeometry calc_geometry(int client_w, int client_h, int outer_w, int outer_h, int border_width,
                            int tick_style, int tick_position, int tick_size);

// Whole numbers the way the gauge rounds: halves to the even neighbour.
int nearest(double v);
