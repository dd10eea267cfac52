// The busy state's owner: a refusal changes nothing of the running job, and
// the job's end is the only release.
#include "jobs/job_handle.h"
#include "support/forwarding_dialogs.h"
#include "support/meter_sim_fixture.h"

#include <QCloseEvent>
#include <QTimer>
#include <gtest/gtest.h>

using meter::JobHandle;

namespace {

class JobHandleTest : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        app().lock_controls = [this] { calls_ << "dis_btn"; };
        app().unlock_controls = [this] { calls_ << "en_btn"; };
    }
    QStringList calls_;
};

}  // namespace

TEST_F(JobHandleTest, ARefusalShowsTheRunningTitleAndLeavesThatJobAlone)
{
    JobHandle running(QStringLiteral("召测瞬态曲线数据:"), [this] { calls_ << "restore"; });
    ASSERT_TRUE(running);
    EXPECT_TRUE(app().link_busy);
    EXPECT_EQ(calls_, QStringList{"dis_btn"});

    JobHandle second;
    EXPECT_FALSE(second.take(QStringLiteral("突加实验:"), [this] { calls_ << "wrong restore"; }));
    EXPECT_FALSE(running.take(QStringLiteral("again")));  // not even its own twice
    second.end();  // ending a refused handle gives nothing back
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>(2, "召测瞬态曲线数据:,进行中!请勿操做此项!"));
    EXPECT_TRUE(running);
    EXPECT_TRUE(app().link_busy);
    EXPECT_EQ(calls_, QStringList{"dis_btn"});

    running.set_title(QStringLiteral("25%负载,召测稳态数据:"));
    EXPECT_EQ(JobHandle::refusal(QStringLiteral(",进行中!请停止后退出!")),
              "25%负载,召测稳态数据:,进行中!请停止后退出!");

    // The end: the starter's buttons, then the busy state, then the controls.
    running.end();
    running.end();
    EXPECT_EQ(calls_, (QStringList{"dis_btn", "restore", "en_btn"}));
    EXPECT_FALSE(app().link_busy);
    EXPECT_FALSE(JobHandle::busy());
    EXPECT_TRUE(second.take(QStringLiteral("突加实验:")));
}

TEST_F(JobHandleTest, AnExchangeOnTheWireRefusesTheTakeWithoutTouchingTheBusyState)
{
    app().task_title = QStringLiteral("召测参数:");
    sim_.fault_at(1, {metersim::Fault::Hold});  // the reply waits for the take below
    meter::LinkEndpoint other(QStringLiteral("frm_qt"), 2000, meter::ReadForm::C);
    bool took = true, busy_during = false;
    QTimer during;
    during.setInterval(0);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!sim_.holding()) return;
        during.stop();
        busy_during = JobHandle::busy();
        JobHandle job;
        took = job.take(QStringLiteral("突加实验:"));
        sim_.release_held();
    });
    during.start();
    other.para_set(0, 128, 2);  // waits for the held reply
    EXPECT_TRUE(busy_during);
    EXPECT_FALSE(took);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"召测参数:,进行中!请勿操做此项!"});
    EXPECT_FALSE(app().link_busy);
    EXPECT_TRUE(calls_.isEmpty());
    EXPECT_EQ(sim_.requests().size(), 1u);
}

TEST_F(JobHandleTest, StopRunningEndsACountdownJobOnceAndCloseIsRefusedMeanwhile)
{
    EXPECT_FALSE(JobHandle::stop_running());  // nothing runs
    JobHandle job(QStringLiteral("电压整定"));
    EXPECT_FALSE(JobHandle::stop_running());  // running, but with no stop
    int stops = 0;
    job.set_stop([&] {
        ++stops;
        EXPECT_FALSE(JobHandle::stop_running()) << "a second press during the stop finds nothing";
        job.end();
    });

    QCloseEvent close;
    EXPECT_TRUE(job.refuse_close(&close));
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(dialogs_.messages().back(), "电压整定,进行中!请勿操做此项!");

    EXPECT_TRUE(JobHandle::stop_running());
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(app().link_busy);
    QCloseEvent later;
    EXPECT_FALSE(job.refuse_close(&later));
}

TEST_F(JobHandleTest, AHandleFromBeforeAResetNeverReleasesALaterJob)
{
    JobHandle old(QStringLiteral("old"));
    app().reset();
    JobHandle now(QStringLiteral("now"));
    ASSERT_TRUE(now);
    old.end();
    EXPECT_TRUE(now);
    EXPECT_TRUE(app().link_busy);
}

