#include "app/inline_paint_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <dlfcn.h>
#include <functional>

namespace {

using StartFn = void (*)(QThreadPool*, std::function<void()>, int);

// Qt's own QThreadPool::start(std::function<void()>, int), behind ours.
StartFn qt_start()
{
    static const StartFn fn = reinterpret_cast<StartFn>(
        dlvsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi", "Qt_6"));
    return fn;
}

std::atomic<bool> enabled{false};

bool on_gui_thread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

// This definition takes the place of QtCore's for every caller in the
// program (the dynamic linker finds the program's own symbols first).
void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    if (enabled && on_gui_thread()) {
        functionToRun();
        return;
    }
    if (StartFn fn = qt_start()) {
        fn(this, std::move(functionToRun), priority);
        return;
    }
    functionToRun();  // no QtCore symbol to hand it to: at least it runs
}

namespace inline_paint_pool {

bool enable()
{
    enabled = qt_start() != nullptr;
    return enabled;
}

}  // namespace inline_paint_pool
