// The link against the simulated meter on a pty: writes, reads in their
// forms, the failure counter and its prompt, the clock, one exchange at a
// time.
#include "link/clock_setting.h"
#include "link/register_map.h"
#include "support/meter_sim_fixture.h"

#include <QFile>
#include <QThread>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <poll.h>
#include <unistd.h>

using namespace meter;
using metersim::Fault;

namespace {
const QString lock_frame = QStringLiteral("01 16 00 00 00 01 02 00 80 27 DA");
}

TEST_F(LinkSimTest, LockWriteIsAcknowledgedAndLogged)
{
    LinkEndpoint ep = LinkEndpoint::for_window(QStringLiteral("frm_main"));
    EXPECT_TRUE(ep.para_set(0, 128, 2));
    EXPECT_EQ(ep.reply_state(), reply_good_state);
    const QStringList log = sim_.log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().endsWith(QStringLiteral("RX ") + lock_frame)) << qPrintable(log.first());
    int page = -2;
    sim_.with_model([&](metersim::MeterModel& m) { page = m.locked_page(); });
    EXPECT_EQ(page, 0);
    EXPECT_EQ(meter::meter_link().failure_count(), 0);

    // The station comes from the station box at every write.
    boxes_.station = QStringLiteral(" 2");
    EXPECT_FALSE(LinkEndpoint(QStringLiteral("frm_x"), 100, ReadForm::A).para_set(0, 0, 2));
    EXPECT_EQ(received().last().left(2), QStringLiteral("02"));
}

TEST_F(LinkSimTest, ReadsDecodeAndALockFreezesTheData)
{
    LinkEndpoint ep = LinkEndpoint::for_window(QStringLiteral("frm_main"));
    int lamp = 0;
    ep.lamp = [&](int s) { lamp = s; };
    const ReadResult a = ep.TX(1, reg::steady_block_a, tp_single, 66);
    ASSERT_TRUE(a.ok) << qPrintable(a.error);
    ASSERT_EQ(a.size(), 33);
    EXPECT_EQ(a.single(0), 30.0f);   // the simulator's values name their register
    EXPECT_EQ(a.single(32), 94.0f);
    EXPECT_EQ(lamp, 3);

    const ReadResult one = ep.TX(1, 10, tp_single, 2);  // one float: rated voltage
    EXPECT_TRUE(one.ok);
    EXPECT_EQ(one.size(), 1);
    EXPECT_EQ(one.single(0), 400.0f);

    const ReadResult wiring = ep.TX(1, 1, tp_integer, 1);
    ASSERT_TRUE(wiring.ok);
    EXPECT_EQ(wiring.integer(0), 2);

    auto run_time = [&] { return ep.TX(1, reg::run_time, tp_long, 2).integer(0); };
    const int t1 = run_time();
    EXPECT_NE(run_time(), t1);  // live data moves
    ASSERT_TRUE(ep.para_set(0, codes::lock_page_0, 2));
    const int frozen = run_time();
    EXPECT_EQ(run_time(), frozen);
    EXPECT_EQ(ep.TX(1, 0, tp_integer, 1).integer(0) & codes::page_mask, 0);
    ASSERT_TRUE(ep.para_set(0, codes::lock_transient, 2));
    EXPECT_EQ(ep.TX(1, 0, tp_integer, 1).integer(0) & codes::page_mask, 1);
    EXPECT_EQ(ep.TX(1, 2, tp_single, 2).single(0), 100002.0f);  // page 1's register 2
    ASSERT_TRUE(ep.para_set(0, codes::release, 2));
    EXPECT_EQ(meter::meter_link().failure_count(), 0);
}

