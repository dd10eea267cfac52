// Which request each frame answers, on a clock the test owns.
#include "link/reply_ledger.h"

#include "link/frames.h"

#include <gtest/gtest.h>

using meter::ReplyLedger;
using Verdict = ReplyLedger::Verdict;

namespace {

// A read request of two registers and its reply holding `tag` (9 bytes).
QByteArray request(int reg, int count = 2) { return meter::read_frame(1, reg, static_cast<std::uint8_t>(count)); }
QByteArray reply(char tag, int count = 2)
{
    QByteArray r;
    r.append('\1').append('\3').append(static_cast<char>(2 * count));
    r.append(QByteArray(2 * count, tag));
    meter::append_crc(r);
    return r;
}
QByteArray echo_of(const QByteArray& write)
{
    QByteArray e = write.left(6);
    meter::append_crc(e);
    return e;
}
constexpr int T = 1000;

// One attempt of a read of reg at `at`.
void send_read(ReplyLedger& l, std::int64_t at, int reg, int count = 2)
{
    l.begin_exchange(request(reg, count), 5 + 2 * count);
    ASSERT_LE(l.clear_at(at), at) << "the line is not clear at " << at;
    l.attempt_sent(at, T);
}

// A read of register 30 whose first attempt is lost on the line and whose
// retry is answered at once with reply('a'); the exchange is left open.
void lost_then_answered(ReplyLedger& l)
{
    l.begin_exchange(request(30), 9);
    l.attempt_sent(0, T);
    l.tick(T);
    l.attempt_sent(T + 40, T);
    l.received(T + 42, reply('a'));
}

}  // namespace

TEST(ReplyLedger, FramesThatComeTogetherAreSplitAndFiledInTurn)
{
    // An answer late beyond every attempt of a read: the meter answers in
    // turn, so the three attempts' replies come in one burst, and then the
    // next read's own.
    ReplyLedger l(100);
    l.begin_exchange(request(154), 9);
    l.attempt_sent(0, T);
    l.tick(T);
    EXPECT_EQ(l.verdict(), Verdict::None);
    l.attempt_sent(T + 40, T);
    l.tick(2 * T + 40);
    l.attempt_sent(2 * T + 100, T);
    l.received(2500, reply('b') + reply('b').left(4));
    // The first of the burst is the read's own (any attempt's answer is).
    EXPECT_EQ(l.verdict(), Verdict::Good);
    EXPECT_EQ(l.taken(), reply('b'));
    l.received(2501, reply('b').mid(4) + reply('b'));
    l.end_exchange();
    EXPECT_EQ(l.owed(), 0);
    EXPECT_EQ(l.proofs(), 0u);
    EXPECT_GT(l.pace_ms(), 2000) << "too late for the newest attempt: an earlier one answered late";
}

