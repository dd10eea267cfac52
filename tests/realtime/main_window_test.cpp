// The steady-state road in the main window: the poll button of the panel
// column fills the steady-state pane, the status bar and the run-time box.
#include "records/install.h"
#include "support/meter_sim_fixture.h"
#include "platform/beeper.h"
#include "workbook/sheet_view.h"
#include "workbook/workbook.h"
#include "realtime/install.h"
#include "realtime/realtime.h"
#include "shell/main_window.h"
#include "jobs/busy_dialog.h"
#include "link/register_map.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>

class MainWindowPoll : public LinkSimTest {};

TEST_F(MainWindowPoll, PollButtonFillsThePanesOfTheWindow)
{
    RecordingBeeper beeper;
    app().beeper = &beeper;
    const QString path = testing_support::source_dir() + "/tools/metersim/scenarios/steady.json";
    sim_.with_model([&](metersim::MeterModel& m) { m.load_scenario(path, nullptr); });
    {
        MainWindow w;
        records::install(w);
        realtime::Realtime* rt = realtime::install(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        // The start-up read the steady-state template: eleven load steps.
        ASSERT_EQ(rt->books().steady->sheet_count(), 11);
        EXPECT_EQ(rt->books().steady->sheet_name(7), " 100%");
        auto* button = w.findChild<QPushButton*>("xpcmdbutton1_0");
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        button->click();
        auto* view = w.findChild<SheetView*>("F1Book1_3");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->workbook()->text(1, 1, 2), "230.01");
        EXPECT_EQ(w.status_panel(3)->text(), "0%负载,召测稳态数据:成功!");
        EXPECT_EQ(w.findChild<QLineEdit*>("Text1")->text(), "01时01分01秒");
        EXPECT_EQ(w.task_title, "0%负载,召测稳态数据:");
        EXPECT_FALSE(app().link_busy);
        EXPECT_TRUE(button->isEnabled());
        ASSERT_FALSE(sim_.requests().empty());
        if (BusyDialog* d = press_if_loaded()) d->unload();
    }
    app().beeper = nullptr;
}

TEST_F(MainWindowPoll, APollThatCannotOpenThePortSaysWhichDeviceAndWhy)
{
    const QString missing = temp_path(QStringLiteral("ttyS4"));
    settings_->set_port_device(1, missing);
    MainWindow w;
    records::install(w);
    realtime::install(w);
    QString error;
    ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
    auto* button = w.findChild<QPushButton*>("xpcmdbutton1_0");
    ASSERT_NE(button, nullptr);
    dialogs_.push(Answer::Ok);
    button->click();
    EXPECT_EQ(dialogs_.messages(), std::vector<QString>{QStringLiteral("锁定数据失败，请重试！")});
    EXPECT_EQ(w.status_panel(2)->text(), "通讯口1（" + missing + "）无法打开：设备不存在");
    EXPECT_FALSE(app().link_busy);

    // The device set while the program runs is used by the next poll, and a
    // good read empties the status line.
    settings_->set_port_device(1, sim_.device());
    button->click();
    EXPECT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(w.status_panel(2)->text(), QString());
    EXPECT_FALSE(sim_.requests().empty());
    if (BusyDialog* d = press_if_loaded()) d->unload();
}

#include "records/record_session.h"