TEST_F(LinkSimTest, SilentMeterGetsThreeAttemptsWithTheirPausesAndTimeouts)
{
    EXPECT_EQ(LinkEndpoint::for_window(QStringLiteral("frm_main")).timeout_ms(), 5000);
    EXPECT_EQ(LinkEndpoint::for_window(QStringLiteral("frm_chartzd")).timeout_ms(), 1000);
    // The main window's read with a shortened time-out, to keep the test short.
    LinkEndpoint ep(QStringLiteral("frm_main"), 300, ReadForm::A);
    sim_.set_fault({Fault::NoReply});
    QElapsedTimer clock;
    clock.start();
    const ReadResult r = ep.TX(1, 30, tp_single, 66);
    const qint64 took = clock.elapsed();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.size(), 1);  // callers that index the old empty reply still can
    EXPECT_EQ(ep.reply_state(), reply_none);
    // Each attempt has a reply length of its own, the ones before it being
    // on the line while the read awaits: the second reads register 29 too
    // (96 is not the map's), the third 28 as well.
    EXPECT_EQ(received(), QStringList({QStringLiteral("01 03 00 1E 00 42 A5 FD"), hex(read_frame(1, 29, 67)),
                                       hex(read_frame(1, 28, 68))}));
    EXPECT_EQ(meter::meter_link().failure_count(), 1);
    // 20 + 40 + 60 ms of pauses and three time-outs.
    EXPECT_GE(took, 3 * 300 + 120);
    EXPECT_LT(took, 3 * 300 + 120 + 1000);
    // Between two frames: a time-out and the next attempt's pause (the
    // meter's receive stamps jitter by a few ms on a busy machine).
    std::vector<QTime> sent;
    for (const QString& line : sim_.log())
        if (line.contains(QStringLiteral(" RX ")))
            sent.push_back(QTime::fromString(line.mid(11, 12), QStringLiteral("hh:mm:ss.zzz")));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_GE(sent[0].msecsTo(sent[1]), 300 + 40 - 25);
    EXPECT_GE(sent[1].msecsTo(sent[2]), 300 + 60 - 25);
    EXPECT_GE(sent[0].msecsTo(sent[2]), 600 + 100 - 10);
}

TEST_F(LinkSimTest, LateBytesOfAnEarlierExchangeAreDiscarded)
{
    LinkEndpoint qt(QStringLiteral("frm_qt"), 100, ReadForm::C);
    sim_.fault_at(1, {Fault::Hold});  // the reply comes once the read has given up
    EXPECT_FALSE(qt.TX(1, 100, tp_single, 46).ok);
    sim_.release_held();
    QElapsedTimer landing;
    landing.start();
    while (sim_.holding() && landing.elapsed() < 10000) testing_support::pump(5);
    ASSERT_FALSE(sim_.holding()) << "the late reply lands while the port is closed";
    const ReadResult r = qt.TX(1, 30, tp_single, 66);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.single(0), 30.0f);
    EXPECT_EQ(meter::meter_link().failure_count(), 1);

    // A register number that cannot be encoded: form A counts it, C raises it.
    EXPECT_FALSE(LinkEndpoint::for_window(QStringLiteral("frm_charttz")).TX(1, 70000, tp_single, 2).ok);
    EXPECT_EQ(meter::meter_link().failure_count(), 2);
    EXPECT_THROW(qt.TX(1, 70000, tp_single, 2), LinkError);
    EXPECT_EQ(meter::meter_link().failure_count(), 2);
}

