// How the link files what the meter sends: each reply by its shape to the
// frame on the line it answers, whenever it comes; when a frame leaves the
// line; and the frames nothing asked for, which are proofs.
#include "link/frames.h"
#include "link/frames_on_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

using namespace meter;
using State = FramesOnLine::State;

namespace {
constexpr int T = 100;  // the time-out of every attempt here, ms

QByteArray h(const char* text) { return from_hex(QString::fromLatin1(text)); }
std::uint8_t u8(char c) { return static_cast<std::uint8_t>(c); }
// The bytes `head` (each taken as a byte), then `body`, then their CRC.
QByteArray framed(std::initializer_list<int> head, const QByteArray& body = {})
{
    QByteArray f;
    for (const int b : head) f.append(char(b));
    f += body;
    append_crc(f);
    return f;
}

// A read reply of `registers` 16-bit values, each byte `fill`.
QByteArray read_reply(int registers, char fill, int station = 1)
{
    return framed({station, fn_read, 2 * registers & 0xFF}, QByteArray(2 * registers, fill));
}
QByteArray echo_of(const QByteArray& write) { return framed({}, write.left(6)); }
// Code 2: the meter has no such register.
QByteArray exception_of(int fn, int station = 1) { return framed({station, fn | 0x80, 2}); }
QByteArray bad_crc(QByteArray f)
{
    f[f.size() - 1] = char(f[f.size() - 1] ^ 0x5A);
    return f;
}

// The shape of a request's reply, as the link gives it (values of tp 2).
FramesOnLine::Shape shape(const QByteArray& request)
{
    if (u8(request[1]) == fn_write) return FramesOnLine::reply_shape(request, echo_length);
    return FramesOnLine::reply_shape(request, read_reply_length(tp_integer, u8(request[4]) << 8 | u8(request[5])));
}

const QByteArray read_a = read_frame(1, 10, 1);   // its reply: 7 bytes
const QByteArray read_a2 = read_frame(1, 10, 2);  // read_a's span of a register more: 9 bytes
const QByteArray read_c = read_frame(1, 30, 1);   // another request of read_a's shape
const QByteArray read_b = read_frame(1, 20, 2);   // of read_a2's shape
const QByteArray reply_a = read_reply(1, 'a');
const QByteArray reply_b = read_reply(2, 'b');
const QByteArray write_0 = write_frame(1, 0, 128, tp_integer);
const QByteArray write_1 = write_frame(1, 1, 5, tp_integer);

using Taken = std::vector<std::pair<std::uint64_t, QByteArray>>;

struct Line {
    FramesOnLine frames;
    Taken taken;  // what on_take told, in turn
    Line()
    {
        frames.on_take = [this](std::uint64_t sent, const QByteArray& reply) { taken.emplace_back(sent, reply); };
    }
    void send(const QByteArray& request, std::int64_t at, int timeout = T)
    {
        frames.sent(request, shape(request), at, timeout);
    }
    void exchange(const QByteArray& request, std::int64_t at, int timeout = T)
    {
        frames.begin_exchange();
        send(request, at, timeout);
    }
    // An exchange sent at `at` that ended unanswered a time-out later: its
    // frame stays on the line.
    void given_up(const QByteArray& request, std::int64_t at)
    {
        exchange(request, at);
        frames.end_exchange(at + T);
    }
    void come(std::int64_t at, const QByteArray& bytes) { frames.received(at, bytes); }
    bool on(const QByteArray& request, std::int64_t now) const
    {
        return frames.occupied_until(shape(request), now).has_value();
    }
};
}  // namespace

