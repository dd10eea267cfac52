#include "platform/wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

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
        // One precise timer for the time left, rounded up to whole
        // milliseconds: it never fires early, so the pause ends at most a
        // millisecond or so after its time, and the thread sleeps in the
        // event loop meanwhile instead of polling it. The loop goes round
        // again only where the nested loop was ended from outside (the
        // application quitting).
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(left / ns_per_ms) + 1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

}  // namespace platform
