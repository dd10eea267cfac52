/*
 * Runs one tip at a time for a target widget, driven by an event filter on that target and a
 * repeating timer. ShowToolTip stores the content and installs the filter, the first mouse move
 * starts the timer, and tick counts the ticks without movement until show_tip renders and places
 * the window. Leaving, a press or the end of KillTime goes through destroy_tip. A tip ended that
 * way clears Alive, which blocks another one until a press or an arming ShowToolTip sets it again.
 */
#include "widgets/balloon_tip.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWidget>

// Paints a picture rendered beforehand, so later changes of the looks do not reach a tip already
// up. It has no parent, so tip_ alone owns it.
class BalloonTip::TipWindow : public QWidget {
public:
    explicit TipWindow(QImage picture)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), picture_(std::move(picture))
    {
        setObjectName("KLT-EXTOOLTIP");
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture_); }

private:
    QImage picture_;
};

BalloonTip::BalloonTip(QObject* parent) : QObject(parent)
{
    timer_.setInterval(15); // a tick of the system timer, as the counts were tuned for
    connect(&timer_, &QTimer::timeout, this, &BalloonTip::tick);
}

BalloonTip::~BalloonTip()
{
    unhook();
    tip_hooked_ = false;
    tip_.reset();
}

QWidget* BalloonTip::tip_window() const { return tip_.get(); }

void BalloonTip::unhook()
{
    // target_ is a QPointer and reads null once the widget is destroyed, so a dead target is
    // skipped.
    if (target_)
        target_->removeEventFilter(this);
    tip_hooked_ = false;
}

void BalloonTip::ShowToolTip(QWidget* target, const QString& title, const QString& text, int cIcon,
                            int alpha)
{
    QIcon icon;
    const QStyle::StandardPixmap kinds[3] = {QStyle::SP_MessageBoxInformation,
                                             QStyle::SP_MessageBoxWarning,
                                             QStyle::SP_MessageBoxCritical};
    // Any other number leaves the icon null; 2, for example, picks kinds[1], the warning.
    if (cIcon >= 1 && cIcon <= 3)
        icon = QApplication::style()->standardIcon(kinds[cIcon - 1]);
    ShowToolTip(target, title, text, icon, alpha);
}

void BalloonTip::ShowToolTip(QWidget* target, const QString& title, const QString& text,
                            const QIcon& icon, int alpha)
{
    unhook();
    // A new target may already lie under the pointer, in which case no Enter event will come to
    // say so.
    if (target != target_)
        on_target_ = target && target->underMouse();
    target_ = target;
    content_ = {title, text, icon};
    opacity_ = std::clamp(alpha, 0, 100);
    body_ = tip_body_size(looks, content_);
    if (handle_held_) {
        // A tip still held is only closed; the next call arms the new one.
        timer_.stop();
        destroy_tip();
        handle_held_ = false;
        return;
    }
    armed_ = shown_ = false;
    if (target_) {
        // Qt delivers moves without a held button only to tracking widgets.
        target_->setMouseTracking(true);
        target_->installEventFilter(this);
    }
    Alive = true;
}

void BalloonTip::destroy_tip()
{
    if (!tip_)
        return;
    // Alive is cleared only while tip_hooked_ is set; unhook drops that flag first, so replacing a
    // tip leaves Alive alone.
    tip_.reset();
    if (tip_hooked_) {
        tip_hooked_ = false;
        Alive = false;
    }
}

bool BalloonTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != target_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        on_target_ = true;
        pos_ = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
        break;
    case QEvent::MouseMove:
        on_target_ = true;
        pos_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!armed_) {
            armed_ = true;
            timer_.start();
        }
        break;
    case QEvent::Leave:
        // What the next tick would find: the pointer is gone, so is the tip.
        on_target_ = false;
        timer_.stop();
        destroy_tip();
        handle_held_ = false;
        armed_ = shown_ = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        timer_.stop();
        // Must come before Alive is set below, since destroying a hooked tip clears it. shown_
        // stays as it was, so a tip already shown does not return until the pointer has left.
        destroy_tip();
        armed_ = false;
        Alive = true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void BalloonTip::tick()
{
    // Waiting phase: each movement restarts the count. With DelayTime 100 the 101st still tick
    // shows the tip, about 1.5 seconds at 15 ms.
    if (armed_ && !shown_) {
        const bool moved = pos_ != tick_pos_;
        tick_pos_ = pos_;
        if (moved) {
            counter_ = 0;
        } else if (++counter_ > DelayTime) {
            // The same counter then times the tip's life, so it starts again from zero.
            counter_ = 0;
            if (Alive) {
                show_tip();
                shown_ = true;
            }
            return;
        }
    }
    if (!on_target_) {
        timer_.stop();
        destroy_tip();
        handle_held_ = false;
        armed_ = shown_ = false;
        return;
    }
    // With KillTime 500 the tip stays for about 7.5 seconds at 15 ms a tick.
    if (counter_ >= KillTime)
        destroy_tip(); // repeated on every tick until the pointer leaves
    else if (armed_ && handle_held_)
        ++counter_;
}

void BalloonTip::show_tip()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screen_size = screen ? screen->geometry().size() : QSize(1920, 1080);
    const TipPlacement place = place_tip(pos_, body_, screen_size, looks.style != 0);
    tip_ = std::make_unique<TipWindow>(render_tip(looks, content_, place));
    handle_held_ = true;
    tip_->setGeometry(place.window);
    // The mask cuts the window to the balloon's outline; style 0 keeps the full rectangle.
    if (looks.style != 0)
        tip_->setMask(tip_region(place.window.width(), body_.height(), place.v_offset,
                                 place.h_offset, true));
    tip_->setWindowOpacity(opacity_ / 100.0);
    tip_->show();
    tip_hooked_ = true;
}