// The status bar's job text at a job's end: the job's own end text, or,
// where it wrote none (or only a text that asks to wait), its title with
// "通讯失败!" after a failed exchange, else nothing: never the end text of
// the job before.
TEST_F(JobHandleTest, EveryEndReplacesTheEndTextOfTheJobBefore)
{
    QString panel;
    app().show_job_status = [&panel](const QString& t) { panel = t; };
    struct Row {
        const char* name;
        QStringList written;  // by the job, in order
        bool exchange_fails;
        const char* end_text;
    };
    const Row rows[] = {
        {"its own end text", {"召测参数:请等待!", "召测参数:成功!"}, false, "召测参数:成功!"},
        {"its own failure text", {"召测参数:通讯失败!"}, true, "召测参数:通讯失败!"},
        {"nothing, an exchange failed", {}, true, "召测参数:通讯失败!"},
        {"a waiting text, an exchange failed", {"召测参数:数据通讯中，请等待!"}, true, "召测参数:通讯失败!"},
        {"nothing, nothing failed", {}, false, ""},
    };
    sim_.set_fault({metersim::Fault::NoReply});
    meter::LinkEndpoint ep(QStringLiteral("frm_qt"), 200, meter::ReadForm::C);
    for (const Row& r : rows) {
        JobHandle::status(QStringLiteral("电压整定:成功!"));  // the job before
        {
            JobHandle job(QStringLiteral("召测参数:"));
            ASSERT_TRUE(job) << r.name;
            if (r.exchange_fails)
                EXPECT_FALSE(ep.para_set(0, 128, 2)) << r.name;
            for (const QString& t : r.written)
                JobHandle::status(t);
        }
        EXPECT_EQ(panel.toStdString(), r.end_text) << r.name;
    }
    dialogs_.clear();
    app().show_job_status = nullptr;
}

// A failure's box told during a job comes at the job's end: after its
// restore, its end text and the release of the busy state, each text once;
// with no job running it comes at once.
TEST_F(JobHandleTest, AFailureBoxComesWhenTheJobHasEnded)
{
    QString panel;
    app().show_job_status = [&panel](const QString& t) { panel = t; };
    struct Seen {
        QString panel;
        bool busy;
        QStringList calls;
    };
    std::vector<Seen> at_box;
    class Watch final : public ForwardingDialogs {
    public:
        Watch(Dialogs& inner, std::function<void()> on_box) : ForwardingDialogs(inner), on_box_(std::move(on_box)) {}

    protected:
        Answer do_message(const QString& text, Buttons b, Icon i, const QString& title, Answer def,
                          QWidget* owner) override
        {
            on_box_();
            return ForwardingDialogs::do_message(text, b, i, title, def, owner);
        }

    private:
        std::function<void()> on_box_;
    } watch(dialogs_, [&] { at_box.push_back({panel, app().link_busy, calls_}); });
    app().dialogs = &watch;
    {
        JobHandle job(QStringLiteral("召测参数:"), [this] { calls_ << "restore"; });
        JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));
        JobHandle::tell_at_end(QStringLiteral("锁定数据失败，请重试！"));  // a second phase alike
        JobHandle::tell_at_end(QStringLiteral("召测失败，请重试！"));
        JobHandle::status(QStringLiteral("召测参数:通讯失败!"));
        EXPECT_TRUE(dialogs_.messages().empty()) << "nothing while the job runs";
    }
    EXPECT_EQ(dialogs_.messages(), (std::vector<QString>{"锁定数据失败，请重试！", "召测失败，请重试！"}));
    ASSERT_EQ(at_box.size(), 2u);
    for (const Seen& s : at_box) {
        EXPECT_EQ(s.panel, "召测参数:通讯失败!");
        EXPECT_FALSE(s.busy);
        EXPECT_EQ(s.calls, (QStringList{"dis_btn", "restore", "en_btn"}));
    }
    JobHandle::tell_at_end(QStringLiteral("台位号无效：“x”"));  // no job: at once
    EXPECT_EQ(dialogs_.messages().back(), "台位号无效：“x”");
    {
        JobHandle next(QStringLiteral("next:"));
    }
    EXPECT_EQ(dialogs_.messages().size(), 3u) << "the next job tells nothing of the one before";
    app().dialogs = &dialogs_;
    app().show_job_status = nullptr;
}