TEST_F(MainWindowPoll, ThePollWritesTheRecordsBooks)
{
    const QString path = testing_support::source_dir() + "/tools/metersim/scenarios/steady_over.json";
    sim_.with_model([&](metersim::MeterModel& m) { m.load_scenario(path, nullptr); });
    {
        MainWindow w;
        records::install(w);
        realtime::Realtime* rt = realtime::install(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
        app().alarm_enabled = true;
        app().alarm_sound = false;
        ASSERT_NE(w.records(), nullptr);
        records::RecordBooks& books = w.records()->books;
        EXPECT_EQ(rt->books().steady, &books.steady_book);
        w.findChild<QPushButton*>("xpcmdbutton1_0")->click();
        EXPECT_EQ(books.steady_book.text(1, 1, 2), "260.50");
        EXPECT_EQ(books.alarm_count, 12);
        EXPECT_EQ(books.alarm_log.text(1, 1, 2), "A相电压超上限！");
        EXPECT_EQ(w.findChild<SheetView*>("F1Book1_4")->workbook(), &books.alarm_log);
        if (BusyDialog* d = press_if_loaded()) d->unload();
    }
}

#include "widgets/indicators.h"
#include <QToolButton>

TEST_F(MainWindowPoll, SoundAndFlashIconsStopTheChimeAndTheBlinking)
{
    RecordingBeeper beeper;
    app().beeper = &beeper;
    const QString path = testing_support::source_dir() + "/tools/metersim/scenarios/steady_over.json";
    sim_.with_model([&](metersim::MeterModel& m) { m.load_scenario(path, nullptr); });
    {
        MainWindow w;
        records::install(w);
        realtime::Realtime* rt = realtime::install(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
        app().alarm_enabled = app().alarm_sound = app().alarm_flash = true;
        w.findChild<QPushButton*>("xpcmdbutton1_0")->click();
        EXPECT_TRUE(rt->chime().repeating());
        auto* led = w.findChild<SegmentDisplay*>("GXLEDDisplay1_0");
        EXPECT_TRUE(led->blinking());
        const int offs = beeper.offs;
        w.findChild<QToolButton*>("Image2_0")->click();  // sound off
        EXPECT_FALSE(rt->chime().repeating());
        EXPECT_GT(beeper.offs, offs);
        w.findChild<QToolButton*>("Image2_2")->click();  // flashing off
        EXPECT_FALSE(led->blinking());
        if (BusyDialog* d = press_if_loaded()) d->unload();
    }
    app().beeper = nullptr;
}

// The port stays held after a poll; choosing another baud or port in the
// main window's boxes lets it go at once.
TEST_F(MainWindowPoll, ChangedPortOrBaudBoxLetsTheHeldPortGo)
{
    RecordingBeeper beeper;
    app().beeper = &beeper;
    auto held = [this] {
        QSerialPort probe(sim_.device());
        if (!probe.open(QIODevice::ReadWrite)) return true;
        probe.close();
        return false;
    };
    {
        MainWindow w;
        records::install(w);
        realtime::install(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        auto* button = w.findChild<QPushButton*>("xpcmdbutton1_0");
        for (int box : {3, 2}) {
            button->click();
            EXPECT_EQ(w.status_panel(3)->text(), "0%负载,召测稳态数据:成功!") << box;
            EXPECT_TRUE(held()) << box;
            QComboBox* c = w.combo(box);
            const QString was = c->currentText();
            c->setCurrentIndex(c->count() - 1);  // "115200", then "usb"
            ASSERT_NE(c->currentText(), was) << box;
            EXPECT_FALSE(held()) << box;
        }
        if (BusyDialog* d = press_if_loaded()) d->unload();
    }
    app().beeper = nullptr;
}

// The station, port and baud boxes take no change while a poll waits for
// the meter: every exchange of the poll, its release included, goes to the
// meter and port it started with.
TEST_F(MainWindowPoll, TheLinkBoxesWaitForThePollsEnd)
{
    RecordingBeeper beeper;
    app().beeper = &beeper;
    {
        MainWindow w;
        records::install(w);
        realtime::install(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        const std::vector<QComboBox*> boxes{w.findChild<QComboBox*>("Combo1"), w.findChild<QComboBox*>("Combo2"),
                                            w.findChild<QComboBox*>("Combo3")};
        for (QComboBox* b : boxes) ASSERT_TRUE(b && b->isEnabled());
        // The reply to block A is held until the boxes have been looked at.
        sim_.fault_reads_of(meter::blocks::steady_block_a.reg, metersim::Fault{metersim::Fault::Hold});
        std::vector<bool> enabled_meanwhile;
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!sim_.holding()) return;
            probe.stop();
            for (QComboBox* b : boxes) enabled_meanwhile.push_back(b->isEnabled());
            sim_.clear_faults();
        });
        probe.start();
        w.findChild<QPushButton*>("xpcmdbutton1_0")->click();
        EXPECT_EQ(enabled_meanwhile, (std::vector<bool>{false, false, false}));
        for (QComboBox* b : boxes) EXPECT_TRUE(b->isEnabled()) << qPrintable(b->objectName());
        EXPECT_EQ(w.status_panel(3)->text(), "0%负载,召测稳态数据:成功!");
        if (BusyDialog* d = press_if_loaded()) d->unload();
    }
    app().beeper = nullptr;
}

#include "support/handler_waits.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QTimerEvent>

namespace {

// The times between each reply of the meter and the request that follows
// it, from the meter's frame log ("yyyy-MM-dd hh:mm:ss.zzz TX ...").
std::vector<qint64> reply_to_request_gaps(const QStringList& log)
{
    std::vector<qint64> gaps;
    QDateTime reply;
    for (const QString& line : log) {
        const QDateTime at = QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        const QString dir = line.mid(24, 2);
        if (dir == "TX") reply = at;
        if (dir == "RX" && reply.isValid()) {
            gaps.push_back(reply.msecsTo(at));
            reply = {};
        }
    }
    return gaps;
}

// One tick of t, delivered as its time coming delivers it.
void step(QTimer& t)
{
    ASSERT_TRUE(t.isActive()) << qPrintable(t.objectName());
    QTimerEvent e(t.timerId());
    QCoreApplication::sendEvent(&t, &e);
}

}  // namespace

// A poll under the repeating chime, as the user meets it: a tick of Timer3
// that comes while the poll waits for the meter starts its chime and
// returns at once, and the poll takes its reply and sends the rest of its
// frames while that chime's first tone still sounds. Its frames go out as
// without the chime, back to back: no gap between a reply and the next
// request is longer than the poll's own pauses make it. The chime's tones
// are stretched 50 times (tone 1 lasts 17.5 s), and the test steps the
// chime's timers itself, so a gap that a tone held up could not pass for
// one the poll made, on any machine.
TEST_F(MainWindowPoll, APollUnderTheRepeatingChimeSendsItsFramesBackToBack)
{
    RecordingBeeper beeper;
    app().beeper = &beeper;
    const QString path = testing_support::source_dir() + "/tools/metersim/scenarios/steady_over.json";
    sim_.with_model([&](metersim::MeterModel& m) { m.load_scenario(path, nullptr); });
    {
        MainWindow w;
        records::install(w);
        realtime::Realtime* rt = realtime::install(w);
        QString error;
        ASSERT_TRUE(w.start_up(&error)) << qPrintable(error);
        app().alarm_limits = {250, 200, 20, 0, 100, 0, 0.95f, 0, 51, 49};
        app().alarm_enabled = true;
        realtime::AlarmChime& chime = rt->chime();
        constexpr double kStretch = 50;
        chime.set_time_scale(kStretch);
        auto* button = w.findChild<QPushButton*>("xpcmdbutton1_0");
        auto poll = [&] {
            sim_.clear_log();
            button->click();
            EXPECT_EQ(w.status_panel(3)->text(), "0%负载,召测稳态数据:成功!");
        };

        // Without the chime.
        app().alarm_sound = false;
        poll();
        EXPECT_TRUE(beeper.tones.empty());
        const std::vector<QByteArray> calm_frames = sim_.requests();
        const std::vector<qint64> calm_gaps = reply_to_request_gaps(sim_.log());

        // The chime set repeating by a poll, its first chime over.
        app().alarm_sound = true;
        poll();
        ASSERT_TRUE(chime.playing());
        step(chime.steps());
        step(chime.steps());
        ASSERT_TRUE(chime.timer3().isActive());

        // Timer3 ticks while the poll waits for block A.
        testing_support::HandlerWaits waits{&chime.timer3(), &chime.steps()};
        int in_exchange = 0;
        waits.on_handler = [&] {
            if (rt->endpoint().link().in_flight()) ++in_exchange;
        };
        sim_.fault_reads_of(meter::blocks::steady_block_a.reg, metersim::Fault{metersim::Fault::Hold});
        const std::size_t before = beeper.events.size();
        std::vector<std::pair<double, int>> tick_left;
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!sim_.holding()) return;
            probe.stop();
            step(chime.timer3());
            tick_left.assign(beeper.events.begin() + static_cast<std::ptrdiff_t>(before), beeper.events.end());
            sim_.clear_faults();  // the held reply goes
        });
        probe.start();
        poll();
        const std::pair<double, int> tone1{realtime::kTone1Hz, int(realtime::kTone1Ms * kStretch)};
        EXPECT_EQ(in_exchange, 1);
        EXPECT_EQ(waits.waits(), 0);
        EXPECT_EQ(tick_left, (std::vector<std::pair<double, int>>{tone1}));
        // The poll is over, the tick's chime still in its first tone.
        EXPECT_TRUE(chime.playing());
        EXPECT_EQ(beeper.events.size(), before + 1);
        EXPECT_EQ(sim_.requests(), calm_frames);
        const std::vector<qint64> gaps = reply_to_request_gaps(sim_.log());
        EXPECT_EQ(gaps.size(), calm_gaps.size());
        for (std::size_t k = 0; k < gaps.size(); ++k)
            EXPECT_LT(gaps[k], tone1.second) << "gap " << k << " (without the chime: "
                                             << (k < calm_gaps.size() ? calm_gaps[k] : -1) << " ms)";

        step(chime.steps());
        step(chime.steps());
        EXPECT_EQ(beeper.events.back(), (std::pair<double, int>{0, 0}));
        chime.stop_repeat();
        if (BusyDialog* d = press_if_loaded()) d->unload();
    }
    app().beeper = nullptr;
}
