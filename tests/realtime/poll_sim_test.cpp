// One steady-state poll against the simulated meter: sheet, displays,
// phasor, frames, alarms with chime, failures and refusals.
#include "jobs/job_handle.h"
#include "support/box_check.h"
#include "realtime/displays.h"
#include "widgets/indicators.h"
#include "realtime/phasor.h"
#include "realtime/rt_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using metersim::Fault;

namespace {

// "W0=128" for a write, "R30x66" for a read.
QStringList frames(const std::vector<QByteArray>& reqs)
{
    QStringList out;
    for (const QByteArray& q : reqs) {
        const int reg = (static_cast<std::uint8_t>(q[2]) << 8) | static_cast<std::uint8_t>(q[3]);
        const int n = (static_cast<std::uint8_t>(q[4]) << 8) | static_cast<std::uint8_t>(q[5]);
        if (q[1] == 0x03)
            out << QStringLiteral("R%1x%2").arg(reg).arg(n);
        else
            out << QStringLiteral("W%1=%2").arg(reg).arg(
                       (static_cast<std::uint8_t>(q[7]) << 8) | static_cast<std::uint8_t>(q[8]));
    }
    return out;
}

const QStringList k_poll_frames{"W0=128", "R28x2",   "R30x66", "R98x2", "R100x46",
                                "R4832x6", "R188x6", "R176x6", "R158x6", "R0x1", "W0=0"};

}  // namespace

TEST_F(RealtimeSimTest, OnePollFillsTheActiveSheetDisplaysAndPhasor)
{
    scenario("steady.json");
    steady().set_active_sheet(2);
    panel_->xpcmdbutton1_0->click();

    EXPECT_EQ(steady().text(2, 1, 2), "230.01");
    EXPECT_EQ(steady().text(2, 3, 3), "10.10");
    EXPECT_EQ(steady().text(2, 4, 5), "6.900");
    EXPECT_EQ(steady().text(2, 7, 5), "0.929");
    EXPECT_EQ(steady().text(2, 11, 2), "01时30分");
    EXPECT_EQ(steady().text(2, 11, 5), "50.08");
    EXPECT_EQ(steady().text(2, 14, 5), "1.1");
    EXPECT_EQ(steady().text(2, 17, 2), "0");
    EXPECT_EQ(steady().text(2, 19, 4), "260.2");
    EXPECT_EQ(steady().text(2, 22, 2), "0.032");
    EXPECT_EQ(steady().text(1, 1, 2), "");  // other load steps untouched
    EXPECT_EQ(text1_, "01时01分01秒");
    EXPECT_EQ(status_, "25%负载,召测稳态数据:成功!");

    EXPECT_DOUBLE_EQ(vi_->GXLEDDisplay1[0]->value(), 230.01);
    EXPECT_DOUBLE_EQ(vi_->GXLEDDisplay1[11]->value(), 50.08);
    EXPECT_EQ(vi_->GXLight1[8]->caption(), "K");
    const QStringList angles{"0", "120.2", "240.2", "20.2", "140.2", "260.2"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vi_->Label1[static_cast<std::size_t>(i)]->text(), angles[i]);
    EXPECT_DOUBLE_EQ(vi_->Pepso1->vectors()[1].tip.angle, 120.2f);
    EXPECT_NEAR(vi_->Pepso1->vectors()[0].tip.radius, 150 * 230.12 / 230.14, 1e-3);

    QStringList expected{"W0=128"};
    expected << k_poll_frames << "W0=0";
    EXPECT_EQ(frames(sim_.requests()), expected);
    EXPECT_FALSE(app().link_busy);
    EXPECT_TRUE(beeper_.tones.empty());
    EXPECT_FALSE(rt_->chime().repeating());
    ASSERT_NE(press_if_loaded(), nullptr);
    EXPECT_EQ(press_if_loaded()->Label2->text(), "25%负载,召测稳态数据:成功!");
    EXPECT_TRUE(press_if_loaded()->Command1->isEnabled());
}

TEST_F(RealtimeSimTest, PastTheLimitsWritesAlarmRowsChimesAndFlashes)
{
    scenario("steady_over.json");
    app().alarm_flash = true;
    panel_->xpcmdbutton1_0->click();

    const Workbook& log = *rt_->books().alarm;
    EXPECT_EQ(*rt_->books().alarm_count, 12);
    EXPECT_EQ(log.text(1, 1, 2), "A相电压超上限！");
    EXPECT_EQ(log.text(1, 1, 3), "260.50");
    EXPECT_EQ(log.text(1, 1, 4), "250");
    EXPECT_EQ(log.text(1, 1, 1).size(), 19);  // "YYYY-MM-DD hh:mm:ss"
    EXPECT_EQ(log.text(1, 12, 1), log.text(1, 1, 1));
    EXPECT_EQ(log.text(1, 12, 2), "频率超上限！");
    // The poll returns with the chime begun; its second tone follows.
    ASSERT_TRUE(wait_for([&] { return beeper_.tones.size() >= 2; }));
    EXPECT_EQ(beeper_.tones[0], (std::pair<double, int>{698.46, 350}));
    EXPECT_EQ(beeper_.tones[1], (std::pair<double, int>{587.33, 180}));
    EXPECT_TRUE(rt_->chime().repeating());
    EXPECT_TRUE(vi_->GXLEDDisplay1[0]->blinking());
    EXPECT_EQ(vi_->GXLight1[0]->caption(), "");
    EXPECT_EQ(vi_->GXLight1[8]->caption(), "K");  // 150 kW

    // A poll without new violations stops the chime and the blinking.
    scenario("steady.json");
    panel_->xpcmdbutton1_0->click();
    EXPECT_FALSE(rt_->chime().repeating());
    EXPECT_FALSE(vi_->GXLEDDisplay1[0]->blinking());
    EXPECT_EQ(*rt_->books().alarm_count, 12);
}