TEST_F(LinkSimTest, BadRepliesEndAnAttemptAtOnce)
{
    // The setting window's form with a time-out no machine takes for three
    // bad replies, so that an attempt that waited for it shows.
    LinkEndpoint ep(QStringLiteral("frm_chartzd"), 20000, ReadForm::A);
    for (Fault f : {Fault{Fault::BadCrc}, Fault{Fault::WrongStation}, Fault{Fault::Exception, 2}}) {
        // Each on a line of its own: a read that another station answered
        // leaves its frames on the line for their time, to take their own
        // replies should they still come.
        link_->close_port();
        sim_.clear_log();
        sim_.set_fault(f);
        meter::meter_link().set_failure_count(0);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(ep.TX(1, 30, tp_single, 66).ok) << f.kind;
        EXPECT_LT(clock.elapsed(), 20000) << f.kind;  // one time-out would be 20000
        EXPECT_EQ(sim_.requests().size(), 3u) << f.kind;
        EXPECT_EQ(ep.reply_state(), reply_bad) << f.kind;
        EXPECT_EQ(meter::meter_link().failure_count(), 1) << f.kind;
    }
    // Only the first attempt fails: the read succeeds on the second.
    sim_.clear_faults();
    sim_.clear_log();
    sim_.fault_at(1, {Fault::BadCrc});
    meter::meter_link().set_failure_count(0);
    EXPECT_TRUE(ep.TX(1, 30, tp_single, 66).ok);
    EXPECT_EQ(sim_.requests().size(), 2u);
    EXPECT_EQ(meter::meter_link().failure_count(), 0);

    // A short reply waits for the time-out, then counts as bad.
    sim_.set_fault({Fault::ShortReply, 5});
    EXPECT_FALSE(LinkEndpoint(QStringLiteral("t"), 150, ReadForm::C).TX(1, 30, tp_single, 66).ok);
    EXPECT_EQ(meter::meter_link().failure_count(), 1);
}

// A NaN or an infinity in a float reply is no measurement: the read fails
// and is counted, as a damaged reply is, and the status line says why.
TEST_F(LinkSimTest, AValueTheMeterCannotHaveMeasuredFailsTheRead)
{
    LinkEndpoint ep = LinkEndpoint::for_window(QStringLiteral("frm_main"));
    const float kInf = std::numeric_limits<float>::infinity();
    for (float v : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf}) {
        sim_.with_model([v](metersim::MeterModel& m) { m.set_float(0, 34, v); });
        sim_.clear_log();
        meter::meter_link().set_failure_count(0);
        const ReadResult r = ep.TX(1, reg::steady_block_a, tp_single, 66);
        EXPECT_FALSE(r.ok) << v;
        EXPECT_EQ(r.size(), 1) << v;  // the empty reply, nothing of the frame
        EXPECT_EQ(ep.reply_state(), reply_bad) << v;
        EXPECT_EQ(meter::meter_link().failure_count(), 1) << v;
        EXPECT_EQ(meter::meter_link().last_failure(),
                  "通讯口1（" + sim_.device() + "）通讯失败：仪表应答数值无效") << v;
        EXPECT_EQ(sim_.requests().size(), 1u) << v;
        // Integers of the same registers are values.
        EXPECT_TRUE(ep.TX(1, reg::steady_block_a, tp_integer, 8).ok) << v;
    }
    sim_.with_model([](metersim::MeterModel& m) { m.set_float(0, 34, 230.5f); });
    EXPECT_TRUE(ep.TX(1, reg::steady_block_a, tp_single, 66).ok);
    EXPECT_EQ(meter::meter_link().last_failure(), QString());
}

TEST_F(LinkSimTest, FailurePromptComesBeforeTheReadAndCancelStopsAll)
{
    LinkEndpoint ep(QStringLiteral("frm_main"), 100, ReadForm::A);
    std::vector<QString> events;
    ep.lamp = [&](int s) { events.push_back(QStringLiteral("lamp %1").arg(s)); };
    link_->hide_busy = [&] { events.push_back(QStringLiteral("hide, frames %1").arg(sim_.requests().size())); };
    link_->show_busy = [&] { events.push_back(QStringLiteral("show")); };
    sim_.set_fault({Fault::NoReply});

    meter::meter_link().set_failure_count(4);
    EXPECT_FALSE(ep.TX(1, 30, tp_single, 66).ok);
    EXPECT_EQ(meter::meter_link().failure_count(), 5);
    EXPECT_TRUE(dialogs_.messages().empty());

    events.clear();
    dialogs_.push(Answer::Ok);
    EXPECT_FALSE(ep.TX(1, 30, tp_single, 66).ok);
    ASSERT_EQ(dialogs_.messages().size(), 1u);
    EXPECT_EQ(dialogs_.messages()[0], QStringLiteral("通讯失败：5次,继续吗？"));
    EXPECT_EQ(dialogs_.last()->buttons, Buttons::OkCancel);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], QStringLiteral("hide, frames 3"));  // prompt before this read's frames
    EXPECT_EQ(events[1], QStringLiteral("lamp 1"));
    EXPECT_EQ(events[2], QStringLiteral("show"));
    EXPECT_EQ(events[3], QStringLiteral("lamp 3"));
    EXPECT_EQ(meter::meter_link().failure_count(), 6);

    meter::meter_link().set_failure_count(11);
    sim_.clear_log();
    dialogs_.push(Answer::Cancel);
    const ReadResult r = ep.TX(1, 30, tp_single, 66);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(meter::meter_link().failure_count(), -1);
    EXPECT_EQ(dialogs_.messages().back(), QStringLiteral("通讯失败：11次,继续吗？"));
    const auto shown = dialogs_.messages().size();
    EXPECT_FALSE(ep.TX(1, 30, tp_single, 66).ok);
    EXPECT_EQ(dialogs_.messages().size(), shown);
    EXPECT_TRUE(sim_.requests().empty());
}

