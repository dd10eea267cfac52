// The beeper stand-ins: the recording backend, and the PC speaker that is
// silent without a device; and the pauses that keep the windows alive.
#include "platform/beeper.h"
#include "platform/wait.h"
#include "support/handler_waits.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Beeper, RecordingBeeperKeepsEveryTone)
{
    RecordingBeeper b;
    b.tone(880, 200);
    b.tone(660.5, 300);
    b.off();
    EXPECT_EQ(b.tones, (std::vector<std::pair<double, int>>{{880, 200}, {660.5, 300}}));
    EXPECT_EQ(b.offs, 1);
    EXPECT_EQ(b.events, (std::vector<std::pair<double, int>>{{880, 200}, {660.5, 300}, {0, 0}}));
}

// The speaker of a machine without a sound device: a tone returns at once,
// having run no event loop, so a tone asked for inside another wait costs
// that wait nothing.
TEST(Beeper, SilentSpeakerNeverWaits)
{
    PcSpeakerBeeper b(QStringLiteral("/nonexistent/pcspkr"));
    EXPECT_FALSE(b.present());
    testing_support::HandlerWaits waits({});
    waits.during([&] {
        b.tone(440, 60);
        b.tone(587.33, 180);
        b.off();
    });
    EXPECT_EQ(waits.waits(), 0);
}

TEST(Wait, PumpWaitLastsMoreThanAsked)
{
    // More than asked on the nanosecond clock, not a whole millisecond more.
    for (int ms : {0, 1, 25}) {
        QElapsedTimer t;
        t.start();
        platform::pump_wait(ms);
        EXPECT_GT(t.nsecsElapsed(), qint64(ms) * 1000000) << ms;
        EXPECT_LT(t.elapsed(), ms + 1000) << ms;  // a wait that never ends, not its pace
    }
}

TEST(Wait, PumpWaitRunsTheEventsThatComeDuringIt)
{
    int ticks = 0;
    QTimer::singleShot(5, [&] { ++ticks; });
    QTimer::singleShot(15, [&] { ++ticks; });
    platform::pump_wait(20);
    EXPECT_EQ(ticks, 2);
}
