#pragma once
// A custom-drawn tip beside the pointer while it rests on one target widget:
// bold title, text, optional icon, solid / gradient / picture background, a
// one-pixel frame, a plain rectangle or a balloon with a stem, an opacity.
// ShowToolTip names the target; the tip comes up after the pointer rested
// DelayTime ticks, goes after KillTime more, on leaving or on a click.
//
// The looks set by the caller stay for every later tip (they are not put
// back to their start values when a tip goes), and an omitted opacity means
// an opaque tip.
#include "widgets/tip_drawing.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class QWidget;

class BalloonTip : public QObject {
    Q_OBJECT
public:
    explicit BalloonTip(QObject* parent = nullptr);
    ~BalloonTip() override;

    // cIcon: 0 none, 1 information, 2 warning, 3 error; alpha: opacity in
    // percent (0 to 100, clamped).
    void ShowToolTip(QWidget* target, const QString& title, const QString& text, int cIcon = 0,
                     int alpha = 100);
    void ShowToolTip(QWidget* target, const QString& title, const QString& text,
                     const QIcon& icon, int alpha = 100);

    bool Alive = false;
    bool Shadow = false; // kept; the desktop decides on shadows of tip windows
    int DelayTime = 100;
    int KillTime = 500;
    TipLooks looks;      // Font, IconSize, ToolTipStyle, colours, BackStyle, Picture

    // One tick of the tip timer (its interval: tick_interval()).
    void tick();
    int tick_interval() const { return timer_.interval(); }
    void set_tick_interval(int ms) { timer_.setInterval(ms); }
    bool timer_running() const { return timer_.isActive(); }

    // The tip on screen, if any.
    QWidget* tip_window() const;
    QSize body_size() const { return body_; }
    const TipContent& content() const { return content_; }
    bool armed() const { return armed_; }
    bool shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TipWindow;
    void show_tip();
    void destroy_tip();
    void unhook();

    QPointer<QWidget> target_;
    TipContent content_;
    int opacity_ = 100;
    QSize body_;
    bool armed_ = false, shown_ = false;
    bool handle_held_ = false;  // a tip was made and not yet let go
    bool tip_hooked_ = false;   // the tip's end clears Alive
    bool on_target_ = false;
    QPoint pos_, tick_pos_;
    int counter_ = 0;
    std::unique_ptr<TipWindow> tip_;
    QTimer timer_;
};