TEST_F(LinkSimTest, ReportReadsReleaseAndPassErrorsOn)
{
    LinkEndpoint bg = LinkEndpoint::for_window(QStringLiteral("frm_bglx"));
    EXPECT_TRUE(bg.TX(1, 30, tp_single, 60).ok);
    sim_.set_fault({Fault::NoReply});
    EXPECT_FALSE(LinkEndpoint(QStringLiteral("frm_bglx"), 100, ReadForm::B).TX(1, 30, tp_single, 60).ok);
    const QString release = meter::hex(write_frame(1, 0, 0, 2));
    const QString read = meter::hex(read_frame(1, 30, 60));
    EXPECT_EQ(received(), (QStringList{read, release, read, release}));
    EXPECT_EQ(meter::meter_link().failure_count(), 1);

    // A refused report read sends nothing, not even the release.
    sim_.clear_log();
    meter::meter_link().set_failure_count(-1);
    EXPECT_TRUE(bg.TX(1, 30, tp_single, 60).refused);
    EXPECT_TRUE(sim_.requests().empty());

    // A port that cannot be opened: forms B and C raise it, form A counts it.
    meter::meter_link().set_failure_count(0);
    settings_->set_port_device(1, temp_path(QStringLiteral("no-such-tty")));
    EXPECT_THROW(bg.TX(1, 30, tp_single, 60), LinkError);
    EXPECT_THROW(LinkEndpoint::for_window(QStringLiteral("frm_qt")).TX(1, 6, tp_single, 14), LinkError);
    EXPECT_EQ(meter::meter_link().failure_count(), 0);
    EXPECT_FALSE(LinkEndpoint::for_window(QStringLiteral("frm_xb")).TX(1, 30, tp_single, 2).ok);
    EXPECT_EQ(meter::meter_link().failure_count(), 1);
    EXPECT_THROW(bg.para_set(0, 0, 2), LinkError);
}

TEST_F(LinkSimTest, ParameterWindowWritesSayWhatHappened)
{
    LinkEndpoint qt(QStringLiteral("frm_qt"), 150, ReadForm::C);
    EXPECT_TRUE(qt.para_set(QStringLiteral("设置额定电压"), 10, 380.0, 4));
    EXPECT_TRUE(qt.para_set(QStringLiteral("锁定数据"), 0, 128, 2));
    sim_.set_fault({Fault::NoEcho});
    EXPECT_FALSE(qt.para_set(QStringLiteral("锁定数据"), 0, 128, 2));
    EXPECT_THROW(qt.para_set(QStringLiteral("设置线制"), 1, 65536, 2), LinkError);
    EXPECT_EQ(dialogs_.messages(), (std::vector<QString>{QStringLiteral("设置额定电压:设置成功！"),
                                                         QStringLiteral("锁定数据:设置失败！")}));
    float rated = 0;
    sim_.with_model([&](metersim::MeterModel& m) { rated = m.get_float(0, 10); });
    EXPECT_EQ(rated, 380.0f);
    EXPECT_EQ(received()[0], QStringLiteral("01 16 00 0A 00 02 04 00 00 BE 43 A3 9E"));
    EXPECT_EQ(received().size(), 3);  // the value that cannot be built sends nothing
    EXPECT_EQ(meter::meter_link().failure_count(), 0);
}

