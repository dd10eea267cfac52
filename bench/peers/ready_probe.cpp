// Loaded into a start by the start-up bench (LD_PRELOAD), the program's or
// the bare window's alike: once the first main window has painted and the
// event loop has nothing left to do (every event queued meanwhile, and the
// repaints they ask for, have run), it prints
//   READY <monotonic ms> <peak resident bytes> <width> <height>
// and ends the process without shutting down.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

QSize window_size;

long peak_rss()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong() * 1024;
    return 0;
}

[[noreturn]] void report()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::printf("READY %.3f %ld %d %d\n", double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6, peak_rss(),
                window_size.width(), window_size.height());
    std::fflush(stdout);
    std::_Exit(0);
}

// Qt's default event loop on Linux runs on GLib's main context, where an
// idle source of the idle priority runs only when no event, posted event or
// due timer is waiting. The symbols are looked up in the GLib that Qt has
// loaded; without it, Qt's own loop says when it is about to wait.
using IdleAdd = unsigned (*)(int priority, int (*fn)(void*), void* data, void (*destroy)(void*));
constexpr int kGlibIdlePriority = 200;

int idle_reached(void*) { report(); }

void when_idle()
{
    if (auto add = reinterpret_cast<IdleAdd>(dlsym(RTLD_DEFAULT, "g_idle_add_full"));
        add && QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib")) {
        add(kGlibIdlePriority, idle_reached, nullptr, nullptr);
        return;
    }
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [] { report(); });
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!seen_ && e->type() == QEvent::Paint && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (qobject_cast<QMainWindow*>(w) && w->isWindow()) {
                seen_ = true;
                window_size = w->size();
                when_idle();
            }
        }
        return false;
    }

private:
    bool seen_ = false;
};

void install() { qApp->installEventFilter(new FirstPaint); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
