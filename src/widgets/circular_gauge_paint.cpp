// Drawing of the circular gauge into its kept image. Fans are one radial
// line per whole degree with a pen wide enough for neighbours to overlap.
#include "widgets/circular_gauge.h"

#include <QPainter>
#include <cmath>

namespace {

// Round caps and a width of at least 1 let neighbouring radials of a fan close up.
QPen gauge_pen(ColorValue c, int width)
{
    QPen pen(to_qcolor(c));
    pen.setWidth(std::max(1, width));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The box (l, t, r, b) excludes its right and bottom edges.
QRectF box(int l, int t, int r, int b) { return QRectF(l, t, r - l - 1, b - t - 1); }

// Degrees counter-clockwise from three o'clock, as drawArc counts them. Screen y grows downwards,
// hence centre minus point: a point straight above gives 90.
double screen_angle(QPoint centre, QPoint p)
{
    return std::atan2(double(centre.y() - p.y()), double(p.x() - centre.x())) * 180 / M_PI;
}

} // namespace

// Builds the whole picture anew from st_, from back to front: background, circle, arc, border,
// ticks, needle, text. State and geometry must be set before the call.
void CircularGauge::Repaint()
{
    const QSize client = contentsRect().size().expandedTo(QSize(1, 1));
    // Under AutoMask this holds the previous drawing, which would otherwise show through beneath
    // the new one.
    if (st_.AutoMask)
        back_stretched_ = QImage();
    image_ = QImage(client, QImage::Format_RGB32);
    image_.fill(to_qcolor(back_color_));
    QPainter p(&image_);
    if (!back_stretched_.isNull())
        p.drawImage(0, 0, back_stretched_);

    const State& s = st_;
    const CircleFrame frame{s.XCenter, s.YCenter, s.OffsetAngle, s.Clockwise};
    const QPoint centre(s.XCenter, s.YCenter);
    auto at = [&](int radius, int angle) { return point_on_circle(frame, radius, angle); };
    const GaugeColors cols = colors();

    float fraction = s.Max - s.Min > 0 ? float(s.Value - s.Min) / float(s.Max - s.Min) : 0.0f;
    const float raw_fraction = fraction;
    // The pen widens with the radius, since radials one degree apart spread towards the rim:
    // radius 100 gives 100 / 48 + 2 = 4 pixels, where neighbours lie about 1.7 apart.
    const int w = s.Radius > 16 ? s.Radius / 48 + 2 : 1;
    QPen outline;
    int r = s.Radius;
    if (s.ShowBorder) {
        outline = gauge_pen(s.BorderColor, s.BorderWidth);
        // Radials stop half a border width short, rounded up: a width of 3 takes 2 off the radius.
        r = s.Radius - (s.BorderWidth + 1) / 2;
    } else {
        outline = gauge_pen(s.CircleColor, 1);
    }
    // From here fraction is a part of the full circle, while raw_fraction stays the part of the
    // range. Half of a 270 degree span gives 0.375 and a value angle of 135.
    if (s.Span != 360)
        fraction = fraction * (float(s.Span) / 360.0f);
    // The extra 1 offsets the edge that box leaves out, so the circle is 2 * Radius wide around
    // the centre.
    const QRectF circle_box = box(s.XCenter - s.Radius, s.YCenter - s.Radius,
                                  s.XCenter + s.Radius + 1, s.YCenter + s.Radius + 1);
    const int value_angle = nearest(fraction * 360.0);

    if (s.CircleColor != back_color_ && s.ShowCircle) {
        if (s.Span == 360) {
            p.setPen(outline);
            p.setBrush(to_qcolor(s.CircleColor));
            p.drawEllipse(circle_box);
        } else {
            p.setPen(gauge_pen(s.CircleColor, w));
            // The fan fills just the part the arc leaves free, here from 270 down to 135; without
            // an arc it runs down to 0.
            const int e = s.ShowArc ? value_angle : 0;
            for (int a = s.Span; a >= e; --a)
                p.drawLine(centre, at(r, a));
        }
    }

    const float unscaled = raw_fraction; // the fade colour follows the value's own fraction
    if (s.ShowArc && (s.Value > s.Min || s.ShowZeroLine)) {
        ColorValue colour = s.Fade ? color_at(cols, unscaled) : start_resolved_;
        for (int a = 0; a <= value_angle; ++a) {
            // Gradient overrides Fade: each radial takes the colour of its own place in the span,
            // so 135 of 270 is coloured as 0.5.
            if (s.Gradient)
                colour = color_at(cols, float(a) / float(s.Span));
            p.setPen(gauge_pen(colour, w));
            p.drawLine(centre, at(r, a));
        }
    }

    if (s.ShowBorder) {
        p.setPen(gauge_pen(s.BorderColor, s.BorderWidth));
        p.setBrush(Qt::NoBrush);
        if (s.Span == 360) {
            p.drawEllipse(circle_box);
        } else {
            // Counter-clockwise from p1 to p2, between the two end radials.
            const QPoint p1 = s.Clockwise ? at(r, s.Span) : at(r, 0);
            const QPoint p2 = s.Clockwise ? at(r, 0) : at(r, s.Span);
            const double a1 = screen_angle(centre, p1), a2 = screen_angle(centre, p2);
            // Adding 720 keeps the operand positive: from 170 to -100 is -270, then 450, which
            // leaves 90. Ends that fall on the same point give 0 and are drawn as a full turn.
            double span = std::fmod(a2 - a1 + 720.0, 360.0);
            if (span == 0)
                span = 360;
            // drawArc counts in sixteenths of a degree, so 90 becomes 1440.
            p.drawArc(circle_box, int(std::lround(a1 * 16)), int(std::lround(span * 16)));
        }
    }

    if (s.TickStyle != 0) {
        QPen tick = gauge_pen(s.TickColor, s.TickWidth);
        // Round caps would lengthen line ticks beyond r1 and r2.
        tick.setCapStyle(Qt::FlatCap);
        p.setPen(tick);
        int r1 = 0, r2 = 0;
        const double half = s.TickSize / 2.0;
        // A line tick needs both ends: r = 50 and size 4 centred gives 48 to 52. The other shapes
        // use r1 alone, as the radius of their middle.
        if (s.TickStyle == 1) {
            if (s.TickPosition == 0) { r1 = r; r2 = r - s.TickSize; }
            else if (s.TickPosition == 1) { r1 = r; r2 = r + s.TickSize; }
            else if (s.TickPosition == 2) { r1 = nearest(r - half); r2 = nearest(half + r); }
        } else {
            if (s.TickPosition == 0) r1 = nearest(r - half);
            else if (s.TickPosition == 1) r1 = nearest(half + r);
            else if (s.TickPosition == 2) r1 = r;
        }
        if (s.TickStyle == 2 || s.TickStyle == 4)
            p.setBrush(to_qcolor(s.TickColor));
        else if (s.TickStyle != 1)
            p.setBrush(Qt::NoBrush);
        // On a full circle 360 would repeat the tick at 0; a partial span may carry one at its far
        // end.
        const float end = s.Span == 360 ? 359.0f : float(s.Span);
        // TickFrequency is in value units: 10 in a range of 100 over 270 degrees puts a tick at
        // each 27 degrees.
        const float step = s.TickFrequency / float(s.Max - s.Min) * float(s.Span);
        // A zero or undefined step has no ticks to show.
        if (std::isfinite(step) && step > 0) {
            for (float t = 0; t <= end; t += step) {
                // Only the drawn angle is rounded; t keeps its fraction, so rounding errors do not
                // add up round the circle.
                const int a = int(std::trunc(t + 0.5f));
                const QPoint q = at(r1, a);
                const int x1 = int(std::trunc(q.x() - half + 0.5)), y1 = int(std::trunc(q.y() - half + 0.5));
                const int x2 = int(std::trunc(q.x() + half + 0.5)), y2 = int(std::trunc(q.y() + half + 0.5));
                switch (s.TickStyle) {
                case 1: p.drawLine(q, at(r2, a)); break;
                case 2:
                case 3: p.drawEllipse(box(x1, y1, x2, y2)); break;
                case 4:
                case 5: p.drawRect(box(x1, y1, x2, y2)); break;
                default: break;
                }
            }
        }
    }

    if (s.ShowNeedle) {
        // Without an arc to carry the value's colour, the needle takes it.
        const ColorValue c = !s.ShowArc && (s.Fade || s.Gradient) ? color_at(cols, unscaled)
                                                                  : s.NeedleColor;
        p.setPen(gauge_pen(c, w));
        p.drawLine(centre, at(r, value_angle));
    }

    if (s.ShowValue) {
        QString text;
        if (s.ShowValueAsPercent) {
            // Max equal to Min has no percentage of its own: it reads 0%.
            const double f = s.Max != s.Min ? double(s.Value - s.Min) / double(s.Max - s.Min) : 0.0;
            text = QString::number(std::llround(f * 100)) + "%";
        } else {
            text = QString::number(s.Value);
        }
        p.setFont(font());
        const QFontMetrics fm(font());
        const int x = s.XCenter + s.TextOffsetX - fm.horizontalAdvance(text) / 2;
        // y is the top of the text, but drawText wants the baseline, so the ascent is added in
        // both calls. The shadow goes first to lie beneath.
        const int y = s.YCenter + s.TextOffsetY - fm.height() / 2;
        if (s.TextShadow) {
            p.setPen(to_qcolor(s.TextShadowColor));
            p.drawText(x + s.TextShadowXOffset, y + s.TextShadowYOffset + fm.ascent(), text);
        }
        p.setPen(to_qcolor(s.TextColor));
        p.drawText(x, y + fm.ascent(), text);
    }
    // Painting has to end before image_ is copied and turned into a mask.
    p.end();

    if (st_.AutoMask) {
        back_stretched_ = image_;
        apply_window_mask();
    }
    update();
}
