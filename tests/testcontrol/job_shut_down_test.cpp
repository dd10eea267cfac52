// The session's end, or the application's quit, while a job waits for the
// meter: the shut-down stores what it stores, the job ends as its own stop
// ends it (the exchange on the wire answered or timed out, the release sent
// where the job sends it, the meter left as the job leaves it), and only
// then do the windows go. Every window
// that runs jobs, and the main window's own jobs.
#include "job_windows.h"
#include "realtime/realtime.h"
#include "testcontrol/test_control.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

enum class Ending { SessionEnd, Quit };

struct Case {
    JobWindow job;
    Ending ending;
    // When the ending comes (default: an exchange of the job on the wire).
    std::function<bool(WiredMainTest&)> during;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.job.name << (c.ending == Ending::SessionEnd ? "_session_end" : "_quit");
}

class JobShutDown : public WiredMainTest, public ::testing::WithParamInterface<Case> {
public:
    QWidget* window(const char* name) const
    {
        const QString n = QLatin1String(name);
        if (n == w->objectName()) return w.get();
        if (QWidget* own = w->meter_params_window(); own && own->objectName() == n) return own;
        return w->findChild<QWidget*>(n);
    }
};

bool exchange_of_a_job(WiredMainTest&) { return app().link_busy && meter::program_link()->in_flight(); }

std::vector<JobWindow> main_window_jobs()
{
    using T = WiredMainTest;
    const auto click = [](const char* name) { return [name](T& t) { t.find(QLatin1String(name))->click(); }; };
    return {
        {"steady_state_poll", "frm_main", nullptr, click("xpcmdbutton1_0"), nullptr},
        {"inspection", "frm_main",
         [](T& t) {
             t.w->findChild<realtime::Realtime*>()->set_time_scale(0.1);
             t.find<QCheckBox>(QStringLiteral("Check1"))->setChecked(true);
             t.find<QLineEdit>(QStringLiteral("Text3"))->setText(QStringLiteral("1"));
         },
         click("xpcmdbutton1_0"), nullptr},
        {"waveform_fetch_of_a_poll", "frm_main",
         [](T& t) { t.find<QCheckBox>(QStringLiteral("Check2_6"))->setChecked(true); }, click("xpcmdbutton1_0"),
         nullptr},
        {"transient_fetch", "frm_main", nullptr, click("xpcmdbutton1_6"), nullptr},
        {"sudden_load", "frm_main",
         [](T& t) { t.w->findChild<testcontrol::TestControl*>()->dispatcher().routine().time_scale = 1; },
         click("Btntjtx_0"), nullptr},
        {"return_to_static", "frm_main", nullptr, click("CurtButton4_4"), nullptr},
    };
}

std::vector<Case> all_cases()
{
    std::vector<Case> out;
    for (Ending e : {Ending::SessionEnd, Ending::Quit}) {
        for (const JobWindow& j : job_windows()) out.push_back({j, e, nullptr});
        for (const JobWindow& j : main_window_jobs()) {
            Case c{j, e, nullptr};
            // The inspection's ending comes during a tick, not its first poll.
            if (QLatin1String(j.name) == QLatin1String("inspection"))
                c.during = [](WiredMainTest& t) {
                    auto* rt = t.w->findChild<realtime::Realtime*>();
                    return rt->inspecting() && meter::program_link()->in_flight();
                };
            // The waveform fetch's ending comes during one of its reads.
            if (QLatin1String(j.name) == QLatin1String("waveform_fetch_of_a_poll"))
                c.during = [](WiredMainTest&) {
                    return app().task_title == QStringLiteral("召测波形曲线:") && meter::program_link()->in_flight();
                };
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

TEST_P(JobShutDown, TheJobEndsAsItsOwnBeforeAnyWindowGoes)
{
    const Case& c = GetParam();
    if (c.job.open) c.job.open(*this);
    QPointer<QWidget> win = window(c.job.window);
    ASSERT_TRUE(win);
    bool gone_under_job = false;
    QObject::connect(win, &QObject::destroyed, [&] {
        if (meter::JobHandle::busy()) gone_under_job = true;
    });
    sim_.clear_log();

    bool ended = false;
    const auto during = c.during ? c.during : exchange_of_a_job;
    when([&] { return during(*this); }, [&] {
        ended = true;
        if (c.ending == Ending::SessionEnd) w->session_end();
        else QCoreApplication::quit();
    });
    if (c.ending == Ending::SessionEnd) {
        c.job.start(*this);
        ASSERT_TRUE(wait_for([&] { return ended; }, 30000));
        ASSERT_TRUE(wait_for([&] { return !meter::JobHandle::busy() && !w->meter_params_window(); }, 60000));
    } else {
        // The program's own event loop, which the quit ends.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        guard.start(60000);
        QTimer::singleShot(0, w.get(), [this, &c] { c.job.start(*this); });
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the quit ends the program once the job is over";
        EXPECT_TRUE(ended);
        EXPECT_TRUE(w->isHidden());
    }
    testing_support::pump(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(gone_under_job);
    EXPECT_FALSE(app().link_busy);
    EXPECT_EQ(locked_page(), c.job.ends_locked_on) << "the meter ends as the job leaves it";
    EXPECT_EQ(w->meter_params_window(), nullptr);
    EXPECT_EQ(press_if_loaded(), nullptr);
    EXPECT_TRUE(w->close()) << "the shut-down ran: the window may close";
}

INSTANTIATE_TEST_SUITE_P(Windows, JobShutDown, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return std::string(i.param.job.name)
                                    + (i.param.ending == Ending::SessionEnd ? "_session_end" : "_quit");
                         });