TEST_F(LinkSimTest, ClockSettingSendsOneReadingOfTheClock)
{
    LinkEndpoint qt = LinkEndpoint::for_window(QStringLiteral("frm_qt"));
    const QDateTime at(QDate(2009, 12, 31), QTime(23, 59, 58));
    EXPECT_TRUE(set_meter_clock(qt, [&] { return at; }));
    EXPECT_EQ(received(), QStringList{QStringLiteral("01 16 00 16 00 06 06 09 12 31 23 59 58 B3 3B")});
    EXPECT_EQ(dialogs_.messages().back(), QStringLiteral("校准时间:成功!"));
    QByteArray bcd;
    sim_.with_model([&](metersim::MeterModel& m) { bcd = m.clock_bcd(); });
    EXPECT_EQ(meter::hex(bcd), QStringLiteral("09 12 31 23 59 58"));

    boxes_.station = QStringLiteral("x");
    EXPECT_FALSE(set_meter_clock(qt, [&] { return at; }));
    EXPECT_EQ(dialogs_.messages().back(), QStringLiteral("台位号无效：“x”"));
}

TEST_F(LinkSimTest, OneExchangeAtATime)
{
    LinkEndpoint main_ep = LinkEndpoint::for_window(QStringLiteral("frm_main"));
    LinkEndpoint other = LinkEndpoint::for_window(QStringLiteral("frm_chartzd"));
    sim_.fault_at(1, {Fault::Hold});  // the reply waits for the other window's tries
    QString refused;
    ReadResult inner;
    QTimer during;
    during.setInterval(0);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!sim_.holding()) return;
        during.stop();
        try {
            other.para_set(0, 32, 2);
        } catch (const LinkBusy& e) {
            refused = e.text();
        }
        inner = other.TX(1, 30, tp_single, 2);
        sim_.release_held();
    });
    during.start();
    const ReadResult r = main_ep.TX(1, 30, tp_single, 66);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(refused, QStringLiteral("另一次通讯正在进行，本次通讯被拒绝"));
    EXPECT_TRUE(inner.refused);
    EXPECT_EQ(meter::meter_link().failure_count(), 0);
    EXPECT_EQ(received(), QStringList{QStringLiteral("01 03 00 1E 00 42 A5 FD")});
    const QStringList log = sim_.log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains(QStringLiteral(" RX ")));
    EXPECT_TRUE(log[1].contains(QStringLiteral(" TX ")));
}

