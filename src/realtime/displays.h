#pragma once
// The lamps of the measuring panes that carry a state beyond lit and
// unlit: the link lamp (state 3 while a read is under way) and the
// read-out lights of the real-time chart (alarm state).
#include "widgets/picture_cache.h"

#include <QColor>
#include <QWidget>

namespace realtime {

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
    void set_state(int s);  // 3: exchange under way
    int state() const { return state_; }
    void set_alarm(bool on);
    bool alarm() const { return alarm_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    template <class T> void change(T& field, const T& value);
    PictureCache looks_{4};  // off, lit, busy, alarm
    QString caption_;
    bool lit_ = false, alarm_ = false;
    int state_ = 0;
    QColor color_{0, 200, 0};
};

}  // namespace realtime
