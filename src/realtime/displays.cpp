#include "realtime/displays.h"

#include <QPainter>
#include <QPainterPath>

namespace realtime {

LedDisplay::LedDisplay(QWidget* parent) : QWidget(parent)
{
    blink_.setInterval(500);
    connect(&blink_, &QTimer::timeout, this, [this] { phase_ = !phase_; update(); });
}

void LedDisplay::set_value(double v)
{
    value_ = v;
    update();
}

QString LedDisplay::shown_text() const
{
    // Five significant digits fit the display; the magnitude is already
    // scaled to at most a few thousand by the unit prefix.
    return QString::number(value_, 'g', 6);
}

void LedDisplay::set_blinking(bool on)
{
    if (on == blink_.isActive())
        return;
    phase_ = true;
    if (on) blink_.start(); else blink_.stop();
    update();
}

void LedDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(16, 24, 16));
    if (!phase_)
        return;
    QFont f(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    f.setBold(true);
    f.setPixelSize(std::max(10, height() * 2 / 3));
    p.setFont(f);
    p.setPen(QColor(255, 64, 32));
    p.drawText(rect().adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, shown_text());
}

IndicatorLamp::IndicatorLamp(QWidget* parent) : QWidget(parent) {}

void IndicatorLamp::set_caption(const QString& c)
{
    caption_ = c;
    updateGeometry();
    update();
}
void IndicatorLamp::set_lit(bool on) { lit_ = on; update(); }
void IndicatorLamp::set_color(QColor c) { color_ = c; update(); }
void IndicatorLamp::set_alarm(bool on) { alarm_ = on; update(); }

QSize IndicatorLamp::sizeHint() const
{
    const int text = caption_.isEmpty() ? 0 : fontMetrics().horizontalAdvance(caption_) + 6;
    return {18 + text, 18};
}

void IndicatorLamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = std::min(height(), 16);
    const QRect lamp(1, (height() - d) / 2, d, d);
    QColor c = alarm_ ? QColor(230, 0, 0) : (lit_ ? color_ : QColor(60, 60, 60));
    if (lit_ && state_ == 3 && !alarm_)
        c = QColor(255, 200, 0);
    p.setBrush(c);
    p.setPen(QColor(30, 30, 30));
    p.drawEllipse(lamp);
    if (!caption_.isEmpty()) {
        p.setPen(alarm_ ? QColor(230, 0, 0) : palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(d + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }
}

TrafficLight::TrafficLight(QWidget* parent) : QWidget(parent) {}

void TrafficLight::set_value(int v)
{
    value_ = v;
    update();
}

void TrafficLight::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(40, 40, 40));
    const int d = std::min(width() - 4, (height() - 8) / 3);
    const QColor on[3] = {QColor(230, 0, 0), QColor(0, 210, 0), QColor(255, 200, 0)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(value_ == i + 1 ? on[i] : on[i].darker(400));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect((width() - d) / 2, 2 + i * (d + 2), d, d));
    }
}

RoundGauge::RoundGauge(QWidget* parent) : QWidget(parent) {}

void RoundGauge::set_value(int v)
{
    value_ = v < min_ ? min_ : (v > max_ ? max_ : v);
    update();
}

void RoundGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = std::min(width(), height()) - 4;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(palette().color(QPalette::Button));
    p.drawEllipse(r);
    if (max_ > min_ && value_ > min_) {
        const double frac = double(value_ - min_) / double(max_ - min_);
        // Red at the start, through yellow to green at the end.
        const QColor c = frac < 0.5 ? QColor(192, int(255 * frac * 2), 0)
                                    : QColor(int(255 * (1 - frac) * 2), 192, 0);
        QPainterPath path;
        path.moveTo(r.center());
        path.arcTo(r, 90.0, -360.0 * frac);
        path.closeSubpath();
        p.setBrush(c);
        p.drawPath(path);
    }
}

}  // namespace realtime
