// The sudden-load buttons around a start the meter is slow to echo, the
// stop of a sudden-load test on a meter that has gone dead, and double
// clicks on 突加 and on 停止.
#include "testcontrol/test_control.h"
#include "wired_main.h"

#include "support/settle.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using metersim::Fault;

namespace {

class SuddenLoadStart;

// A press that would stop the test, made while its start still waits for
// the meter's echo.
struct EarlyStop {
    const char* name;
    std::function<void(SuddenLoadStart&)> press;
};

void PrintTo(const EarlyStop& e, std::ostream* os) { *os << e.name; }

class SuddenLoadStart : public WiredMainTest, public ::testing::WithParamInterface<EarlyStop> {
public:
    QPushButton* on() { return find(QStringLiteral("Btntjtx_0")); }
    QPushButton* off() { return find(QStringLiteral("Btntjtx_1")); }
    // What the buttons show: the two captions, 突加 lit, 突卸 hidden.
    std::tuple<QString, QString, bool, bool> buttons()
    {
        return {on()->text(), off()->text(), on()->isChecked(), off()->isHidden()};
    }
};

const EarlyStop kEarlyStops[] = {
    {"sudden_load_button_again", [](SuddenLoadStart& t) { t.on()->click(); }},
    {"return_to_static", [](SuddenLoadStart& t) { t.find(QStringLiteral("CurtButton4_4"))->click(); }},
};

}  // namespace

TEST_P(SuddenLoadStart, StopPressedBeforeTheEchoIsRefusedAndTheNextPressStops)
{
    // The countdown outlasts the test: only a stop ends it.
    w->findChild<testcontrol::TestControl*>()->dispatcher().routine().time_scale = 1;
    sim_.clear_log();
    sim_.fault_at(1, Fault{Fault::Hold});  // the start's echo comes when the test lets it
    const auto running = std::make_tuple(QStringLiteral("停止"), QStringLiteral("突卸"), true, true);
    bool pressed = false;
    std::tuple<QString, QString, bool, bool> after_press;
    when([this] { return sim_.holding(); }, [&] {
        pressed = true;
        GetParam().press(*this);
        after_press = buttons();
        sim_.release_held();
    });
    on()->click();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{"突加实验:,进行中!请勿操做此项!"});
    EXPECT_EQ(after_press, running) << "the refused press left the buttons as they were";
    ASSERT_NE(press_if_loaded(), nullptr);
    EXPECT_TRUE(press_if_loaded()->counting()) << "the test runs";
    EXPECT_EQ(buttons(), running);
    EXPECT_EQ(frames(), QStringList{"W0=36"}) << "the refused press sent nothing";

    dialogs_.clear();
    on()->click();  // "停止"
    EXPECT_TRUE(dialogs_.messages().empty());
    EXPECT_EQ(frames(), (QStringList{"W0=36", "W0=32", "W0=0"}));
    EXPECT_FALSE(app().link_busy);
    EXPECT_FALSE(press_if_loaded() && press_if_loaded()->counting());
    EXPECT_EQ(buttons(), std::make_tuple(QStringLiteral("突加"), QStringLiteral("突卸"), false, false));
    EXPECT_EQ(status(), QStringLiteral("返回静态:成功!"));
}

INSTANTIATE_TEST_SUITE_P(Presses, SuddenLoadStart, ::testing::ValuesIn(kEarlyStops),
                         [](const ::testing::TestParamInfo<EarlyStop>& i) { return std::string(i.param.name); });

// ---- the stop on a dead meter ----------------------------------------------

namespace {

class DeadMeterStop;

struct DeadMeter {
    const char* name;
    std::function<void(DeadMeterStop&)> kill;
};

void PrintTo(const DeadMeter& d, std::ostream* os) { *os << d.name; }

class DeadMeterStop : public WiredMainTest, public ::testing::WithParamInterface<DeadMeter> {
public:
    // Each write waits out its time-out (shortened for the test).
    void silence()
    {
        link_->set_time_scale(0.1);
        sim_.set_fault(Fault{Fault::NoReply});
    }
    // The meter's line has gone: the port cannot be opened any more.
    void unplug()
    {
        sim_.stop();
        settings_->set_port_device(1, temp_path(QStringLiteral("gone")));
    }
};

const DeadMeter kDeadMeters[] = {
    {"silent", [](DeadMeterStop& t) { t.silence(); }},
    {"unplugged", [](DeadMeterStop& t) { t.unplug(); }},
};

}  // namespace

