#pragma once
// Painted indicators of the measuring panes: a seven-segment number display
// that can blink, a round indicator light with a short caption, and a
// three-lamp traffic light. Generic: the panes set texts, colours and states.
#include "widgets/picture_cache.h"

#include <QColor>
#include <QString>
#include <QTimer>
#include <QVector>
#include <QWidget>

// Seven-segment number display. Characters: digits, '-', blank and a few
// letters (E r o H L P A F C n U b d); '.' lights the point of the cell
// before it. Right-aligned; a text longer than the cells shows dashes.
class SegmentDisplay : public QWidget {
    Q_OBJECT
public:
    explicit SegmentDisplay(QWidget* parent = nullptr);

    // Shows v with the set number of decimals (negative: up to six
    // significant digits).
    void set_value(double v);
    double value() const { return value_; }
    void set_text(const QString& text);
    QString shown_text() const { return text_; }
    void set_decimals(int d);
    int decimals() const { return decimals_; }
    void set_digits(int cells);
    int digits() const { return digits_; }

    void set_on_color(QColor c) { on_ = c; update(); }
    QColor on_color() const { return on_; }
    void set_off_color(QColor c) { off_ = c; update(); } // unlit segments
    QColor off_color() const { return off_; }
    void set_back_color(QColor c) { back_ = c; update(); }
    QColor back_color() const { return back_; }

    // Blinking hides and shows the digits every blink_interval() ms.
    void set_blinking(bool on);
    bool blinking() const { return blink_.isActive(); }
    bool digits_shown() const { return phase_; }
    int blink_interval() const { return blink_.interval(); }
    void blink_tick(); // one phase change (the timer's tick)

    // The segment bits (a = 1, b = 2, ... g = 64, point = 128) of each cell.
    QVector<int> cells() const;
    static int segments_of(QChar c);

    QSize sizeHint() const override { return {digits_ * 18 + 8, 36}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
    QString text_;
    int decimals_ = 2;
    int digits_ = 7;
    QColor on_{255, 48, 32}, off_{48, 16, 12}, back_{12, 12, 12};
    bool phase_ = true;
    QTimer blink_;
};

// A round light with a caption drawn on it (a unit prefix such as "K").
class IndicatorLight : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorLight(QWidget* parent = nullptr);
    void set_caption(const QString& c) { caption_ = c; update(); }
    QString caption() const { return caption_; }
    void set_lit(bool on) { lit_ = on; update(); }
    bool lit() const { return lit_; }
    void set_color(QColor c) { color_ = c; update(); }    // lit colour
    QColor color() const { return color_; }
    void set_off_color(QColor c) { off_ = c; update(); }  // unlit colour
    QColor off_color() const { return off_; }
    void set_caption_color(QColor c) { text_ = c; update(); }
    // What the lamp shows now.
    QColor shown_color() const { return lit_ ? color_ : off_; }
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    bool lit_ = false;
    QColor color_{244, 189, 74}, off_{64, 64, 64}, text_{Qt::black};
};

// Three lamps, red over yellow over green. Value 0 lights none; 1 lights
// red, 2 green, 3 yellow (the link light's alarm, idle and busy states).
class TrafficLight : public QWidget {
    Q_OBJECT
public:
    explicit TrafficLight(QWidget* parent = nullptr);
    void set_value(int v);
    int value() const { return value_; }
    // The lamp (0 top, 1 middle, 2 bottom) lit for the value, -1 none.
    int lit_lamp() const;
    QColor lamp_color(int lamp, bool lit) const;
    QSize sizeHint() const override { return {24, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int value_ = 0;
    PictureCache looks_{4};  // one a lit lamp, and none lit
};
