// Periodic inspection in the program's main window against the simulated
// meter: what a tick logs while the user steps through the load-step tabs,
// and the ticks' pace under a standing alarm whose chime keeps repeating.
#include "records/install.h"
#include "support/meter_sim_fixture.h"
#include "support/meter_faults.h"
#include "support/handler_waits.h"
#include "support/settle.h"
#include "platform/beeper.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook.h"
#include "realtime/install.h"
#include "realtime/realtime.h"
#include "realtime/rt_chart.h"
#include "realtime/steady_sheet.h"
#include "realtime/panes.h"
#include "shell/main_window.h"
#include "jobs/busy_dialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTime>
#include <QtTest/QTest>

using metersim::Fault;

namespace {

// Every text a poll writes into cell (1, 2), phase A's voltage, on any
// sheet of the book, in order.
class VoltageWrites final : public wb::BookObserver {
public:
    explicit VoltageWrites(Workbook& b) : book_(b) { book_.add_observer(this); }
    ~VoltageWrites() { book_.remove_observer(this); }
    VoltageWrites(const VoltageWrites&) = delete;
    VoltageWrites& operator=(const VoltageWrites&) = delete;
    void book_changed(const wb::BookChange& c) override
    {
        if (c.what != wb::BookChange::What::Cells || c.cells.r1 > 1 || c.cells.r2 < 1 || c.cells.c1 > 2
            || c.cells.c2 < 2)
            return;
        const QString text = book_.text(c.sheet, 1, 2);
        if (text.isEmpty()) return;
        writes.emplace_back(c.sheet, text);
        if (after_write) after_write();
    }
    std::vector<std::pair<int, QString>> writes;
    std::function<void()> after_write;

private:
    Workbook& book_;
};

class InspectionInMainWindow : public LinkSimTest {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        app().beeper = &speaker_;
        w_ = std::make_unique<MainWindow>();
        w_->on_quit = [] {};
        records::install(*w_);
        rt_ = realtime::install(*w_);
        QString error;
        ASSERT_TRUE(w_->start_up(&error)) << qPrintable(error);
        app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
        app().alarm_enabled = true;
        scenario("steady.json");
        w_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
        check1_ = w_->findChild<QCheckBox*>("Check1");
        waves_ = w_->findChild<QCheckBox*>("Check2_6");
        text3_ = w_->findChild<QLineEdit*>("Text3");
        poll_ = w_->findChild<QPushButton*>("xpcmdbutton1_0");
        stop_ = w_->findChild<QPushButton*>("CurtButton3");
        auto* view = w_->findChild<SheetView*>("F1Book1_3");
        tabs_ = view ? view->findChild<QTabBar*>() : nullptr;
        ASSERT_TRUE(check1_ && waves_ && text3_ && poll_ && stop_ && tabs_);
        ASSERT_TRUE(tabs_->isVisible());
        dialogs_.clear();
    }
    void TearDown() override
    {
        if (rt_ && rt_->inspecting()) {
            stop_->click();
            wait_for([&] { return !app().link_busy; });
        }
        if (BusyDialog* d = press_if_loaded()) d->unload();
        w_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().beeper = nullptr;
        LinkSimTest::TearDown();
    }
    void scenario(const char* name)
    {
        const QString path = testing_support::source_dir() + "/tools/metersim/scenarios/" + name;
        sim_.with_model([&](metersim::MeterModel& m) { m.load_scenario(path, nullptr); });
    }
    template <class F>
    bool wait_for(F cond, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < ms) testing_support::pump(5);
        return cond();
    }
    // Inspection started as the user starts it: 巡检 ticked, the interval
    // typed, 召测稳态数据 pressed.
    void start(const QString& interval)
    {
        check1_->setChecked(true);
        text3_->setText(interval);
        poll_->click();
        ASSERT_TRUE(rt_->inspecting());
    }
    void stop()
    {
        stop_->click();
        ASSERT_TRUE(wait_for([&] { return !app().link_busy; }));
    }
    void click_tab(int index)
    {
        QTest::mouseClick(tabs_, Qt::LeftButton, {}, tabs_->tabRect(index).center());
    }
    int ticks() const { return *rt_->books().tick_count; }
    Workbook& steady() { return *rt_->books().steady; }
    const Workbook& log() const { return *rt_->books().rt; }
    float chart_value(int subset, int point) const
    {
        return w_->findChild<realtime::RtChart*>("Pego1")->model().value(subset, point);
    }

    // It counts the tones that start while an inspection runs (inside a
    // tick's poll or between two: where the chime's timer falls depends
    // on the machine).
    struct Speaker final : Beeper {
        realtime::Realtime* const* rt;
        explicit Speaker(realtime::Realtime* const* r) : rt(r) {}
        void tone(double hz, int ms) override
        {
            tones.emplace_back(hz, ms);
            if (*rt && (*rt)->inspecting()) ++tones_in_ticks;
        }
        void off() override {}
        std::vector<std::pair<double, int>> tones;
        int tones_in_ticks = 0;
    };
    Speaker speaker_{&rt_};
    std::unique_ptr<MainWindow> w_;
    realtime::Realtime* rt_ = nullptr;
    QCheckBox *check1_ = nullptr, *waves_ = nullptr;
    QLineEdit* text3_ = nullptr;
    QPushButton *poll_ = nullptr, *stop_ = nullptr;
    QTabBar* tabs_ = nullptr;
};

}  // namespace