TEST(ReplyLedger, RepliesAreGivenUpTogetherAndTheLastOfALateBurstIsTheNextReadsOwn)
{
    ReplyLedger l(100);
    send_read(l, 0, 152);
    l.received(5, reply('a'));
    l.end_exchange();
    // A read of which nothing is heard in three attempts.
    l.begin_exchange(request(154), 9);
    l.attempt_sent(100, T);
    l.tick(1100);
    l.attempt_sent(1140, T);
    l.tick(2140);
    l.attempt_sent(2200, T);
    l.tick(3200);
    EXPECT_EQ(l.verdict(), Verdict::None);
    l.end_exchange();
    EXPECT_EQ(l.owed(), 3);
    // The next read of that length waits until the newest is due, and,
    // as the meter was answering just before, one time-out more.
    l.begin_exchange(request(156), 9);
    EXPECT_EQ(l.clear_at(3220), 2200 + T + 100 + T);
    l.tick(2200 + T + 100 + T);
    EXPECT_EQ(l.owed(), 0) << "given up together, none before the newest was due";
    EXPECT_EQ(l.ghosts(), 3);
    l.attempt_sent(4320, T);
    // The meter was stalled: the three replies come, then the read's own.
    l.received(5000, reply('b') + reply('b'));
    EXPECT_EQ(l.verdict(), Verdict::Settling);
    l.received(5001, reply('b'));
    l.received(5002, reply('c'));
    EXPECT_EQ(l.verdict(), Verdict::Good) << "the fourth of four is the read's own";
    EXPECT_EQ(l.taken(), reply('c'));
    l.end_exchange();

    // A burst shorter than owed: once the line is quiet for a prompt
    // answer's time, the last frame is the read's own.
    l.begin_exchange(request(158), 9);
    for (int a = 0; a < 3; ++a) {
        l.attempt_sent(6000 + a * 1100, T);
        l.tick(6000 + a * 1100 + T);
    }
    l.end_exchange();
    l.begin_exchange(request(160), 9);
    const std::int64_t go = l.clear_at(7020);
    l.tick(go);
    l.attempt_sent(go, T);
    l.received(go + 300, reply('d'));
    l.received(go + 301, reply('e'));
    EXPECT_EQ(l.verdict(), Verdict::Settling);
    l.tick(go + 301 + l.prompt_ms());
    EXPECT_EQ(l.verdict(), Verdict::Good);
    EXPECT_EQ(l.taken(), reply('e'));
    EXPECT_EQ(l.ghosts(), 0);
    EXPECT_EQ(l.proofs(), 0u);
}

TEST(ReplyLedger, APromptAnswerAfterARetryIsNoProofOfASlowMeter)
{
    ReplyLedger l(100);
    lost_then_answered(l);
    ASSERT_EQ(l.verdict(), Verdict::Good);
    l.end_exchange();
    EXPECT_EQ(l.pace_ms(), 0);
    // The other attempt's reply, if the first was the late one, would
    // follow at once: the next read of that length waits no longer.
    l.begin_exchange(request(32), 9);
    EXPECT_EQ(l.clear_at(T + 62), T + 42 + l.prompt_ms());
    l.tick(T + 42 + l.prompt_ms());
    EXPECT_EQ(l.owed(), 0);
    l.attempt_sent(T + 42 + l.prompt_ms(), T);
    l.received(T + 45 + l.prompt_ms(), reply('b'));
    EXPECT_EQ(l.verdict(), Verdict::Good) << "other bytes cannot be the other attempt's reply";
    l.end_exchange();
    // The other attempt's reply, if it still comes, is known by its bytes.
    l.received(T + 900, reply('a'));
    EXPECT_EQ(l.proofs(), 0u);
    EXPECT_EQ(l.ghosts(), 0);
}

TEST(ReplyLedger, AStragglerKnownByItsBytesIsNotTakenByTheReadThatWaits)
{
    ReplyLedger l(100);
    lost_then_answered(l);  // prompt: the first attempt taken for lost
    l.end_exchange();
    const std::int64_t next = T + 42 + l.prompt_ms();
    send_read(l, next, 32);
    // It was late after all: its second reply comes while the next read waits.
    l.received(next + 300, reply('a'));
    EXPECT_EQ(l.verdict(), Verdict::Waiting) << "the straggler's bytes are not the next read's reply";
    l.received(next + 320, reply('b'));
    ASSERT_EQ(l.verdict(), Verdict::Good);
    EXPECT_EQ(l.taken(), reply('b'));
    l.end_exchange();
    EXPECT_EQ(l.proofs(), 0u);
}

TEST(ReplyLedger, TheSameReadAfterALostRequestIsTakenAtOnce)
{
    ReplyLedger l(100);
    lost_then_answered(l);
    l.end_exchange();
    const std::int64_t next = T + 42 + l.prompt_ms();
    send_read(l, next, 30);
    // The bytes the lost attempt's straggler would bring are this read's
    // values too: nothing to wait for.
    l.received(next + 3, reply('a'));
    ASSERT_EQ(l.verdict(), Verdict::Good);
    EXPECT_EQ(l.taken(), reply('a'));
    l.end_exchange();
    l.received(next + 10, reply('a'));  // had it been the straggler, the read's own
    EXPECT_EQ(l.proofs(), 0u);
    EXPECT_EQ(l.owed() + l.ghosts(), 0);
}

