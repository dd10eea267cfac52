#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "widgets/circular_gauge.h"
#include "support/fixtures.h"
#include "jobs/busy_dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class PressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app().reset();
        app().press_parent = &main_;
        app().press_countdown_end = [this](const QString& t) { ended_.push_back(t); };
    }
    void TearDown() override
    {
        app().press_parent = nullptr;
        app().press_countdown_end = nullptr;
    }
    // Waits (at most 5 s) until the dialog has been destroyed.
    bool gone(QPointer<BusyDialog> d)
    {
        QElapsedTimer t;
        t.start();
        while (d && t.elapsed() < 5000) {
            testing_support::pump(5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return d.isNull();
    }
    QWidget main_;
    std::vector<QString> ended_;
};

}  // namespace

TEST_F(PressTest, CreatedOnFirstUseFinishClosesAfterASecond)
{
    EXPECT_EQ(press_if_loaded(), nullptr);
    BusyDialog& d = press();
    EXPECT_EQ(&press(), &d);
    EXPECT_EQ(d.Label2->text(), "通讯");
    EXPECT_FALSE(d.Command2->isEnabled());
    d.show();
    d.finish("x成功!");
    EXPECT_EQ(d.Label2->text(), "x成功!");
    EXPECT_TRUE(d.Timer1.isActive());
    EXPECT_TRUE(gone(&d));
    EXPECT_EQ(press_if_loaded(), nullptr);
    EXPECT_TRUE(press().tag.isEmpty());
}

TEST_F(PressTest, CountdownRuns151TicksAndTellsTheJobWhoseEndGivesTheBusyStateBack)
{
    // The countdown's job: the dialog tells it the time is up, and only its
    // own end gives the busy state back.
    meter::JobHandle job("电压整定");
    app().press_countdown_end = [&](const QString& t) {
        ended_.push_back(t);
        EXPECT_TRUE(app().link_busy) << "the dialog does not release the job itself";
        job.end();
    };
    BusyDialog& d = press();
    d.show();
    d.start_countdown(20, "实验中，请等待15秒！", "chart2");
    EXPECT_TRUE(d.Picture2->isHidden());
    EXPECT_FALSE(d.Picture1->isHidden());
    // A Timer1 tick during the countdown only stops Timer1.
    d.finish("ok");
    QPointer<BusyDialog> p(&d);
    testing_support::pump(1100);
    ASSERT_TRUE(p);
    // "OK,知道了" cannot end the countdown: the dialog steps aside.
    d.Command1->click();
    EXPECT_TRUE(p);
    EXPECT_TRUE(gone(p));
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0], "chart2");
    EXPECT_FALSE(app().link_busy);
    EXPECT_EQ(app().press_ticks, 0);
}

TEST_F(PressTest, StoppedCountdownShowsTheMessageFaceAndKeepsTheTicks)
{
    BusyDialog& d = press();
    d.start_countdown(1000, "t");
    app().press_ticks = 7;
    d.stop_countdown();
    EXPECT_FALSE(d.counting());
    EXPECT_FALSE(d.Picture2->isHidden());
    EXPECT_EQ(app().press_ticks, 7);
    d.Command1->click();  // no countdown: unloads
    EXPECT_TRUE(gone(&d));
    EXPECT_TRUE(ended_.empty());
}
