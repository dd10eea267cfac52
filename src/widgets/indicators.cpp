/*
 * Paints a seven-segment display, a single lamp with a caption and a three-lamp traffic light. In
 * the display a number becomes text, cells() turns the text into one bit mask per digit, and
 * paintEvent() draws a bar for each bit, lit or unlit. Setters only store state and ask for a
 * repaint, and the blink timer does no more than flip phase_. The traffic light maps its value to
 * a lamp and draws through looks_.
 */
#include "widgets/indicators.h"

#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <cmath>

SegmentDisplay::SegmentDisplay(QWidget* parent) : QWidget(parent)
{
    blink_.setInterval(500);
    connect(&blink_, &QTimer::timeout, this, &SegmentDisplay::blink_tick);
    set_value(0);
}

// Negative decimals_ means six significant digits in place of fixed decimals. With one decimal,
// -0.04 formats as "-0.0" and is shown as "0.0".
void SegmentDisplay::set_value(double v)
{
    value_ = v;
    QString t = decimals_ >= 0 ? QString::number(v, 'f', decimals_) : QString::number(v, 'g', 6);
    // A negative value that shows as zero shows without its sign.
    if (t.startsWith('-') && !t.contains(QRegularExpression("[1-9]")))
        t.remove(0, 1);
    set_text(t);
}

void SegmentDisplay::set_text(const QString& text)
{
    text_ = text;
    update();
}

// Formats the stored number again, so a text given through set_text() is replaced.
void SegmentDisplay::set_decimals(int d)
{
    decimals_ = d;
    set_value(value_);
}

void SegmentDisplay::set_digits(int cells)
{
    // At least one cell, because paintEvent() divides by this count.
    digits_ = std::max(1, cells);
    updateGeometry();
    update();
}

void SegmentDisplay::set_blinking(bool on)
{
    if (on == blink_.isActive())
        return;
    // Starting begins with the lit phase, and stopping never leaves the display dark.
    phase_ = true;
    if (on)
        blink_.start();
    else
        blink_.stop();
    update();
}

void SegmentDisplay::blink_tick()
{
    phase_ = !phase_;
    update();
}

// Bit s lights the bar that segment(s) draws, and 0x80 is the point. Characters without a pattern
// stay blank.
int SegmentDisplay::segments_of(QChar c)
{
    static const int digit[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // isDigit() also accepts digits of other scripts, which would index far beyond the table.
    if (c.isDigit() && c.unicode() < 128)
        return digit[c.unicode() - '0'];
    switch (c.unicode()) {
    case '-': return 0x40;
    case 'E': return 0x79;
    case 'r': return 0x50;
    case 'o': return 0x5C;
    case 'H': return 0x76;
    case 'L': return 0x38;
    case 'P': return 0x73;
    case 'A': return 0x77;
    case 'F': return 0x71;
    case 'C': return 0x39;
    case 'n': return 0x54;
    case 'U': return 0x3E;
    case 'b': return 0x7C;
    case 'd': return 0x5E;
    default: return 0;
    }
}

// A point joins the cell before it, so "12.5" needs three cells; with four digits a blank one is
// added on the left. A leading point, or a second one in a row, takes a cell of its own.
QVector<int> SegmentDisplay::cells() const
{
    QVector<int> out;
    bool point_free = false; // the last cell can still take a point
    for (QChar c : text_) {
        if (c == '.') {
            if (point_free && !out.isEmpty())
                out.last() |= 0x80;
            else
                out.append(0x80);
            point_free = false;
        } else {
            out.append(segments_of(c));
            point_free = true;
        }
    }
    if (out.size() > digits_) // too long to show honestly
        return QVector<int>(digits_, 0x40);
    QVector<int> padded(digits_ - out.size(), 0);
    return padded + out;
}

namespace {

// Segment a..g of a digit box (w x h), as six-cornered bars of thickness t.
QPolygonF segment(int index, double w, double h, double t)
{
    // Centre lines run half a thickness inside the box, so the bars do not stick out: with t 4 the
    // top bar covers y 0 to 4.
    const double m = h / 2, e = t / 2;
    auto hbar = [&](double y) {
        return QPolygonF({{e, y}, {t, y - e}, {w - t, y - e}, {w - e, y}, {w - t, y + e}, {t, y + e}});
    };
    auto vbar = [&](double x, double y1, double y2) {
        return QPolygonF({{x, y1 + e}, {x + e, y1 + t}, {x + e, y2 - t}, {x, y2 - e},
                          {x - e, y2 - t}, {x - e, y1 + t}});
    };
    switch (index) {
    case 0: return hbar(e);
    case 1: return vbar(w - e, e, m);
    case 2: return vbar(w - e, m, h - e);
    case 3: return hbar(h - e);
    case 4: return vbar(e, m, h - e);
    case 5: return vbar(e, e, m);
    default: return hbar(m);
    }
}

} // namespace

void SegmentDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), back_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QVector<int> c = cells();
    // At 200 x 50 with four digits the margin is 6, a cell 47 wide, and a digit 38 high and 20.9
    // wide, limited here by its height.
    const double margin = std::max(2.0, height() * 0.12);
    const double cell_w = (width() - 2 * margin) / digits_;
    const double dh = height() - 2 * margin;
    const double dw = std::min(cell_w * 0.72, dh * 0.55);
    const double t = std::max(1.5, dw * 0.16);
    for (int i = 0; i < c.size(); ++i) {
        // Only 35% of the cell's spare width goes to the left, leaving more room on the right for
        // the point.
        const double x0 = margin + i * cell_w + (cell_w - dw) * 0.35;
        p.save();
        p.translate(x0, margin);
        for (int s = 0; s < 7; ++s) {
            // In the dark phase of blinking all bars are drawn in the unlit colour, so the digit
            // shapes remain.
            const bool on = phase_ && (c[i] & (1 << s));
            p.setBrush(on ? on_ : off_);
            p.drawPolygon(segment(s, dw, dh, t));
        }
        const bool dp = phase_ && (c[i] & 0x80);
        p.setBrush(dp ? on_ : off_);
        p.drawEllipse(QRectF(dw + t * 0.4, dh - t, t, t));
        p.restore();
    }
}

