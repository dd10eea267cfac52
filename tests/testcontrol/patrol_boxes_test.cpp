// The inspection keeps its pace while a box stands open: a refusal asked for
// during a tick's exchange opens once the tick is over, and the ticks go on
// under it; a meter that has gone away is told in one box, and "停止" ends
// the inspection even while that box stands.
#include "platform/wait.h"
#include "realtime/realtime.h"
#include "support/forwarding_dialogs.h"
#include "support/settle.h"
#include "wired_main.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Message boxes that stand open for a while, as a user reading them keeps
// them: the events run inside, as under a real box; what they show is
// recorded by the test's scripted boxes.
class StandingBoxes final : public ForwardingDialogs {
public:
    explicit StandingBoxes(ScriptedDialogs& record) : ForwardingDialogs(record), record_(record) {}
    std::function<void()> opened, closed;
    std::function<bool()> read;  // the user has read the box: it closes
    std::vector<QString> messages() const { return record_.messages(); }

protected:
    Answer do_message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                      Answer default_button, QWidget* owner) override
    {
        const Answer a = ForwardingDialogs::do_message(text, buttons, icon, title, default_button, owner);
        if (opened) opened();
        QElapsedTimer standing;
        standing.start();
        while (!(read && read()) && standing.elapsed() < 20000) platform::pump_wait(5);
        if (closed) closed();
        return a;
    }

private:
    ScriptedDialogs& record_;
};

class InspectionBoxes : public WiredMainTest {
public:
    void TearDown() override
    {
        app().dialogs = &dialogs_;
        link_->set_dialogs(&dialogs_);
        WiredMainTest::TearDown();
    }
    realtime::Realtime* rt() const { return w->findChild<realtime::Realtime*>(); }
    int ticks() const { return *rt()->books().tick_count; }
    // 巡检 ticked, 召测稳态数据 pressed: an inspection at an interval of `ms`.
    void inspect(int ms)
    {
        rt()->set_time_scale(ms / 1000.0);
        find<QCheckBox>(QStringLiteral("Check1"))->setChecked(true);
        find<QLineEdit>(QStringLiteral("Text3"))->setText(QStringLiteral("1"));
        find(QStringLiteral("xpcmdbutton1_0"))->click();
        ASSERT_TRUE(rt()->inspecting());
        ASSERT_TRUE(wait_for([&] { return ticks() >= 1; }));
    }
    void stand(StandingBoxes& boxes)
    {
        app().dialogs = &boxes;
        link_->set_dialogs(&boxes);
    }
    // A click on the navigation bar's first item (显示方案一), which the
    // bar refuses while it is disabled.
    void click_first_scheme()
    {
        QWidget* nodes = w->menu_left()->findChild<QWidget*>(QStringLiteral("PicCmd2"));
        ASSERT_NE(nodes, nullptr);
        const QPointF at(40, 36);
        QMouseEvent e(QEvent::MouseButtonRelease, at, nodes->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(nodes, &e);
    }
};

}  // namespace

TEST_F(InspectionBoxes, ARefusalStandingOpenLeavesALogRowForEachInterval)
{
    const int interval = 1000;
    inspect(interval);
    StandingBoxes boxes(dialogs_);
    QElapsedTimer since_tick;  // from the start of the tick during which the click comes
    int at_open = -1, at_close = -1;
    boxes.opened = [&] { at_open = ticks(); };
    // Open until four and a half intervals after that tick began: four
    // more ticks fall due meanwhile.
    boxes.read = [&] { return since_tick.elapsed() >= 4 * interval + interval / 2; };
    boxes.closed = [&] { at_close = ticks(); };
    stand(boxes);
    // The click comes while a tick's poll waits for the meter.
    bool clicked = false;
    when([&] { return rt()->polling() && link_->in_flight(); }, [&] {
        clicked = true;
        since_tick.start();
        click_first_scheme();
    });
    ASSERT_TRUE(wait_for([&] { return at_close >= 0; }, 15000));
    EXPECT_TRUE(clicked);
    EXPECT_EQ(boxes.messages(), std::vector<QString>{"0%负载,召测稳态数据:,进行中!请勿操做此项!"});
    EXPECT_EQ(at_close - at_open, 4) << "a row for each interval the box stood open";
    find(QStringLiteral("CurtButton3"))->click();
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    EXPECT_TRUE(last_frame_is_release());
}

TEST_F(InspectionBoxes, AMeterGoneAwayIsToldOnceAndStopEndsTheInspection)
{
    inspect(50);
    const QString gone = temp_path(QStringLiteral("unplugged"));
    const QString told = QStringLiteral("通讯口1（%1）无法打开：设备不存在").arg(gone);
    // The failure box stands while twenty more ticks fail under it.
    const int failing_ticks = 20;
    int ticked = 0, ticked_under_box = -1;
    QObject counting;  // the count's connection lives no longer than the count
    QObject::connect(&rt()->timer2(), &QTimer::timeout, &counting, [&] { ++ticked; });
    StandingBoxes boxes(dialogs_);
    int at_open = -1;
    boxes.opened = [&] { at_open = ticked; };
    boxes.read = [&] { return ticked >= at_open + failing_ticks; };
    boxes.closed = [&] { ticked_under_box = ticked - at_open; };
    stand(boxes);
    const int rows = ticks();
    settings_->set_port_device(1, gone);
    ASSERT_TRUE(wait_for([&] { return ticked_under_box >= 0; }, 15000));
    EXPECT_EQ(ticked_under_box, failing_ticks) << "the ticks keep their pace under the box";
    EXPECT_EQ(boxes.messages(), std::vector<QString>{told}) << "one box, however many ticks fail";
    EXPECT_EQ(ticks(), rows) << "a failed tick logs no row";
    // Closed, no other box follows it: "停止" is there to be pressed.
    const int after_close = ticked;
    ASSERT_TRUE(wait_for([&] { return ticked >= after_close + 5; }));
    EXPECT_EQ(boxes.messages(), std::vector<QString>{told});
    EXPECT_TRUE(rt()->inspecting());
    find(QStringLiteral("CurtButton3"))->click();
    EXPECT_FALSE(rt()->inspecting());
    ASSERT_TRUE(wait_for([] { return !app().link_busy; }));
    EXPECT_FALSE(rt()->timer2().isActive()) << "no tick is left to come";
    ASSERT_TRUE(testing_support::settled());
    EXPECT_EQ(boxes.messages(), std::vector<QString>{told});
    EXPECT_TRUE(find(QStringLiteral("xpcmdbutton1_0"))->isEnabled());
}
