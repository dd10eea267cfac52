// The count of replies the meter still owes, on a clock the test owns.
#include "link/owed_replies.h"

#include <gtest/gtest.h>

using meter::OwedReplies;

namespace {
QByteArray bytes(int n, char fill = 0x01) { return QByteArray(n, fill); }
// An exception reply: station, function | 0x80, code, CRC.
const QByteArray exception_reply = QByteArray::fromHex("0183043102");
}  // namespace

TEST(OwedReplies, RepliesCompleteTheOldestFirstWhateverTheChunks)
{
    OwedReplies o(100);
    o.sent(0, 9, 1000);
    o.sent(1040, 9, 1000);
    o.received(1200, bytes(4));
    EXPECT_EQ(o.count(), 2);
    o.received(1201, bytes(7));  // the rest of the first and two of the second
    EXPECT_EQ(o.count(), 1);
    o.received(1300, bytes(7));
    EXPECT_TRUE(o.empty());
    o.received(1400, bytes(20));  // owed to nobody
    EXPECT_TRUE(o.empty());
    o.sent(1500, 9, 1000);
    o.sent(1600, 9, 1000);
    o.received(1610, exception_reply + bytes(9));  // an exception reply is 5 bytes long
    EXPECT_TRUE(o.empty());
}

TEST(OwedReplies, AMeterSeenLateIsWaitedForAtItsPaceInTurn)
{
    OwedReplies o(100);
    o.sent(0, 9, 1000);
    EXPECT_EQ(o.oldest_due(9), 1100);  // an unknown meter: its time-out and the grace
    o.sent(1040, 9, 1000);  // the next attempt
    o.received(1200, bytes(9));  // the first attempt's answer, 1.2 s after it
    EXPECT_EQ(o.slowest_ms(), 1200);
    // The second attempt's answer comes in turn, once the first is out:
    // from 1200, the slowest answer and a quarter more.
    EXPECT_EQ(o.oldest_due(9), 1200 + 1500 + 100);
    o.received(2400, bytes(9));
    EXPECT_TRUE(o.empty());
    // What was learnt holds for the next late answer; a new line forgets it.
    o.sent(5000, 9, 1000);
    EXPECT_EQ(o.oldest_due(9), 5000 + 1500 + 100);
    o.forget();
    EXPECT_TRUE(o.empty());
    o.sent(6000, 9, 1000);
    EXPECT_EQ(o.oldest_due(9), 7100);
}

TEST(OwedReplies, AReplyNeverHeardGivesTheLineATimeOutOfQuietBeforeAReplyOfItsLength)
{
    OwedReplies o(100);
    o.sent(0, 9, 2000);
    o.nothing_heard();
    EXPECT_EQ(o.oldest_due(9), 4100);  // a read's value would pass for the next read's
    EXPECT_EQ(o.oldest_due(8), 2100);  // an echo cannot: it is not waited for longer
    o.give_up_oldest();
    EXPECT_TRUE(o.empty());

    // A reply that stopped short is done with; so is one given up on.
    o.sent(0, 9, 1000);
    o.sent(10, 9, 1000);
    o.received(500, bytes(3));
    o.cut_short(1000);
    EXPECT_EQ(o.count(), 1);
    o.received(1100, bytes(9));
    EXPECT_TRUE(o.empty());
}
