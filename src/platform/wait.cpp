#include "platform/wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace platform {

void pump_wait(int ms)
{
    QElapsedTimer clock;
    clock.start();
    constexpr qint64 ns_per_ms = 1000000;
    // ms <= 0 still lets the clock move by a millisecond.
    const qint64 target = ms > 0 ? ms * ns_per_ms : ns_per_ms - 1;
    for (;;) {
        const qint64 left = target - clock.nsecsElapsed();
        if (left < 0) return;
        QEventLoop loop;
        if (left >= 2 * ns_per_ms) {
            // One timer for the whole milliseconds left but one: a timer
            // never fires early but often up to a millisecond late, so it
            // stops short of the time and the rest is pumped below.
            QTimer::singleShot(static_cast<int>(left / ns_per_ms) - 1, Qt::PreciseTimer, &loop,
                               &QEventLoop::quit);
            loop.exec();
        } else {
            // The last millisecond or two: finer than any timer, so the
            // events are pumped until the time has come.
            loop.processEvents(QEventLoop::AllEvents);
        }
    }
}

}  // namespace platform
