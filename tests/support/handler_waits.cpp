/*
 * Delivers the watched timers' events itself, to learn whether their handlers let an event loop
 * sleep or pump events. The event filter takes a timer event and passes it to run(), which raises
 * the depth, posts a probe to this object and calls the handler. The dispatcher's aboutToBlock
 * signal and event() add to the counts only while that depth is above zero.
 */
#include "support/handler_waits.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>

namespace testing_support {

namespace {
const QEvent::Type kProbe = static_cast<QEvent::Type>(QEvent::User + 417);
}

HandlerWaits::HandlerWaits(std::initializer_list<QTimer*> timers) : timers_(timers)
{
    for (QTimer* t : timers_) t->installEventFilter(this);
    // Every event loop, nested ones too, says so before it sleeps.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        if (depth_ > 0) ++slept;
    });
}

HandlerWaits::~HandlerWaits()
{
    for (QTimer* t : timers_) t->removeEventFilter(this);
    QCoreApplication::removePostedEvents(this, kProbe);
}

void HandlerWaits::run(const std::function<void()>& fn)
{
    ++handled;
    ++depth_;
    // Delivered only if something inside runs the posted events.
    QCoreApplication::postEvent(this, new QEvent(kProbe));
    if (on_handler) on_handler();
    fn();
    // A probe still queued here was not pumped; left behind, it could be counted against a later
    // handler.
    QCoreApplication::removePostedEvents(this, kProbe);
    --depth_;
}

void HandlerWaits::during(const std::function<void()>& fn) { run(fn); }

bool HandlerWaits::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::Timer
        || std::find(timers_.begin(), timers_.end(), watched) == timers_.end())
        return QObject::eventFilter(watched, e);
    // The timer's own delivery, inside the count.
    run([&] { watched->event(e); });
    // True ends the delivery here; false would have the timer handle the event twice.
    return true;
}

bool HandlerWaits::event(QEvent* e)
{
    if (e->type() != kProbe) return QObject::event(e);
    if (depth_ > 0) ++pumped;
    return true;
}

}  // namespace testing_support