// A load-step tab clicked while a tick's poll waits for the meter: the tick
// logs and plots what its own poll wrote, on the sheet in front when it
// started; the sheet clicked to is left as it was.
TEST_F(InspectionInMainWindow, ATabClickDuringATickLogsThePolledSheet)
{
    ASSERT_EQ(tabs_->currentIndex(), 0);  // "0%"
    start("1");
    ASSERT_EQ(steady().text(1, 1, 2), "230.01");  // the start's own poll
    steady().set_text(2, 1, 2, {});
    sim_.fault_reads_of(30, Fault{Fault::Hold});
    sim_.with_model([](metersim::MeterModel& m) { m.set_float(0, 30, 241.11f); });
    // The click comes from a timer inside the tick's wait for the meter.
    bool clicked = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (clicked || !sim_.holding()) return;
        clicked = true;
        click_tab(1);  // "25%"
        EXPECT_EQ(steady().active_sheet(), 2);
        sim_.clear_faults();  // the held reply goes
    });
    probe.start();
    ASSERT_TRUE(wait_for([&] { return ticks() >= 1; }));
    EXPECT_TRUE(clicked);
    EXPECT_EQ(steady().text(1, 1, 2), "241.11");
    EXPECT_EQ(steady().text(2, 1, 2), "");
    EXPECT_EQ(log().text(1, 1, 2), "241.11");
    EXPECT_EQ(log().text(1, 1, 10), steady().text(1, 11, 5));
    EXPECT_FLOAT_EQ(chart_value(0, 0), 241.11f);
    stop();
}