TEST(FramesOnLine, AReplyAnswersItsFrameWheneverItComesWhileTheFrameIsOnTheLine)
{
    enum Then { Awaited, TimedOut, Ended, OtherAwaited };
    struct Case {
        const char* what;
        Then then;  // what became of read_a's exchange before its reply came
        std::vector<std::pair<std::int64_t, QByteArray>> bursts;
    };
    const Case cases[] = {
        {"in time", Awaited, {{40, reply_a}}},
        {"late, after its attempt timed out", TimedOut, {{150, reply_a}}},
        {"late, just before its frame leaves the line", Ended, {{204, reply_a}}},
        {"out of turn, while another exchange is awaited", OtherAwaited, {{130, reply_a}}},
        {"in three bursts", Awaited, {{40, reply_a.left(2)}, {41, reply_a.mid(2, 3)}, {42, reply_a.mid(5)}}},
        {"behind noise that starts no frame", Awaited, {{40, h("FF 00") + reply_a}}},
        {"behind noise that looks like the head of a longer frame", Awaited, {{40, h("01 03 FF")}, {45, reply_a}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Line l;
        l.exchange(read_a, 0);
        if (c.then != Awaited) EXPECT_FALSE(l.frames.attempt_timed_out());
        if (c.then == Ended || c.then == OtherAwaited) l.frames.end_exchange(100);
        if (c.then == OtherAwaited) l.exchange(read_b, 110);
        for (std::size_t k = 0; k + 1 < c.bursts.size(); ++k) {
            l.come(c.bursts[k].first, c.bursts[k].second);
            EXPECT_EQ(l.frames.state(), State::Waiting);
        }
        const std::int64_t at = c.bursts.back().first;
        l.come(at, c.bursts.back().second);

        EXPECT_EQ(l.frames.proofs(), 0u);
        EXPECT_FALSE(l.on(read_a, at));  // its reply took it off the line
        EXPECT_EQ(l.frames.takes(), 1u);
        EXPECT_EQ(l.frames.last_taken(shape(read_a)), 1u);
        const bool answers = c.then == Awaited || c.then == TimedOut;
        EXPECT_EQ(l.frames.state(), answers ? State::Answered : State::Waiting);
        EXPECT_EQ(l.taken, answers ? (Taken{{1, reply_a}}) : Taken{});
        if (answers) EXPECT_EQ(l.frames.reply(), reply_a);
        if (c.then == OtherAwaited) {
            l.come(140, reply_b);
            EXPECT_EQ(l.taken, (Taken{{2, reply_b}}));
            EXPECT_EQ(l.frames.proofs(), 0u);
        }
    }
}

TEST(FramesOnLine, AFrameGivenUpLeavesTheLineATimeOutAfterItsExchangeReadsAndWritesAlike)
{
    struct Case {
        const char* what;
        QByteArray request, reply;
        int timeout;
        std::int64_t end, leaves;  // max(sent + 2T, end + T) + T/20, sent at 0
    };
    const Case cases[] = {
        {"a read ended at its time-out", read_a, reply_a, 100, 100, 205},
        {"a read ended after later attempts", read_a, reply_a, 100, 300, 405},
        {"a write ended at its time-out", write_0, echo_of(write_0), 105, 105, 215},
        {"a write ended at once", write_0, echo_of(write_0), 1000, 50, 2050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool write = u8(c.request[1]) == fn_write;
        const FramesOnLine::Shape s = shape(c.request);
        // reply_at: when its reply comes, after the exchange ended.
        const auto run = [&](std::int64_t reply_at) {
            Line l;
            l.exchange(c.request, 0, c.timeout);
            EXPECT_TRUE(l.on(c.request, 1'000'000));  // as long as it is awaited
            l.frames.end_exchange(c.end);
            EXPECT_EQ(l.frames.occupied_until(s, c.end), c.leaves);
            EXPECT_EQ(l.frames.occupied_until(s, c.leaves - 1), c.leaves);
            EXPECT_EQ(l.frames.occupied_until(s, c.leaves), std::nullopt);
            EXPECT_EQ(l.frames.on_line(c.leaves - 1), 1);
            EXPECT_EQ(l.frames.on_line(c.leaves), 0);
            EXPECT_EQ(l.frames.writes_leave_by(c.end), write ? c.leaves : c.end);
            EXPECT_EQ(l.frames.writes_leave_by(c.leaves), c.leaves);
            l.come(reply_at, c.reply);
            EXPECT_EQ(l.frames.on_line(reply_at), 0);
            EXPECT_EQ(l.frames.writes_leave_by(reply_at), reply_at);
            return l.frames.proofs();
        };
        EXPECT_EQ(run(c.leaves - 1), 0u) << "its reply, the last moment it is owed";
        EXPECT_EQ(run(c.leaves), 1u) << "a reply once it has left the line";
    }
}

TEST(FramesOnLine, FramesNothingAskedForAreProofs)
{
    using Answered = std::vector<std::pair<QByteArray, QByteArray>>;
    struct Case {
        const char* what;
        Answered before;       // exchanges answered in turn, request and reply
        QByteArray awaited;    // the request then sent, if any
        std::vector<QByteArray> come;
        std::uint64_t proofs;
    };
    const QByteArray excepted = exception_of(fn_read);
    const Case cases[] = {
        {"a reply of no shape on the line", {}, read_a, {reply_b}, 1},
        {"a repeat of the reply taken last is let go", {{read_a, reply_a}}, {}, {reply_a}, 0},
        {"a repeat of a reply taken before the last", {{read_a, reply_a}, {read_b, reply_b}}, {}, {reply_a}, 1},
        {"a repeat where two replies of its shape came alike", {{read_a, reply_a}, {read_a, reply_a}}, {}, {reply_a},
         1},
        {"an echo of no write on the line", {}, write_0, {echo_of(write_1)}, 1},
        {"a second reply for a frame an exception reply answered", {}, read_a, {excepted, reply_a}, 1},
        {"a damaged second reply for a frame an exception reply answered", {}, read_a, {excepted, bad_crc(reply_a)}, 1},
    };
    for (const Case& c : cases) {
        Line l;
        std::int64_t at = 0;
        for (const auto& [request, reply] : c.before) {
            l.exchange(request, at);
            l.come(at + 5, reply);
            l.frames.end_exchange(at + 5);
            at += 10;
        }
        if (!c.awaited.isEmpty()) l.exchange(c.awaited, at);
        for (const QByteArray& bytes : c.come) l.come(at += 5, bytes);
        EXPECT_EQ(l.frames.proofs(), c.proofs) << c.what;
    }
}

TEST(FramesOnLine, AnExceptionReplyAnswersTheOldestFrameOfItsFunctionWhenOneExchangeCouldHaveIt)
{
    // read_a's exchange given up, then exchanges of these, each given up
    // but the last.
    const auto later = [](std::vector<QByteArray> requests) {
        return [requests](Line& l) {
            std::int64_t at = T;
            for (const QByteArray& r : requests) {
                l.frames.end_exchange(at);
                l.exchange(r, at += 10);
            }
        };
    };
    struct Case {
        const char* what;
        std::function<void(Line&)> then;  // after read_a went out at 0
        std::uint8_t fn;                  // of the exception reply, at 150
        std::uint64_t proofs;
        State state;
        std::uint64_t proofs_after;  // once read_a's own reply came too
    };
    const Case cases[] = {
        {"reads of the awaited exchange alone", [](Line& l) { l.send(read_a2, 110); }, fn_read, 0, State::Damaged, 1},
        {"reads of two exchanges", later({read_b}), fn_read, 1, State::Damaged, 1},
        {"a write's, beside a read of an earlier exchange", later({write_0}), fn_write, 0, State::Damaged, 0},
        {"a read's, for an earlier exchange while a write is awaited", later({write_0}), fn_read, 0, State::Waiting, 1},
        {"a read's, reads of two earlier exchanges while a write is awaited", later({read_b, write_0}), fn_read, 1,
         State::Waiting, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Line l;
        l.exchange(read_a, 0);
        c.then(l);
        l.come(150, exception_of(c.fn));
        EXPECT_EQ(l.frames.proofs(), c.proofs);
        EXPECT_EQ(l.frames.state(), c.state);
        l.come(160, reply_a);
        EXPECT_EQ(l.frames.proofs(), c.proofs_after);
    }
}

// Two attempts of one read on the line; the meter answers the first with an
// exception and the second in full. The full reply is the second attempt's
// own: it answers the read, and is no proof (a meter busy once must not
// have the job read again or fail with 仪表应答有误).
TEST(FramesOnLine, AReplyGoesToAnAttemptWithNoExceptionBeforeAnExceptedOne)
{
    Line l;
    l.exchange(read_a, 0);
    EXPECT_FALSE(l.frames.attempt_timed_out());
    l.send(read_a, 100);
    l.come(150, exception_of(fn_read));
    EXPECT_EQ(l.frames.state(), State::Damaged);
    l.come(160, reply_a);
    EXPECT_EQ(l.frames.proofs(), 0u);
    EXPECT_EQ(l.frames.state(), State::Answered);
}

TEST(FramesOnLine, ADamagedReplyEndsTheFrameItCanOnlyBelongTo)
{
    // An echo whose register bytes are garbled (its CRC no longer matches).
    QByteArray garbled = echo_of(write_0);
    garbled[3] = char(garbled[3] ^ 0x07);
    struct Case {
        const char* what;
        QByteArray earlier;  // given up at 0
        QByteArray awaited;  // sent at 110
        QByteArray bytes;    // at 130
        std::vector<QByteArray> gone, kept;
        State state;
    };
    const Case cases[] = {
        {"a read's reply with a bad CRC, awaited", {}, read_a, bad_crc(reply_a), {read_a}, {}, State::Damaged},
        {"a read's reply with a bad CRC, of an earlier exchange", read_a, read_b, bad_crc(reply_a), {read_a}, {read_b},
         State::Waiting},
        {"an echo garbled where it names the register, the one write on the line", {}, write_0, garbled, {write_0},
         {}, State::Damaged},
        {"an echo garbled where it names the register, two writes on the line", write_0, write_1, garbled, {},
         {write_0, write_1}, State::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Line l;
        if (!c.earlier.isEmpty()) l.given_up(c.earlier, 0);
        l.exchange(c.awaited, 110);
        l.come(130, c.bytes);
        for (const QByteArray& r : c.gone) EXPECT_FALSE(l.on(r, 130)) << qPrintable(hex(r));
        for (const QByteArray& r : c.kept) EXPECT_TRUE(l.on(r, 130)) << qPrintable(hex(r));
        EXPECT_EQ(l.frames.state(), c.state);
        EXPECT_EQ(l.frames.proofs(), 0u);
    }
}

TEST(FramesOnLine, AFrameFromAnotherStationIsNoReply)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool some_came;  // attempt_timed_out(): bytes came, but no reply
        State state;
    };
    const Case cases[] = {
        {"nothing", {}, false, State::Waiting},
        {"another station's shorter reply", read_reply(1, 'x', 2), true, State::Waiting},
        {"another station's exception reply", exception_of(fn_read, 2), true, State::Waiting},
        {"another station's reply as long as the one awaited", read_reply(2, 'x', 2), true, State::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Line l;
        l.exchange(read_b, 0);
        l.come(40, c.bytes);
        EXPECT_EQ(l.frames.state(), c.state);
        EXPECT_EQ(l.frames.attempt_timed_out(), c.some_came);
        EXPECT_EQ(l.frames.proofs(), 0u);
        EXPECT_TRUE(l.on(read_b, 40));
        l.send(read_b, 100);  // the next attempt starts afresh
        EXPECT_EQ(l.frames.state(), State::Waiting);
        EXPECT_FALSE(l.frames.attempt_timed_out());
        l.come(150, reply_b);  // a reply still answers the read
        EXPECT_EQ(l.taken, (Taken{{1, reply_b}}));
    }
}

TEST(FramesOnLine, ARequestIsSentAgainOnlyWhereEachFrameOfItsShapeIsAnAttemptOfTheAwaitedExchangeWithItsBytes)
{
    struct Case {
        const char* what;
        QByteArray earlier;  // given up at 0
        bool begun;          // another exchange awaited since
        QByteArray awaited;  // sent at 110
        bool only;           // for read_a at 150
    };
    const Case cases[] = {
        {"its own attempt", {}, true, read_a, true},
        {"another request of its shape in its exchange", {}, true, read_c, false},
        {"the same request of an earlier exchange", read_a, true, {}, false},
        {"its own attempt once its exchange ended", read_a, false, {}, false},
    };
    for (const Case& c : cases) {
        Line l;
        if (!c.earlier.isEmpty()) l.given_up(c.earlier, 0);
        if (c.begun) l.frames.begin_exchange();
        if (!c.awaited.isEmpty()) l.send(c.awaited, 110);
        ASSERT_TRUE(l.on(read_a, 150)) << c.what;
        EXPECT_EQ(l.frames.only_this_request(shape(read_a), read_a, 150), c.only) << c.what;
    }
}

namespace {
// A read of 130 registers: 260 data bytes, more than its one-byte count
// holds (it says 4).
const QByteArray read_long = read_frame(1, 100, 130);
QByteArray long_reply()
{
    QByteArray data;
    for (int k = 0; k < 260; ++k) data.append(char(k));
    return framed({1, fn_read, 4}, data);
}
}  // namespace

TEST(FramesOnLine, AReadReplyOfMoreThan255DataBytesIsKnownByTheLengthItsFrameAwaits)
{
    Line l;
    l.exchange(read_long, 0);
    ASSERT_EQ(shape(read_long).length, 265);
    const QByteArray r = long_reply();
    l.come(40, r.left(100));
    EXPECT_EQ(l.frames.state(), State::Waiting);
    l.come(45, r.mid(100));
    EXPECT_EQ(l.frames.state(), State::Answered);
    EXPECT_EQ(l.frames.reply(), r);
    EXPECT_EQ(l.frames.proofs(), 0u);
}

// A long read given up stays on the line; a read of 2 registers of another
// exchange has a shape of its own (9 bytes), and its reply's byte count (4)
// is the long one's low byte: whole and good, it is the short read's reply,
// not the head of a 265-byte one.
TEST(FramesOnLine, AShortReplyIsTakenBesideALongReadWhoseByteCountItShares)
{
    Line l;
    l.given_up(read_long, 0);
    l.exchange(read_b, 110);
    l.come(130, reply_b);
    EXPECT_EQ(l.frames.state(), State::Answered);
    EXPECT_EQ(l.frames.proofs(), 0u);
}

// Behind noise a reply of more than 255 data bytes is found by the length
// its frame on the line awaits, not thrown away with the noise.
TEST(FramesOnLine, ALongReplyIsFoundBehindNoise)
{
    Line l;
    l.exchange(read_long, 0);
    l.come(40, h("FF 00") + long_reply());
    EXPECT_EQ(l.frames.state(), State::Answered);
    EXPECT_EQ(l.frames.reply(), long_reply());
}

TEST(FramesOnLine, ForgetClearsEverythingOfTheOldLine)
{
    Line l;
    l.exchange(read_a, 0);
    l.come(10, reply_a);
    l.frames.end_exchange(10);
    l.exchange(write_0, 20);
    l.come(30, echo_of(write_0).left(3));  // half an echo
    ASSERT_EQ(l.frames.writes_leave_by(30), std::numeric_limits<std::int64_t>::max());

    l.frames.forget();
    EXPECT_EQ(l.frames.on_line(30), 0);
    EXPECT_FALSE(l.on(write_0, 30));
    EXPECT_EQ(l.frames.writes_leave_by(30), 30);
    EXPECT_EQ(l.frames.last_taken(shape(read_a)), 0u);
    EXPECT_EQ(l.frames.last_input_at(), 0);
    EXPECT_EQ(l.frames.state(), State::Waiting);

    l.exchange(read_b, 40);
    EXPECT_FALSE(l.frames.attempt_timed_out()) << "the half echo is not the new attempt's";
    l.come(50, reply_a);  // the old line's last reply once more: owed to nothing here
    EXPECT_EQ(l.frames.proofs(), 1u);
}