TEST(ReplyLedger, AnAnswerSoonAfterAThirdAttemptIsTheFirstsLateOne)
{
    // Replies lately took 200 ms; the answer comes 400 ms after the third
    // attempt, so the first was answered 2.6 s late rather than two lost.
    ReplyLedger l(100);
    for (int k = 0; k < 3; ++k) {
        send_read(l, 300 * k, 100 + 2 * k);
        l.received(300 * k + 200, reply('a'));
        l.end_exchange();
    }
    l.begin_exchange(request(154), 9);
    l.attempt_sent(1000, T);
    l.tick(2000);
    l.attempt_sent(2050, T);
    l.tick(3050);
    l.attempt_sent(3200, T);
    l.received(3600, reply('b'));
    ASSERT_EQ(l.verdict(), Verdict::Good);
    l.end_exchange();
    EXPECT_GT(l.pace_ms(), 2000);
    // The other two answers come in turn, each as late: the next read of
    // that length waits for them.
    l.begin_exchange(request(156), 9);
    EXPECT_GT(l.clear_at(3620), 3600 + T);
}

TEST(ReplyLedger, AMeterSeenLateIsWaitedForAtABoundedPaceUntilItAnswersPromptlyAgain)
{
    ReplyLedger l(100);
    l.begin_exchange(request(154), 9);
    l.attempt_sent(0, T);
    l.tick(T);
    l.attempt_sent(T + 40, T);
    l.received(1200, reply('b'));  // the first attempt's answer, 1.2 s after it
    ASSERT_EQ(l.verdict(), Verdict::Good);
    l.end_exchange();
    EXPECT_EQ(l.pace_ms(), 1200);
    // The second attempt's answer comes in turn, at that pace.
    l.begin_exchange(request(156), 9);
    EXPECT_EQ(l.clear_at(1220), 1200 + 1500 + 100);
    l.received(2400, reply('b'));
    EXPECT_EQ(l.clear_at(2400), 2400);
    l.tick(2400);
    l.attempt_sent(2400, T);
    l.received(2410, reply('c'));
    EXPECT_EQ(l.taken(), reply('c'));
    l.end_exchange();

    // Three prompt answers and the pace is forgotten.
    send_read(l, 3000, 158);
    l.received(3010, reply('d'));
    l.end_exchange();
    EXPECT_GT(l.pace_ms(), 0);
    send_read(l, 3100, 160);
    l.received(3110, reply('e'));
    l.end_exchange();
    EXPECT_EQ(l.pace_ms(), 0);

    // However late an answer, the pace stretches a wait by three time-outs
    // at most.
    l.begin_exchange(request(154), 9);
    l.attempt_sent(4000, T);
    l.tick(5000);
    l.end_exchange();
    l.received(4000 + 15 * T, reply('b'));
    EXPECT_EQ(l.pace_ms(), 3 * T);
}

TEST(ReplyLedger, ASilentMeterIsNotWaitedForBeyondTheGrace)
{
    ReplyLedger l(100);
    l.begin_exchange(meter::write_frame(1, 0, 128, 2), 8);  // the lock, unanswered
    l.attempt_sent(0, T);
    l.tick(T);
    l.end_exchange();
    // Three attempts of a read, 20, 40 and 60 ms after the one before
    // ended; the next read 20 ms after the last.
    std::int64_t start = T + 20;
    for (int k = 0; k < 3; ++k) {
        l.begin_exchange(request(30), 9);
        // Not after the unanswered lock; after an unanswered read, only
        // until its last attempt's grace has passed.
        EXPECT_EQ(l.clear_at(start), k == 0 ? start : start + 80) << "read " << k;
        start = l.clear_at(start);
        l.tick(start);
        for (int a = 0; a < 3; ++a) {
            l.attempt_sent(start, T);
            l.tick(start + T);
            start += T + 20 * (a + 2);
        }
        start -= 80 - 20;
        EXPECT_EQ(l.verdict(), Verdict::None);
        l.end_exchange();
    }
    EXPECT_EQ(l.proofs(), 0u);
}