TEST_F(LinkSimTest, AReplyOnThePortWhenTheTimeOutIsHandledCounts)
{
    // On a loaded machine the reply can land after the program last looked
    // at the port and before it handles the time-out. Staged with a chain of
    // queued calls, which run ahead of timers: once the meter has the request
    // (its reply 1600 ms late) one call outwaits the 1000 ms time-out, the
    // next holds the program until the reply is on the port (seen through a
    // second descriptor, which takes nothing), and the time-out comes next.
    const int peek = ::open(QFile::encodeName(sim_.device()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peek, 0);
    LinkEndpoint ep(QStringLiteral("t"), 1000, ReadForm::A);
    const std::function<bool()> exchanges[] = {
        [&] { return ep.para_set(0, codes::lock_page_0, 2); },  // a write has one attempt
        [&] { return ep.TX(1, 30, tp_single, 66).ok; },
    };
    for (const auto& exchange : exchanges) {
        sim_.clear_log();
        sim_.fault_at(1, {Fault::Delay, 1600});
        QObject context;
        bool outwaited = false, reply_waited = false, done = false;
        std::function<void()> step = [&] {
            if (done) return;
            if (outwaited) {
                pollfd p{peek, POLLIN, 0};
                reply_waited = ::poll(&p, 1, 10000) == 1;
                done = true;
                return;
            }
            if (link_->in_flight() && !sim_.requests().empty()) {
                QThread::msleep(1000 + 100);
                outwaited = true;
            }
            QMetaObject::invokeMethod(&context, step, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(&context, step, Qt::QueuedConnection);
        EXPECT_TRUE(exchange());
        done = true;
        EXPECT_TRUE(reply_waited);
        EXPECT_EQ(ep.reply_state(), reply_good_state);
        EXPECT_EQ(sim_.requests().size(), 1u);
        EXPECT_EQ(meter::meter_link().failure_count(), 0);
        // The reply taken was the one owed: the next read gets its own.
        EXPECT_EQ(link_->frames_on_line(), 0);
        const ReadResult next = ep.TX(1, 100, tp_single, 66);
        ASSERT_TRUE(next.ok) << qPrintable(next.error);
        EXPECT_EQ(next.single(0), 100.0f);
    }
    ::close(peek);
}

namespace {
// A meter that answers every read of register 154 some time after a
// window's 1000 ms time-out: in turn (nothing else answered meanwhile), or
// going on with the requests that follow. Its neighbours 156 and 158 are
// answered 200 ms after their requests, so that a late reply lands while a
// neighbour's read waits.
struct Lateness {
    Fault::Kind kind;
    int ms;
};
void PrintTo(const Lateness& l, std::ostream* os) { *os << (l.kind == Fault::Late ? "late" : "delay") << l.ms; }
std::string lateness_name(const ::testing::TestParamInfo<Lateness>& i)
{
    return std::string(i.param.kind == Fault::Late ? "GoingOn" : "InTurn") + std::to_string(i.param.ms) + "ms";
}
constexpr int late_reg = 154;

class LateRegister : public LinkSimTest, public ::testing::WithParamInterface<Lateness> {
protected:
    void SetUp() override
    {
        LinkSimTest::SetUp();
        sim_.fault_reads_of(late_reg, {GetParam().kind, GetParam().ms});
        for (const int reg : {156, 158}) sim_.fault_reads_of(reg, {Fault::Late, 200});
    }
    // A read the link vouches for holds its own register's value; one in
    // doubt (a late reply beyond the line's bound came while it waited)
    // counts for nothing, as in a job. A read fails only where that may be.
    void expect_own_value(LinkEndpoint& ep, int reg, bool may_fail)
    {
        const RunMark mark = link_->mark();
        const ReadResult r = ep.TX(1, reg, tp_single, 2);
        const bool vouched = link_->vouch(mark, ep.timeout_ms()) == Vouch::Vouched;
        if (r.ok && vouched && r.single(0) != static_cast<float>(reg) && beyond_the_bound_out_of_turn()) {
            // The case no rule tells apart: a reply later than the line's
            // bound comes while a read of its shape waits, and that read's
            // own reply comes after the read that vouches. Its proof follows.
            ++named_case_values_;
            proofs_owed_ = link_->proofs() + 1;
        } else if (r.ok && vouched) {
            EXPECT_EQ(r.single(0), static_cast<float>(reg)) << "read of " << reg;
        } else if (!r.ok)
            EXPECT_TRUE(may_fail) << "read of " << reg << ": " << qPrintable(r.error);
    }
    // The neighbours are read until the meter has sent every reply it
    // owed for the late register, and twice more.
    void read_neighbours_until_all_replies_are_out(LinkEndpoint& ep)
    {
        int after = 0;
        for (int n = 0; n < 500 && after < 2 && !HasFailure(); ++n) {
            if (late_replies_out()) ++after;
            expect_own_value(ep, n % 2 ? 156 : 158, false);
        }
        EXPECT_EQ(after, 2);
        EXPECT_EQ(link_->frames_on_line(), 0);
        EXPECT_GE(link_->proofs(), proofs_owed_) << "a value taken in the named case is proven wrong afterwards";
    }
    // Late by more than the two time-outs a frame stays on the line, from a
    // meter that answers the reads after it first.
    bool beyond_the_bound_out_of_turn() const { return GetParam().kind == Fault::Late && GetParam().ms > 2000; }
    int named_case_values_ = 0;
    std::uint64_t proofs_owed_ = 0;
    bool late_replies_out() const
    {
        // A meter answering in turn has sent them once it answered another;
        // one going on owes nothing once its late replies are out (a
        // neighbour's read has had its own late reply when it returns).
        return GetParam().kind != Fault::Late || sim_.owes_nothing();
    }
};
}  // namespace

TEST_P(LateRegister, ItsLateRepliesAreNeverTakenForTheReadsThatFollow)
{
    LinkEndpoint ep = LinkEndpoint::for_window(QStringLiteral("frm_chartbx"));
    ASSERT_EQ(ep.timeout_ms(), 1000);
    expect_own_value(ep, 152, false);
    // Three attempts outlast the late reply: the late register's value is
    // had, from whichever attempt's turn it comes in.
    expect_own_value(ep, late_reg, false);
    // From now on only the replies it still owes are late: a neighbour's
    // read in a span that holds the late register would be late itself,
    // and the meter would never have sent them all. Beyond the line's
    // bound out of turn the neighbours answer at once: a late reply taken
    // for a neighbour's read (the case no rule tells apart) is followed by
    // that read's own reply, the proof; were each neighbour answered after
    // the read that vouches it, every read would take the one before's
    // reply in turn, the same case again and again.
    sim_.clear_faults();
    if (!beyond_the_bound_out_of_turn())
        for (const int reg : {156, 158}) sim_.fault_reads_of(reg, {Fault::Late, 200});
    read_neighbours_until_all_replies_are_out(ep);
    if (!beyond_the_bound_out_of_turn()) EXPECT_EQ(named_case_values_, 0);
}

INSTANTIATE_TEST_SUITE_P(Meters, LateRegister,
                         ::testing::Values(Lateness{Fault::Delay, 1200}, Lateness{Fault::Delay, 1500},
                                           Lateness{Fault::Delay, 2500}, Lateness{Fault::Late, 1200},
                                           Lateness{Fault::Late, 1500}, Lateness{Fault::Late, 2500}),
                         lateness_name);

class LateRegisterSingleAttempt : public LateRegister {};

TEST_P(LateRegisterSingleAttempt, AnUnansweredReadLeavesNoReplyForTheNextRead)
{
    // One attempt, nothing heard by its time-out: the next read of the same
    // length waits for the line to have been quiet for one more time-out.
    LinkEndpoint ep(QStringLiteral("t"), 1000, ReadForm::C);
    expect_own_value(ep, late_reg, true);
    read_neighbours_until_all_replies_are_out(ep);
    expect_own_value(ep, late_reg, true);
    read_neighbours_until_all_replies_are_out(ep);
}

INSTANTIATE_TEST_SUITE_P(Meters, LateRegisterSingleAttempt,
                         ::testing::Values(Lateness{Fault::Delay, 1500}, Lateness{Fault::Late, 1500}),
                         lateness_name);

TEST_F(LinkSimTest, PacedMeterTakesTheWireTime)
{
    boxes_.baud = QStringLiteral("115200");
    sim_.set_pacing(115200);
    LinkEndpoint ep(QStringLiteral("t"), 1000, ReadForm::C);
    QElapsedTimer clock;
    clock.start();
    const ReadResult r = ep.TX(1, 30, tp_single, 66);
    EXPECT_TRUE(r.ok);
    EXPECT_GE(clock.elapsed(), 20 + 12);  // the pause, then 145 bytes at 10 bits each

    boxes_.baud = QStringLiteral("fast");  // a settings text the port refuses
    EXPECT_THROW(ep.TX(1, 30, tp_single, 66), LinkError);
    EXPECT_FALSE(LinkEndpoint(QStringLiteral("a"), 100, ReadForm::A).TX(1, 30, tp_single, 66).ok);
    EXPECT_EQ(meter::meter_link().failure_count(), 1);
}
