#include "platform/wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace platform {

void pump_wait(int ms)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 target = ms < 0 ? 0 : ms;
    while (clock.elapsed() <= target) {
        QEventLoop loop;
        const int left = static_cast<int>(target - clock.elapsed()) + 1;
        QTimer::singleShot(left < 1 ? 1 : left, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

}  // namespace platform