// The user steps through the load steps while inspection watches the set,
// the meter's voltage rising with every poll: each row holds its own poll's
// values, none another sheet's older reading or nothing.
TEST_F(InspectionInMainWindow, TabsClickedThroughAnInspectionLeaveEachRowItsOwnPoll)
{
    Workbook& sheets = steady();
    for (int n = 1; n <= sheets.sheet_count(); ++n) sheets.set_text(n, 1, 2, {});
    VoltageWrites polls(sheets);
    float volts = 200.0f;
    polls.after_write = [&] {
        volts += 1.0f;  // the next poll reads a new value
        sim_.with_model([&](metersim::MeterModel& m) { m.set_float(0, 30, volts); });
    };
    sim_.with_model([&](metersim::MeterModel& m) { m.set_float(0, 30, volts); });
    // Slow enough replies that a click lands inside a poll now and then.
    sim_.set_fault(Fault{Fault::Delay, 15});
    rt_->set_time_scale(0.4);  // a tick every 400 ms
    start("1");
    // The clicks come from a timer, so they land inside the polls' waits.
    int tab = 0;
    QTimer clicks;
    clicks.setInterval(370);
    QObject::connect(&clicks, &QTimer::timeout, [&] {
        tab = (tab + 1) % tabs_->count();
        click_tab(tab);
    });
    clicks.start();
    QElapsedTimer run;
    run.start();
    wait_for([&] { return run.elapsed() >= 15000; }, 20000);
    clicks.stop();
    stop();
    ASSERT_GE(ticks(), 10);
    // Poll 1 is the start's own, which logs nothing; row k is poll k + 1's.
    ASSERT_GE(static_cast<int>(polls.writes.size()), ticks() + 1);
    for (int row = 1; row <= ticks(); ++row) {
        const QString own = polls.writes[static_cast<std::size_t>(row)].second;
        EXPECT_EQ(log().text(1, row, 2), own) << "row " << row;
        EXPECT_FLOAT_EQ(chart_value(0, row - 1), own.toFloat()) << "row " << row;
    }
}

// A standing violation sounds the chime at every poll, inside the tick's
// poll, and Timer3 repeats it every 800 ms, its ticks and the chime's steps
// coming while the polls wait for the meter: no interval is lost to it, and
// no step of the chime waits. The rows' times step by the interval as set while the clock
// runs faster (a real 0.5 s, 0.7 s or 1 s between ticks), so a lost
// interval shows as a step of two; the run with the alarm loses no more
// intervals than the same run without one (which loses one only where a
// tick's own exchanges outlast an interval), with or without 波形.
struct PaceCase {
    double seconds;  // real time between ticks
    bool waves;
};

class InspectionPaceUnderTheChime : public InspectionInMainWindow,
                                    public testing::WithParamInterface<PaceCase> {
protected:
    struct Run {
        int rows = 0, lost = 0, chimes_in_ticks = 0, chime_steps = 0, chime_waits = 0;
    };
    Run run(const char* scenario_name, int intervals)
    {
        Run r;
        scenario(scenario_name);
        const int from = ticks();
        const std::size_t tones = speaker_.tones.size();
        speaker_.tones_in_ticks = 0;
        testing_support::HandlerWaits chime_waits{&rt_->chime().timer3(), &rt_->chime().steps()};
        waves_->setChecked(GetParam().waves);
        rt_->set_time_scale(GetParam().seconds);
        start("1");
        EXPECT_TRUE(wait_for([&] { return ticks() >= from + intervals; },
                             static_cast<int>(intervals * GetParam().seconds * 3000) + 10000));
        stop();
        r.chimes_in_ticks = speaker_.tones_in_ticks;
        r.chime_steps = chime_waits.handled;
        r.chime_waits = chime_waits.waits();
        r.rows = ticks() - from;
        for (int row = from + 2; row <= ticks(); ++row) {
            const QTime a = QTime::fromString(log().text(1, row - 1, 1), "hh:mm:ss");
            const QTime b = QTime::fromString(log().text(1, row, 1), "hh:mm:ss");
            const int step = (a.secsTo(b) + 86400) % 86400;
            EXPECT_GE(step, 1) << "row " << row;
            r.lost += step - 1;
        }
        if (std::string_view(scenario_name) == "steady_over.json")
            EXPECT_GT(speaker_.tones.size(), tones + 4);
        return r;
    }
};

