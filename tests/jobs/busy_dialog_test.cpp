#include "jobs/job_handle.h"
#include "platform/app_state.h"
#include "widgets/circular_gauge.h"
#include "support/fixtures.h"
#include "support/meter_sim_fixture.h"
#include "widgets/chart_probe.h"
#include "jobs/busy_dialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class PressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app().reset();
        app().press_parent = &main_;
    }
    void TearDown() override { app().press_parent = nullptr; }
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
}

TEST_F(PressTest, CountdownRuns151TicksAndTellsTheJobWhoseEndGivesTheBusyStateBack)
{
    // The countdown's job: the dialog tells it the time is up, on the 151st
    // tick, and only its own end gives the busy state back.
    meter::JobHandle job("电压整定");
    BusyDialog& d = press();
    int ticks = 0;  // counted after the dialog's own handler of each tick
    QObject::connect(&d.tmrDemo, &QTimer::timeout, [&] { ++ticks; });
    int ended_at = -1;
    std::vector<int> gauge;  // the gauge's value at each tick
    QObject::connect(&d.tmrDemo, &QTimer::timeout, [&] { gauge.push_back(d.bkCProg1->Value()); });
    d.show();
    d.start_countdown(20, "实验中，请等待15秒！", [&] {
        ended_at = ticks + 1;  // inside the tick whose count is not yet taken
        EXPECT_TRUE(app().link_busy) << "the dialog does not release the job itself";
        job.end();
    });
    EXPECT_TRUE(d.Picture2->isHidden());
    EXPECT_FALSE(d.Picture1->isHidden());
    // A Timer1 tick during the countdown only stops Timer1.
    d.finish("ok");
    QPointer<BusyDialog> p(&d);
    // Timer1's second passes well inside the countdown's three.
    QElapsedTimer t;
    t.start();
    while (p && p->Timer1.isActive() && t.elapsed() < 10000) testing_support::pump(5);
    ASSERT_TRUE(p) << "151 ticks of 20 ms outlast the second of Timer1";
    EXPECT_FALSE(d.Timer1.isActive());
    EXPECT_TRUE(d.counting());
    // "OK,知道了" cannot end the countdown: the dialog steps aside.
    d.Command1->click();
    EXPECT_TRUE(p);
    EXPECT_TRUE(gone(p));
    EXPECT_EQ(ended_at, 151);
    EXPECT_EQ(ticks, 151);
    ASSERT_EQ(gauge.size(), 151u);
    EXPECT_EQ(gauge[149], 150);
    EXPECT_FALSE(app().link_busy);
    EXPECT_EQ(app().press_ticks, 0);
}

TEST_F(PressTest, EachCountdownsEndGoesToTheJobThatStartedIt)
{
    // A countdown stopped early never ends; the next one on the same dialog
    // ends only its own starter.
    BusyDialog& d = press();
    std::vector<QString> ended;
    d.start_countdown(1000, "a", [&] { ended.push_back("a"); });
    d.stop_countdown();
    d.start_countdown(1, "b", [&] { ended.push_back("b"); });
    QPointer<BusyDialog> p(&d);
    EXPECT_TRUE(gone(p));
    EXPECT_EQ(ended, std::vector<QString>{"b"});
}

TEST_F(PressTest, StoppedCountdownShowsTheMessageFaceAndKeepsTheTicks)
{
    BusyDialog& d = press();
    bool ended = false;
    d.start_countdown(1000, "t", [&] { ended = true; });
    app().press_ticks = 7;
    d.stop_countdown();
    EXPECT_FALSE(d.counting());
    EXPECT_FALSE(d.Picture2->isHidden());
    EXPECT_EQ(app().press_ticks, 7);
    d.Command1->click();  // no countdown: unloads
    EXPECT_TRUE(gone(&d));
    EXPECT_FALSE(ended);
}

// ---- around the link's failure prompt ----------------------------------------

namespace {

class PressPromptTest : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        app().press_parent = &main_;
    }
    void TearDown() override
    {
        if (BusyDialog* d = press_if_loaded()) d->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().press_parent = nullptr;
        LinkSimTest::TearDown();
    }
    QWidget main_;
};

}  // namespace

TEST_F(PressPromptTest, AfterTheFailurePromptTheDialogIsShownWhetherItWasShownOrNot)
{
    main_.show();
    meter::LinkEndpoint ep(QStringLiteral("frm_test"), 600, meter::ReadForm::A);
    struct Row {
        const char* before;
        std::function<void()> make;
    };
    const Row rows[] = {
        {"shown", [] { press().show(); }},
        {"hidden", [] { press().hide(); }},
        {"unloaded", [] { press().unload(); }},  // the prompt loads it afresh
    };
    for (const Row& r : rows) {
        r.make();
        dialogs_.clear();
        link_->set_failure_count(5);
        EXPECT_TRUE(ep.TX(1, 0, 2, 2).ok) << r.before;
        EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"通讯失败：5次,继续吗？"}) << r.before;
        ASSERT_NE(press_if_loaded(), nullptr) << r.before;
        EXPECT_TRUE(press_if_loaded()->isVisible()) << r.before;
    }
}

TEST_F(PressTest, BothFacesHaveOneSizeAndTheWholeGaugeIsDrawn)
{
    main_.show();
    BusyDialog& d = press();
    d.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.size(), QSize(666, 73));
    d.start_countdown(1000, "突加实验:进行中，请等待15秒！", [] {});
    QCoreApplication::processEvents();
    EXPECT_EQ(d.size(), QSize(666, 73));
    // Inside the cut-corner outline, so none of it is cut away.
    const QRect gauge(d.bkCProg1->mapTo(&d, QPoint(0, 0)), d.bkCProg1->size());
    EXPECT_TRUE(QRegion(gauge).subtracted(d.mask()).isEmpty());
    EXPECT_EQ(gauge.width(), gauge.height());
    EXPECT_GE(gauge.height(), 60);
    const QRect label(d.Label1->mapTo(&d, QPoint(0, 0)), d.Label1->size());
    EXPECT_TRUE(QRegion(label).subtracted(d.mask()).isEmpty());
    // What the screen shows of it half-way: only what lies inside the outline.
    d.bkCProg1->SetValue(75);
    QImage shown(d.size(), QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    {
        QPainter p(&shown);
        p.setClipRegion(d.mask());
        p.drawPixmap(0, 0, d.grab());
    }
    chart_probe::save_shot(shown, QStringLiteral("busy_dialog_countdown"));
    d.stop_countdown();
    chart_probe::save_shot(d.grab().toImage(), QStringLiteral("busy_dialog_message"));
}