TEST(ReplyLedger, AFrameOwedToNobodyIsProofButARepeatOfTheLastReplyIsNot)
{
    ReplyLedger l(100);
    send_read(l, 0, 30);
    l.received(2, reply('a'));
    l.end_exchange();
    l.received(40, reply('a'));  // the same bytes again
    EXPECT_EQ(l.proofs(), 0u);
    send_read(l, 60, 32);
    // A copy of an earlier reply comes first and is taken; the read's own
    // follows in the same bytes read: the taking was wrong.
    l.received(61, reply('a') + reply('b'));
    EXPECT_EQ(l.proofs(), 1u);
    EXPECT_EQ(l.verdict(), Verdict::Bad);
    l.end_exchange();
    // After a proof the line is kept quiet for a prompt answer's time.
    l.begin_exchange(request(34), 9);
    EXPECT_GE(l.clear_at(62), 61 + l.prompt_ms());
    // Between exchanges: a frame nobody is owed.
    l.tick(200);
    l.received(300, reply('z'));
    EXPECT_EQ(l.proofs(), 2u);
}

TEST(ReplyLedger, EchoesNameTheirRegisterAndWritesKeepWhatOwedReadsNeed)
{
    ReplyLedger l(100);
    send_read(l, 0, 152);
    l.received(2, reply('a'));
    l.end_exchange();
    // A read of which nothing is heard, then a write: the write goes at
    // once (its echo cannot pass for a read's reply)...
    l.begin_exchange(request(154), 9);
    l.attempt_sent(10, T);
    l.tick(10 + T);
    l.end_exchange();
    const QByteArray release = meter::write_frame(1, 0, 0, 2);
    l.begin_exchange(release, 8);
    EXPECT_EQ(l.clear_at(1040), 1040);
    l.attempt_sent(1040, T);
    // ...its echo may come after the read's own time is up...
    l.received(1160, echo_of(release));
    l.tick(1160);
    EXPECT_EQ(l.verdict(), Verdict::Good);
    l.end_exchange();
    // ...and the read still owed keeps the next read of its length waiting.
    l.begin_exchange(request(156), 9);
    EXPECT_EQ(l.clear_at(1170), 10 + T + 100 + T);
    l.received(1500, reply('b'));  // the late reply, in the quiet
    EXPECT_EQ(l.clear_at(1500), 1500);
    EXPECT_EQ(l.proofs(), 0u);

    // An echo naming a register nobody wrote is owed to nobody.
    ReplyLedger m(100);
    m.begin_exchange(release, 8);
    m.attempt_sent(0, T);
    m.received(10, echo_of(meter::write_frame(1, 6, 1, 2)));
    EXPECT_EQ(m.verdict(), Verdict::Bad);
    EXPECT_EQ(m.proofs(), 1u);
}