TEST_F(RealtimeSimTest, ShortReplyIsReportedAndTheProgramIsIdle)
{
    scenario("steady.json");
    // The block A read fails on all three attempts (lock, lock, run time first).
    for (int k = 4; k <= 6; ++k)
        sim_.fault_at(k, Fault{Fault::Exception, 4});
    panel_->xpcmdbutton1_0->click();
    EXPECT_EQ(status_, "0%负载,召测稳态数据:通讯失败!");
    ASSERT_NE(press_if_loaded(), nullptr);
    EXPECT_EQ(press_if_loaded()->Label2->text(), "0%负载,召测稳态数据:通讯失败!");
    EXPECT_TRUE(press_if_loaded()->Command1->isEnabled());
    EXPECT_TRUE(press_if_loaded()->Timer1.isActive());
    EXPECT_FALSE(app().link_busy);
    EXPECT_EQ(frames(sim_.requests()).last(), "W0=0");
    EXPECT_EQ(steady().text(1, 1, 2), "");
}

TEST_F(RealtimeSimTest, RefusalsAndTheErrorPath)
{
    meter::JobHandle job("突加实验:");  // another job runs
    panel_->xpcmdbutton1_0->click();
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    expect_box(dialogs_.shown()[0], {"突加实验:,进行中!请勿操做此项!"}, "refusal");
    EXPECT_TRUE(sim_.requests().empty());

    job.end();
    boxes_.station = "300";  // does not fit a byte: the poll's error path
    panel_->xpcmdbutton1_0->click();
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    expect_box(dialogs_.shown()[1], {"台位号无效：“300”"}, "station");
    EXPECT_TRUE(sim_.requests().empty());
    EXPECT_FALSE(app().link_busy);
    ASSERT_NE(press_if_loaded(), nullptr);
    EXPECT_TRUE(press_if_loaded()->isHidden());
}

namespace {

// What a poll of steady.json leaves on its sheet, by the read that brings
// each cell (1 block A, 2 energy time, 3 block B, 4-7 the averaged cells).
struct PolledCell {
    int read, row, col;
    const char* text;
};
constexpr PolledCell k_polled[] = {
    {1, 1, 2, "230.01"}, {1, 1, 3, "230.02"}, {1, 1, 4, "230.03"}, {1, 1, 5, "230.07"},
    {1, 2, 2, "398.04"}, {1, 2, 3, "398.05"}, {1, 2, 4, "398.06"},
    {1, 3, 2, "10.09"},  {1, 3, 3, "10.10"},  {1, 3, 4, "10.11"},  {1, 3, 5, "10.12"},
    {1, 4, 2, "2.300"},  {1, 4, 3, "2.300"},  {1, 4, 4, "2.300"},  {1, 4, 5, "6.900"},
    {1, 5, 2, "0.500"},  {1, 5, 3, "0.500"},  {1, 5, 4, "0.500"},  {1, 5, 5, "1.500"},
    {1, 6, 2, "2.400"},  {1, 6, 3, "2.400"},  {1, 6, 4, "2.400"},  {1, 6, 5, "7.200"},
    {1, 7, 2, "0.926"},  {1, 7, 3, "0.927"},  {1, 7, 4, "0.928"},  {1, 7, 5, "0.929"},
    {1, 11, 5, "50.08"}, {1, 21, 2, "24.30"}, {1, 21, 4, "1.031"}, {1, 22, 2, "0.032"},
    {2, 11, 2, "01时30分"},
    {3, 9, 2, "1.000"},  {3, 9, 3, "2.000"},  {3, 9, 4, "3.000"},  {3, 9, 5, "6.000"},
    {3, 10, 2, "0.100"}, {3, 10, 3, "0.200"}, {3, 10, 4, "0.300"}, {3, 10, 5, "0.600"},
    {3, 13, 2, "0.08"},  {3, 13, 4, "230.11"}, {3, 14, 2, "0.10"}, {3, 14, 4, "0.09"},
    {3, 16, 2, "230.12"}, {3, 16, 3, "230.13"}, {3, 16, 4, "230.14"},
    {3, 17, 2, "0"},     {3, 17, 3, "120.2"}, {3, 17, 4, "240.2"},
    {3, 18, 2, "10.15"}, {3, 18, 3, "10.16"}, {3, 18, 4, "10.17"},
    {3, 19, 2, "20.2"},  {3, 19, 3, "140.2"}, {3, 19, 4, "260.2"},
    {4, 14, 5, "1.1"},   {5, 17, 5, "2.1"},   {6, 19, 5, "3.1"},   {7, 22, 5, "1.4"},
};

}  // namespace

