// Work handed to a thread pool from the GUI thread runs in place, and long
// semi-transparent lines are painted without waking threads; work started
// from another thread still reaches the pool's threads.
#include "app/inline_paint_pool.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

int threads_now()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace

TEST(InlinePaintPool, GuiThreadWorkRunsInPlaceOtherThreadsKeepThePool)
{
    ASSERT_TRUE(inline_paint_pool::enable());

    // What the tool bar draws: lines of a translucent pen across the window.
    const int before = threads_now();
    QImage img(1300, 260, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setPen(QColor(0, 0, 0, 60));
        for (int y = 10; y < 250; y += 10)
            p.drawLine(0, y, 1240, y);
        QLinearGradient shade(0, 0, 0, 260);
        shade.setColorAt(0, QColor(255, 0, 0, 100));
        shade.setColorAt(1, QColor(0, 0, 255, 100));
        p.fillRect(QRect(1245, 0, 55, 260), shade);
    }
    EXPECT_EQ(threads_now(), before) << "no thread was started for the painting";
    for (int x : {0, 620, 1240})
        EXPECT_NEAR(qRed(img.pixel(x, 130)), 195, 1) << x;  // white under 60/255 black
    EXPECT_EQ(img.pixel(620, 131), qRgb(255, 255, 255));

    QThread* ran_on = nullptr;
    QThreadPool::globalInstance()->start([&] { ran_on = QThread::currentThread(); });
    EXPECT_EQ(ran_on, QThread::currentThread()) << "run before start returned, on this thread";

    std::atomic<bool> same_thread{true};
    std::thread worker([&] {
        const std::thread::id caller = std::this_thread::get_id();
        QThreadPool::globalInstance()->start([&, caller] { same_thread = std::this_thread::get_id() == caller; });
        QThreadPool::globalInstance()->waitForDone();
    });
    worker.join();
    EXPECT_FALSE(same_thread) << "a job from another thread ran on a pool thread";
}