TEST(ReplyLedger, TheOneEchoAfterAnUnheardWriteOfAnotherValueToItsRegisterIsNotTakenForItsOwn)
{
    // A write of 400 to register 10 hears nothing by its time-out; the same
    // register is then written again. The echo names register and count, not
    // the value, so an echo that comes alone may be the first write's: the
    // write is not done until it is sent again.
    const QByteArray first = meter::write_frame(1, 10, 400, 2);
    struct Row {
        const char* name;
        QByteArray again;     // the second write
        bool own_echo_comes;  // after the first's late echo
        Verdict verdict;
    };
    const Row rows[] = {
        {"another value, its own echo lost", meter::write_frame(1, 10, 380, 2), false, Verdict::Bad},
        {"another value, both echoes come", meter::write_frame(1, 10, 380, 2), true, Verdict::Good},
        {"the same value: either echo says the meter holds it", first, false, Verdict::Good},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ReplyLedger l(100);
        l.begin_exchange(first, 8);
        l.attempt_sent(0, T);
        l.tick(T);
        EXPECT_EQ(l.verdict(), Verdict::None);
        l.end_exchange();
        l.begin_exchange(r.again, 8);
        const std::int64_t go = l.clear_at(T + 10);
        l.tick(go);
        l.attempt_sent(go, T);
        l.received(go + 50, echo_of(first));  // the first write's, late
        if (r.own_echo_comes) l.received(go + 60, echo_of(r.again));
        l.tick(go + 1000);
        EXPECT_EQ(l.verdict(), r.verdict);
        EXPECT_EQ(l.echo_in_doubt(), r.verdict == Verdict::Bad);
        if (l.echo_in_doubt()) {
            // Sent again, the write is answered by its own echo.
            l.attempt_sent(go + 1020, T);
            l.received(go + 1030, echo_of(r.again));
            EXPECT_EQ(l.verdict(), Verdict::Good);
        }
        EXPECT_EQ(l.proofs(), 0u);
        l.end_exchange();
    }
}

namespace {
// A line at 9600 baud (17 bytes of a request and its reply: about 18 ms)
// that has carried n reads of register 30, each answered after answer_ms.
ReplyLedger line_at_9600(int n, int answer_ms)
{
    ReplyLedger l(100);
    l.set_baud(9600);
    for (int k = 0; k < n; ++k) {
        send_read(l, 1000 * k, 30);
        l.received(1000 * k + answer_ms, reply('a'));
        l.end_exchange();
    }
    return l;
}
// A read of register 32 sent once the line is clear after `at`, answered 1 ms later.
Verdict answered_at_once(ReplyLedger& l, std::int64_t at)
{
    l.begin_exchange(request(32), 9);
    const std::int64_t go = l.clear_at(at);
    l.attempt_sent(go, T);
    l.received(go + 1, reply('q'));
    const Verdict v = l.verdict();
    l.end_exchange();
    return v;
}
}  // namespace

TEST(ReplyLedger, OnAPacedLineAReplyFasterThanTheWireIsNotTheRequestsOwn)
{
    ReplyLedger l = line_at_9600(4, 20);
    EXPECT_EQ(answered_at_once(l, 4000), Verdict::Bad);
    EXPECT_EQ(l.proofs(), 1u);
    // As fast again after the proof's quiet: the prompt answers only looked
    // paced (a loaded machine), and the line is held to its baud no more.
    EXPECT_EQ(answered_at_once(l, 5000), Verdict::Good);
    EXPECT_EQ(answered_at_once(l, 5100), Verdict::Good);
    EXPECT_EQ(l.proofs(), 1u);

    // Answers that took a meter's delay, far beyond the wire's time, do not
    // show the wire's pace.
    ReplyLedger slow = line_at_9600(6, 150);
    EXPECT_EQ(answered_at_once(slow, 6000), Verdict::Good);
    EXPECT_EQ(slow.proofs(), 0u);

    // A line that carries bytes faster than the wire would is not held to
    // it: a meter's own delay made short exchanges look paced.
    ReplyLedger fast(100);
    fast.set_baud(9600);
    send_read(fast, 0, 30);
    fast.received(15, reply('a'));  // 15 ms, the wire's 18 would be paced
    fast.end_exchange();
    send_read(fast, 100, 32, 60);
    fast.received(115, reply('b', 60));  // 133 bytes in 15 ms
    EXPECT_EQ(fast.verdict(), Verdict::Good);
    fast.end_exchange();
    EXPECT_EQ(answered_at_once(fast, 200), Verdict::Good);
    EXPECT_EQ(fast.proofs(), 0u);
}
