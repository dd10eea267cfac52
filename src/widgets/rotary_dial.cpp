/*
 * Turns pointer drags into a value and paints the knob for it. A drag step moves value_, lets the
 * handlers of DialMove replace it and then derives cell_, which is the state that paintEvent draws
 * from. SetValue takes the same way to cell_ but raises PropertyChanged instead of the dial's own
 * signals.
 */
#include "widgets/rotary_dial.h"
#include "widgets/property_bag.h"

#include <cstdint>

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <cmath>

RotaryDial::RotaryDial(QWidget* parent) : QWidget(parent) { resize(37, 37); }

// Scales 0 to 100 onto 0 to 60: 50 gives 30, and 99 gives 59.4, which rounds to 59.
int RotaryDial::cell_for(int value)
{
    // Values a handler put outside the range show the nearest end picture.
    return std::clamp(int(std::lround(value * 0.6)), 0, 60);
}

void RotaryDial::SetValue(int v)
{
    value_ = v;
    if (v > 100)
        value_ = 0;
    if (value_ < 0)
        value_ = 100;
    cell_ = cell_for(value_);
    update();
    Q_EMIT PropertyChanged(QStringLiteral("Value"));
}

void RotaryDial::mouseMoveEvent(QMouseEvent* event)
{
    // An exact match, so holding a second button as well stops the turning.
    if (event->buttons() != Qt::LeftButton)
        return;
    const float x = float(event->position().x()), y = float(event->position().y());
    const float hw = float(width()) / 2, hh = float(height()) / 2;
    int v = value_;
    // Clockwise counts up: to the right in the upper half or to the left in the lower half adds 1,
    // and likewise down on the right side. Only the direction counts, not the distance, so one
    // event changes the value by 2 at most.
    if (x != prev_x_)
        v += (y < hh) == (x > prev_x_) ? 1 : -1;
    if (y != prev_y_)
        v += (x < hw) == (y > prev_y_) ? -1 : 1;
    value_ = std::clamp(v, 0, 100);
    // Handlers work on a copy, and what they leave there is stored unclamped; cell_for limits the
    // picture, and the next drag step clamps the value.
    int n = value_;
    Q_EMIT DialMove(n);
    value_ = n;
    cell_ = cell_for(value_);
    update();
    prev_x_ = x;
    prev_y_ = y;
}

void RotaryDial::mouseReleaseEvent(QMouseEvent*)
{
    int n = value_;
    Q_EMIT DialChange(n);
    value_ = n;
}

void RotaryDial::paintEvent(QPaintEvent*)
{
    // The knob of picture cell k: a ridged grey cap whose mark turns through
    // 270 degrees, from lower left (0) over the top to lower right (60).
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double d = std::min(width(), height()) - 2.0;
    const QPointF c(width() / 2.0, height() / 2.0);
    const QRectF cap(c.x() - d / 2, c.y() - d / 2, d, d);
    QRadialGradient g(c - QPointF(d / 6, d / 6), d * 0.7);
    g.setColorAt(0, QColor(236, 236, 236));
    g.setColorAt(1, QColor(120, 120, 124));
    p.setPen(QPen(QColor(60, 60, 64), 1));
    p.setBrush(g);
    p.drawEllipse(cap);
    // Cell 0 gives -135 degrees, 30 gives 0 (straight up) and 60 gives 135; the cosine is negated
    // because y grows downwards.
    const double angle = qDegreesToRadians(-135.0 + 270.0 * cell_ / 60.0);
    const QPointF dir(std::sin(angle), -std::cos(angle));
    p.setPen(QPen(QColor(200, 32, 24), std::max(2.0, d / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + dir * (d * 0.12), c + dir * (d * 0.42));
}

void RotaryDial::WriteProperties(PropertyBag& bag) const
{
    bag.clear();
    bag.write("Value", value_, 0);
}

void RotaryDial::ReadProperties(const PropertyBag& bag)
{
    value_ = static_cast<std::int16_t>(bag.read("Value", 0).toInt());
}
