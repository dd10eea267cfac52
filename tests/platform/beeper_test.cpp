// The beeper stand-ins: the recording backend, and the PC speaker that is
// silent without a device but still waits its tone out.
#include "platform/beeper.h"
#include "platform/wait.h"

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
}

TEST(Beeper, SilentSpeakerWaitsAndKeepsEventsFlowing)
{
    PcSpeakerBeeper b(QStringLiteral("/nonexistent/pcspkr"));
    EXPECT_FALSE(b.present());
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    QElapsedTimer t;
    t.start();
    b.tone(440, 60);
    b.off();
    EXPECT_GE(t.elapsed(), 60);
    EXPECT_TRUE(ticked);
}

TEST(Wait, PumpWaitLastsMoreThanAsked)
{
    for (int ms : {0, 25}) {
        QElapsedTimer t;
        t.start();
        platform::pump_wait(ms);
        EXPECT_GT(t.elapsed(), ms);
        EXPECT_LT(t.elapsed(), ms + 50);
    }
}