TEST_P(DeadMeterStop, EndsUnderTheStopsOwnTitle)
{
    w->findChild<testcontrol::TestControl*>()->dispatcher().routine().time_scale = 1;
    QStringList shown;
    gather_job_status(shown);
    QPushButton* on = find(QStringLiteral("Btntjtx_0"));
    on->click();
    ASSERT_TRUE(press().counting());
    GetParam().kill(*this);
    shown.clear();
    on->click();  // "停止"
    EXPECT_FALSE(app().link_busy);
    EXPECT_EQ(status(), QStringLiteral("返回静态:通讯失败!"));
    for (const QString& t : shown) EXPECT_TRUE(t.startsWith(QStringLiteral("返回静态:"))) << t.toStdString();
    EXPECT_FALSE(press_if_loaded() && press_if_loaded()->counting());
    EXPECT_EQ(on->text(), QStringLiteral("突加"));
    EXPECT_FALSE(on->isChecked());
    EXPECT_FALSE(find(QStringLiteral("Btntjtx_1"))->isHidden());
    EXPECT_TRUE(find(QStringLiteral("xpcmdbutton1_6"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Meters, DeadMeterStop, ::testing::ValuesIn(kDeadMeters),
                         [](const ::testing::TestParamInfo<DeadMeter>& i) { return std::string(i.param.name); });

// ---- a double click on 停止 ------------------------------------------------

namespace {

// When the double click's second click comes: while the stop's writes are
// still on the wire, or once the stop has ended.
struct SecondClick {
    const char* name;
    bool during_the_stop;
};

void PrintTo(const SecondClick& s, std::ostream* os) { *os << s.name; }

class StopDoubleClicked : public WiredMainTest, public ::testing::WithParamInterface<SecondClick> {};

const SecondClick kSecondClicks[] = {{"during_the_stops_writes", true}, {"after_the_stop", false}};

}  // namespace

TEST_P(StopDoubleClicked, StopsTheTestAndAppliesNoLoad)
{
    auto* tc = w->findChild<testcontrol::TestControl*>();
    tc->dispatcher().routine().time_scale = 1;  // the countdown outlasts the test
    qint64 now = 1000;  // the buttons' clock, which the test drives
    tc->clock_ms = [&now] { return now; };
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    w->show();
    ASSERT_TRUE(testing_support::settled());
    QPushButton* on = find(QStringLiteral("Btntjtx_0"));
    QPushButton* off = find(QStringLiteral("Btntjtx_1"));
    QTest::mouseClick(on, Qt::LeftButton);  // 突加
    ASSERT_TRUE(press().counting());
    sim_.clear_log();
    now += interval;  // the stop comes well after the start

    // The double click on "停止": a press and a release, then the window
    // system's double-click press and a release, the second pair a little
    // later but within the desktop's interval.
    const auto second_click = [&] {
        now += interval - 1;
        QTest::mouseDClick(on, Qt::LeftButton);
        QTest::mouseRelease(on, Qt::LeftButton);
    };
    bool second = false;
    if (GetParam().during_the_stop)
        when([this] { return link_->in_flight(); }, [&] {
            second = true;
            second_click();
        });
    QTest::mouseClick(on, Qt::LeftButton);
    if (!GetParam().during_the_stop) {
        second = true;
        second_click();
    }
    ASSERT_TRUE(second);
    EXPECT_EQ(frames(), (QStringList{"W0=32", "W0=0"})) << "no new load applied";
    EXPECT_TRUE(dialogs_.messages().empty()) << "the second click asks nothing";
    EXPECT_FALSE(app().link_busy);
    EXPECT_FALSE(press_if_loaded() && press_if_loaded()->counting());
    EXPECT_EQ(on->text(), QStringLiteral("突加"));
    EXPECT_EQ(off->text(), QStringLiteral("突卸"));
    EXPECT_FALSE(on->isChecked());
    EXPECT_FALSE(off->isHidden());

    // A press once the interval has passed is the user's next test.
    now += interval;
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_EQ(frames(), (QStringList{"W0=32", "W0=0", "W0=36"}));
    EXPECT_EQ(on->text(), QStringLiteral("停止"));
    EXPECT_TRUE(press().counting());
    now += interval;
    QTest::mouseClick(on, Qt::LeftButton);  // and its stop
    EXPECT_FALSE(app().link_busy);
}

INSTANTIATE_TEST_SUITE_P(SecondClicks, StopDoubleClicked, ::testing::ValuesIn(kSecondClicks),
                         [](const ::testing::TestParamInfo<SecondClick>& i) { return std::string(i.param.name); });

// ---- a double click on 突加 ------------------------------------------------

namespace {

// The double click's second click: how long after the first (the buttons'
// clock), and whether it comes while the start's write is still on the wire.
struct StartSecondClick {
    const char* name;
    int gap_ms;
    bool during_the_start;
};

void PrintTo(const StartSecondClick& s, std::ostream* os) { *os << s.name; }

class StartDoubleClicked : public WiredMainTest, public ::testing::WithParamInterface<StartSecondClick> {};

const StartSecondClick kStartSecondClicks[] = {
    {"after_80ms", 80, false},
    {"after_250ms", 250, false},
    {"after_80ms_during_the_starts_write", 80, true},
    {"after_250ms_during_the_starts_write", 250, true},
};

}  // namespace

TEST_P(StartDoubleClicked, StartsTheTestAndLeavesItRunning)
{
    auto* tc = w->findChild<testcontrol::TestControl*>();
    tc->dispatcher().routine().time_scale = 1;  // the countdown outlasts the test
    qint64 now = 1000;  // the buttons' clock, which the test drives
    tc->clock_ms = [&now] { return now; };
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    ASSERT_LT(GetParam().gap_ms, interval) << "the desktop's double click is shorter than this row";
    w->show();
    ASSERT_TRUE(testing_support::settled());
    QPushButton* on = find(QStringLiteral("Btntjtx_0"));
    QPushButton* off = find(QStringLiteral("Btntjtx_1"));
    sim_.clear_log();

    // A press and a release on "突加", then the window system's
    // double-click press and a release.
    const auto second_click = [&] {
        now += GetParam().gap_ms;
        QTest::mouseDClick(on, Qt::LeftButton);
        QTest::mouseRelease(on, Qt::LeftButton);
    };
    bool second = false;
    if (GetParam().during_the_start)
        when([this] { return link_->in_flight(); }, [&] {
            second = true;
            second_click();
        });
    QTest::mouseClick(on, Qt::LeftButton);
    if (!GetParam().during_the_start) {
        second = true;
        second_click();
    }
    ASSERT_TRUE(second);
    ASSERT_TRUE(wait_for([this] { return !link_->in_flight(); }));
    EXPECT_EQ(frames(), QStringList{"W0=36"}) << "the test was not stopped";
    EXPECT_TRUE(dialogs_.messages().empty()) << "the second click asks nothing";
    EXPECT_TRUE(app().link_busy);
    ASSERT_NE(press_if_loaded(), nullptr);
    EXPECT_TRUE(press_if_loaded()->counting()) << "the countdown runs";
    EXPECT_EQ(on->text(), QStringLiteral("停止"));
    EXPECT_TRUE(on->isChecked());
    EXPECT_TRUE(off->isHidden());
    EXPECT_NE(status(), QStringLiteral("返回静态:成功!"));

    // A press once the interval has passed is the user's stop.
    now += interval;
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_EQ(frames(), (QStringList{"W0=36", "W0=32", "W0=0"}));
    EXPECT_FALSE(app().link_busy);
    EXPECT_EQ(status(), QStringLiteral("返回静态:成功!"));
    EXPECT_EQ(on->text(), QStringLiteral("突加"));
    EXPECT_FALSE(on->isChecked());
    EXPECT_FALSE(off->isHidden());
}

INSTANTIATE_TEST_SUITE_P(SecondClicks, StartDoubleClicked, ::testing::ValuesIn(kStartSecondClicks),
                         [](const ::testing::TestParamInfo<StartSecondClick>& i) { return std::string(i.param.name); });
