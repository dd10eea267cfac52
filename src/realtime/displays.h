#pragma once
// Small painted displays of the measuring panes: the LED number display,
// the indicator lamp, the three-state traffic light and the round progress
// gauge of the busy dialog. Minimal painted widgets; no skins.
#include <QColor>
#include <QTimer>
#include <QWidget>

namespace realtime {

// Seven-segment look: digits in a dark box; blinking toggles the digits
// every 500 ms.
class LedDisplay : public QWidget {
    Q_OBJECT
public:
    explicit LedDisplay(QWidget* parent = nullptr);
    void set_value(double v);
    double value() const { return value_; }
    QString shown_text() const;  // the digits as drawn
    void set_blinking(bool on);
    bool blinking() const { return blink_.isActive(); }
    QSize sizeHint() const override { return {120, 36}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double value_ = 0;
    bool phase_ = true;
    QTimer blink_;
};

// A round lamp with an optional caption beside it. Used for the unit
// prefix lights, the link and inspection lamps and the read-out lights
// (caption with the value, alarm state red).
class IndicatorLamp : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorLamp(QWidget* parent = nullptr);
    void set_caption(const QString& c);
    QString caption() const { return caption_; }
    void set_lit(bool on);
    bool lit() const { return lit_; }
    void set_color(QColor c);
    QColor color() const { return color_; }
    void set_state(int s) { state_ = s; update(); }  // 3: exchange under way
    int state() const { return state_; }
    void set_alarm(bool on);
    bool alarm() const { return alarm_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString caption_;
    bool lit_ = false, alarm_ = false;
    int state_ = 0;
    QColor color_{0, 200, 0};
};

// The link-state light: 1 alarm (red), 2 idle (green), 3 busy (yellow).
class TrafficLight : public QWidget {
    Q_OBJECT
public:
    explicit TrafficLight(QWidget* parent = nullptr);
    void set_value(int v);
    int value() const { return value_; }
    void set_switch(bool on) { switch_ = on; }
    bool switch_on() const { return switch_; }
    QSize sizeHint() const override { return {24, 60}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int value_ = 2;
    bool switch_ = false;
};

// A full circle filled clockwise from the top in proportion to value/max.
class RoundGauge : public QWidget {
    Q_OBJECT
public:
    explicit RoundGauge(QWidget* parent = nullptr);
    void set_max(int m) { max_ = m; update(); }
    int max() const { return max_; }
    void set_value(int v);
    int value() const { return value_; }
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int min_ = 0, max_ = 100, value_ = 50;
};

}  // namespace realtime
