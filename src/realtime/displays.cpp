/*
 * Paints a round lamp with an optional caption. The setters store a value and ask for a repaint;
 * paintEvent() derives two colours from the stored state and passes them, with the caption, as the
 * key of the cached picture.
 */
#include "realtime/displays.h"

#include <QPainter>
#include <QPainterPath>

namespace realtime {

IndicatorLamp::IndicatorLamp(QWidget* parent) : QWidget(parent) {}

void IndicatorLamp::set_caption(const QString& c)
{
    caption_ = c;
    // sizeHint() depends on the caption, so the layout has to ask for it again.
    updateGeometry();
    update();
}
// A lamp repaints only when it changes: the link lamp is set on every
// exchange of a poll, and each repaint of it repaints the panel behind it.
template <class T> void IndicatorLamp::change(T& field, const T& value)
{
    if (field == value) return;
    field = value;
    update();
}

void IndicatorLamp::set_lit(bool on) { change(lit_, on); }
void IndicatorLamp::set_color(QColor c) { change(color_, c); }
void IndicatorLamp::set_alarm(bool on) { change(alarm_, on); }
void IndicatorLamp::set_state(int s) { change(state_, s); }

QSize IndicatorLamp::sizeHint() const
{
    // A caption 40 pixels wide gives 64 in all; beside a 16-pixel lamp the text starts at x = 21,
    // which leaves it 43.
    const int text = caption_.isEmpty() ? 0 : fontMetrics().horizontalAdvance(caption_) + 6;
    return {18 + text, 18};
}

void IndicatorLamp::paintEvent(QPaintEvent*)
{
    // Alarm outranks the rest, even on an unlit lamp; state 3 shows only while lit.
    QColor c = alarm_ ? QColor(230, 0, 0) : (lit_ ? color_ : QColor(60, 60, 60));
    if (lit_ && state_ == 3 && !alarm_)
        c = QColor(255, 200, 0);
    const QColor text = alarm_ ? QColor(230, 0, 0) : palette().color(QPalette::WindowText);
    QPainter p(this);
    // Whatever the lambda draws must show in this key or in the size; the font is in neither,
    // hence changeEvent().
    const QString look = QStringLiteral("%1 %2 ").arg(c.rgba()).arg(text.rgba()) + caption_;
    looks_.paint(p, {0, 0}, size(), look, [&](QPainter& lp) {
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setFont(font());
        const int d = std::min(height(), 16);
        const QRect lamp(1, (height() - d) / 2, d, d);
        lp.setBrush(c);
        lp.setPen(QColor(30, 30, 30));
        lp.drawEllipse(lamp);
        if (!caption_.isEmpty()) {
            lp.setPen(text);
            lp.drawText(rect().adjusted(d + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
        }
    });
}

void IndicatorLamp::changeEvent(QEvent* event)
{
    looks_.forget_on(event);
    QWidget::changeEvent(event);
}

}  // namespace realtime