// A read the meter fails, whatever the way, leaves its cells empty: never a
// zero, never what an earlier poll left there. The poll goes on past a
// failed single read; a short block ends it, emptying what it would have
// brought. Every such poll ends "通讯失败!".
TEST_F(RealtimeSimTest, AFailedReadLeavesItsCellsEmptyAndThePollSaysSo)
{
    scenario("steady.json");
    const std::pair<const char*, metersim::Fault> faults[] = {
        {"no reply", {Fault::NoReply}},
        {"exception", {Fault::Exception, 4}},
        {"short reply", {Fault::ShortReply}},
        {"bad CRC", {Fault::BadCrc}},
    };
    for (const auto& [how, fault] : faults) {
        for (int failing = 0; failing < 8; ++failing) {
            const std::string row = std::string(how) + " at read " + std::to_string(failing);
            // An earlier poll's values stand everywhere.
            for (const PolledCell& c : k_polled) steady().set_text(1, c.row, c.col, "earlier");
            text1_ = "earlier";
            sim_.fault_reads_of(realtime::steady_reads[static_cast<std::size_t>(failing)].reg, fault);
            panel_->xpcmdbutton1_0->click();
            sim_.clear_faults();

            const bool block = failing == 1 || failing == 3;
            for (const PolledCell& c : k_polled) {
                const bool lost = c.read == failing || (block && c.read > failing);
                EXPECT_EQ(steady().text(1, c.row, c.col), lost ? "" : c.text)
                    << row << ": cell " << c.row << "," << c.col;
            }
            EXPECT_EQ(text1_, failing == 0 ? "" : "01时01分01秒") << row;
            EXPECT_EQ(status_, "0%负载,召测稳态数据:通讯失败!") << row;
            ASSERT_NE(press_if_loaded(), nullptr);
            EXPECT_EQ(press_if_loaded()->Label2->text(), "0%负载,召测稳态数据:通讯失败!") << row;
            EXPECT_EQ(frames(sim_.requests()).last(), "W0=0") << row;
            EXPECT_FALSE(app().link_busy) << row;
            EXPECT_TRUE(dialogs_.shown().empty()) << row;
            sim_.clear_log();
            // Each row on a line of its own: a request the meter never
            // heard stays owed on the line for a while, and an exception
            // reply that could answer it cannot be told from one that
            // answers the read awaited.
            link_->close_port();
        }
    }
}

// The station box read one way, as every exchange reads it: a number that
// is a byte is the station (0 included); anything else is the poll's error,
// with its box and the release, and nothing goes out.
TEST_F(RealtimeSimTest, TheStationBoxNamesTheMeterOrIsThePollsError)
{
    struct Row {
        QString station;
        std::vector<QString> boxes;
        QStringList frames;  // "<station>:<frame>"
    };
    const Row rows[] = {
        {" 1", {}, {}},
        {"0", {"锁定数据失败，请重试！"}, {"0:W0=128", "0:W0=0"}},
        {"abc", {"台位号无效：“abc”"}, {}},
        {"1号", {"台位号无效：“1号”"}, {}},
        {"256", {"台位号无效：“256”"}, {}},
        {"", {"台位号无效：“”"}, {}},
    };
    for (const Row& r : rows) {
        boxes_.station = r.station;
        sim_.clear_log();
        dialogs_.clear();
        panel_->xpcmdbutton1_0->click();
        EXPECT_EQ(dialogs_.messages(), r.boxes) << r.station.toStdString();
        if (r.station == " 1") {
            EXPECT_EQ(frames(sim_.requests()).size(), k_poll_frames.size() + 2);
        } else {
            QStringList got;
            for (const QByteArray& q : sim_.requests())
                got << QString::number(std::uint8_t(q[0])) + ":" + frames({q}).front();
            EXPECT_EQ(got, r.frames) << r.station.toStdString();
        }
        EXPECT_FALSE(app().link_busy) << r.station.toStdString();
        EXPECT_TRUE(press_if_loaded() == nullptr || press_if_loaded()->isHidden() || r.station == " 1");
    }
}

// The busy dialog opens centred on the main window, not in a screen corner.
TEST_F(RealtimeSimTest, TheBusyDialogOpensCentredOnTheMainWindow)
{
    scenario("steady.json");
    main_.setGeometry(40, 60, 720, 480);  // inside the 800 x 600 offscreen screen
    main_.show();
    QRect shown_at;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (BusyDialog* d = press_if_loaded(); d && d->isVisible() && shown_at.isNull())
            shown_at = d->frameGeometry();
    });
    watch.start(1);
    panel_->xpcmdbutton1_0->click();
    watch.stop();
    ASSERT_FALSE(shown_at.isNull());
    const QPoint off = shown_at.center() - main_.frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
}