TEST_P(InspectionPaceUnderTheChime, NoIntervalIsLostToTheChime)
{
    app().alarm_sound = true;
    const int intervals = 10;
    const Run calm = run("steady.json", intervals);
    const Run alarmed = run("steady_over.json", intervals);
    EXPECT_LE(alarmed.lost, calm.lost + 1) << "calm run lost " << calm.lost;
    EXPECT_GT(alarmed.chimes_in_ticks, 0);  // the alarm stage's own chime, while it inspects
    EXPECT_GT(alarmed.chime_steps, 0);
    EXPECT_EQ(alarmed.chime_waits, 0);
}

INSTANTIATE_TEST_SUITE_P(Intervals, InspectionPaceUnderTheChime,
                         testing::Values(PaceCase{0.5, false}, PaceCase{0.5, true}, PaceCase{0.7, false},
                                         PaceCase{0.7, true}, PaceCase{1.0, false}, PaceCase{1.0, true}),
                         [](const testing::TestParamInfo<PaceCase>& i) {
                             return std::to_string(static_cast<int>(i.param.seconds * 1000)) + "ms"
                                    + (i.param.waves ? "WithWaves" : "");
                         });

// A 1 s inspection through a lost request, a reply sent twice and a reply
// late in turn, put on one tick's read of block A: every row holds the
// values of its own poll or none, and a lost request costs no more
// intervals than the poll's time-out spans, plus one.
class InspectionThroughAFault : public InspectionInMainWindow,
                                public testing::WithParamInterface<testing_support::MeterFaultRow> {};

TEST_P(InspectionThroughAFault, EveryRowHoldsItsOwnPollOrNothing)
{
    const testing_support::MeterFaultRow& row = GetParam();
    // Values that name their registers and stay put, no alarm.
    sim_.with_model([](metersim::MeterModel& m) {
        m = metersim::MeterModel();
        m.counters = false;
    });
    app().alarm_enabled = false;
    // Ticks every 500 ms; the poll's 5000 ms time-out lasts 2500 ms, five
    // intervals.
    constexpr double kScale = 0.5;
    constexpr int kSpanned = 5;
    rt_->set_time_scale(kScale);
    link_->set_time_scale(kScale);
    start("1");
    ASSERT_TRUE(wait_for([&] { return ticks() >= 3; }));
    const int from = ticks();
    testing_support::put_fault_on_read_of(sim_, row, realtime::steady_reads[1].reg, link_->scaled_ms(5000));
    ASSERT_TRUE(wait_for([&] { return ticks() >= from + 12; }, 60000));
    stop();
    int lost = 0, unread = 0;
    for (int r = from + 1; r <= ticks(); ++r) {
        const QTime a = QTime::fromString(log().text(1, r - 1, 1), "hh:mm:ss");
        const QTime b = QTime::fromString(log().text(1, r, 1), "hh:mm:ss");
        lost += (a.secsTo(b) + 86400) % 86400 - 1;
        bool blank = false;
        for (int c = 2; c <= log().col_count(1); ++c) {
            const QString own = log().text(1, from, c), got = log().text(1, r, c);
            if (got.isEmpty() && !own.isEmpty()) blank = true;
            else EXPECT_EQ(got, own) << "row " << r << ", column " << c;
        }
        unread += blank;
    }
    if (row.shape == testing_support::MeterFaultRow::Lost) {
        EXPECT_LE(lost, kSpanned + 1);
        EXPECT_EQ(unread, 0) << "the retry brought the row's values";
    }
    if (row.shape == testing_support::MeterFaultRow::Repeated) EXPECT_EQ(unread, 0);
}

INSTANTIATE_TEST_SUITE_P(Meters, InspectionThroughAFault,
                         testing::Values(testing_support::MeterFaultRow{testing_support::MeterFaultRow::Lost},
                                         testing_support::MeterFaultRow{testing_support::MeterFaultRow::Repeated,
                                                                        Fault::Repeat, 0, 150},
                                         testing_support::MeterFaultRow{testing_support::MeterFaultRow::OneLate,
                                                                        Fault::Delay, 2, 0}),
                         [](const auto& i) { return testing_support::row_name(i.param); });
