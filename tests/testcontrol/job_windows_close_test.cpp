// The close rule of every window that runs jobs: while its job runs, a real
// close event is refused with the busy refusal; the window stays alive, its
// job ends as its own and leaves the meter as that job leaves it (released,
// or locked on page 0 after a parameter read); afterwards it closes.
#include "job_windows.h"

#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class JobWindowClose : public WiredMainTest, public ::testing::WithParamInterface<JobWindow> {
public:
    QWidget* window() const
    {
        const QString name = QLatin1String(GetParam().window);
        if (QWidget* own = w->meter_params_window(); own && own->objectName() == name) return own;
        return w->findChild<QWidget*>(name);
    }
};

}  // namespace

TEST_P(JobWindowClose, RefusedWhileItsJobRunsAndTheMeterEndsAsItsJobLeavesIt)
{
    const JobWindow& j = GetParam();
    j.open(*this);
    QPointer<QWidget> win = window();
    ASSERT_TRUE(win);
    dialogs_.clear();

    // A real close event, sent while the window's job waits for the meter.
    bool tried = false, closed = true;
    QTimer probe;
    probe.setInterval(0);  // every pass of the event loop: even a short job is seen
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (tried || !app().link_busy || !win) return;
        tried = true;
        closed = win->close();
    });
    probe.start();
    j.start(*this);
    ASSERT_TRUE(wait_for([&] { return tried; }));
    if (j.finish) j.finish(*this);
    ASSERT_TRUE(wait_for([&] { return !app().link_busy; }, 60000));
    probe.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(closed);
    ASSERT_TRUE(win) << "the window lived through its job";
    ASSERT_FALSE(dialogs_.messages().empty());
    EXPECT_TRUE(dialogs_.messages().front().endsWith(QStringLiteral(",进行中!请勿操做此项!")))
        << dialogs_.messages().front().toStdString();
    EXPECT_EQ(locked_page(), j.ends_locked_on) << "the meter ends as the job leaves it";

    // With the job over the window closes.
    EXPECT_TRUE(win->close());
}

INSTANTIATE_TEST_SUITE_P(Windows, JobWindowClose, ::testing::ValuesIn(job_windows()),
                         [](const ::testing::TestParamInfo<JobWindow>& i) { return std::string(i.param.name); });