IndicatorLight::IndicatorLight(QWidget* parent) : QWidget(parent) {}

void IndicatorLight::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels less than the shorter side leave room for the outline: 40 x 30 gives a lamp of
    // 28, placed at (6, 1).
    const int d = std::max(4, std::min(width(), height()) - 2);
    const QRectF lamp((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    p.setPen(QPen(QColor(32, 32, 32), 1));
    p.setBrush(shown_color());
    p.drawEllipse(lamp);
    if (!caption_.isEmpty()) {
        p.setPen(text_);
        p.drawText(lamp, Qt::AlignCenter, caption_);
    }
}

TrafficLight::TrafficLight(QWidget* parent) : QWidget(parent) {}

// Lamps count from the top, in another order than the values. For other values -1 matches no lamp
// and all three stay dark.
int TrafficLight::lit_lamp() const
{
    switch (value_) {
    case 1: return 0; // red
    case 2: return 2; // green
    case 3: return 1; // yellow
    default: return -1;
    }
}

QColor TrafficLight::lamp_color(int lamp, bool lit) const
{
    static const QColor on[3] = {QColor(236, 32, 32), QColor(248, 200, 0), QColor(32, 200, 48)};
    static const QColor off[3] = {QColor(80, 24, 24), QColor(84, 72, 16), QColor(20, 64, 24)};
    // Keeps a lamp number out of range from reading past the tables.
    const int i = std::clamp(lamp, 0, 2);
    return lit ? on[i] : off[i];
}

void TrafficLight::set_value(int v)
{
    if (v == value_)
        return;
    value_ = v;
    update();
}

void TrafficLight::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The string depends on the lit lamp and not on the value itself: 0 and 7 both pass "-1".
    looks_.paint(p, {0, 0}, size(), QString::number(lit_lamp()), [this](QPainter& lp) {
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setPen(Qt::NoPen);
        lp.setBrush(QColor(40, 40, 40));
        lp.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        // A 30 x 90 light has slots of 30 and lamps of 26, at y 2, 32 and 62.
        const double slot = height() / 3.0;
        const double d = std::max(3.0, std::min(double(width()) - 4, slot - 4));
        for (int i = 0; i < 3; ++i) {
            const QRectF lamp((width() - d) / 2, i * slot + (slot - d) / 2, d, d);
            lp.setBrush(lamp_color(i, i == lit_lamp()));
            lp.drawEllipse(lamp);
        }
    });
}
