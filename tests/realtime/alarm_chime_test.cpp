// The alarm chime: its two tones, their order and lengths, the repetition
// by Timer3, and that no step of it ever waits. The tests step the chime's
// timers themselves (as their time coming would), so what they see does not
// depend on the machine's speed.
#include "platform/beeper.h"
#include "realtime/alarm_chime.h"
#include "support/fixtures.h"
#include "support/handler_waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimerEvent>
#include <gtest/gtest.h>

using realtime::AlarmChime;

namespace {

using Events = std::vector<std::pair<double, int>>;
const std::pair<double, int> tone1{698.46, 350}, tone2{587.33, 180}, off{0, 0};

// One tick of t, delivered as its time coming delivers it.
void step(QTimer& t)
{
    ASSERT_TRUE(t.isActive()) << qPrintable(t.objectName());
    QTimerEvent e(t.timerId());
    QCoreApplication::sendEvent(&t, &e);
}

void finish_chime(AlarmChime& c)
{
    step(c.steps());
    step(c.steps());
}

class AlarmChimeTest : public ::testing::Test {
protected:
    RecordingBeeper beeper_;
    AlarmChime chime_{nullptr, &beeper_};
    testing_support::HandlerWaits waits_{&chime_.timer3(), &chime_.steps()};
};

}  // namespace

// Tone 1 at once, tone 2 when tone 1's time is up, then the speaker off:
// each step returns with its tone sounding, none waits for it.
TEST_F(AlarmChimeTest, TheTonesFollowEachOtherOnTheChimesTimerAndNoStepWaits)
{
    waits_.during([&] { chime_.alarm_chime(); });  // the alarm stage's call
    EXPECT_EQ(beeper_.events, (Events{tone1}));
    EXPECT_TRUE(chime_.playing());
    ASSERT_TRUE(chime_.steps().isActive());
    EXPECT_EQ(chime_.steps().interval(), 350);
    EXPECT_EQ(chime_.steps().timerType(), Qt::PreciseTimer);  // never before its time
    step(chime_.steps());
    EXPECT_EQ(beeper_.events, (Events{tone1, tone2}));
    EXPECT_EQ(chime_.steps().interval(), 180);
    step(chime_.steps());
    EXPECT_EQ(beeper_.events, (Events{tone1, tone2, off}));
    EXPECT_FALSE(chime_.playing());
    EXPECT_FALSE(chime_.steps().isActive());
    EXPECT_EQ(waits_.handled, 3);
    EXPECT_EQ(waits_.waits(), 0);
}

// The repetition begins once the first chime has ended; then every tick of
// Timer3 (800 ms) starts a chime and returns with its first tone sounding,
// and a tick that comes while a chime plays adds none.
TEST_F(AlarmChimeTest, TimerThreeRepeatsTheChimeAfterTheFirstAndEachTickReturnsAtOnce)
{
    chime_.alarm_chime();
    chime_.start_repeat();
    EXPECT_TRUE(chime_.repeating());
    EXPECT_FALSE(chime_.timer3().isActive());  // not into the first chime's tones
    finish_chime(chime_);
    ASSERT_TRUE(chime_.timer3().isActive());
    EXPECT_EQ(chime_.timer3().interval(), 800);
    for (int k = 0; k < 3; ++k) {
        step(chime_.timer3());
        EXPECT_EQ(beeper_.events.back(), tone1) << k;
        const std::size_t n = beeper_.events.size();
        step(chime_.timer3());
        EXPECT_EQ(beeper_.events.size(), n) << k;
        finish_chime(chime_);
        EXPECT_EQ(beeper_.events.back(), off) << k;
    }
    EXPECT_EQ(beeper_.events.size(), 12u);
    EXPECT_EQ(waits_.handled, 2 + 3 * 4);
    EXPECT_EQ(waits_.waits(), 0);
    // A poll's alarm stage while the repetition runs keeps its beat.
    chime_.alarm_chime();
    chime_.start_repeat();
    EXPECT_TRUE(chime_.timer3().isActive());
    chime_.stop_repeat();
    EXPECT_FALSE(chime_.repeating());
    finish_chime(chime_);
    EXPECT_FALSE(chime_.timer3().isActive());
}

// The sound switched off while the first chime plays (the icon's click):
// the tone sounding is silenced at once, the chime's second tone still
// plays at its time, and the repetition never begins.
TEST_F(AlarmChimeTest, SoundOffDuringTheFirstChimeSilencesItsToneAndNoRepetitionFollows)
{
    chime_.alarm_chime();
    chime_.start_repeat();
    chime_.stop_repeat();
    chime_.speaker_off();
    EXPECT_EQ(beeper_.events, (Events{tone1, off}));
    EXPECT_FALSE(chime_.repeating());
    finish_chime(chime_);
    EXPECT_EQ(beeper_.events, (Events{tone1, off, tone2, off}));
    EXPECT_FALSE(chime_.repeating());
    EXPECT_FALSE(chime_.timer3().isActive());
}

// Left to its own timers, as in the program: the same tones in the same
// order, the first repeat after the first chime, and no step waits.
TEST_F(AlarmChimeTest, OnItsOwnTimersTheChimeRepeatsWithoutAWait)
{
    chime_.alarm_chime();
    chime_.start_repeat();
    QElapsedTimer t;
    t.start();
    while (beeper_.offs < 2 && t.elapsed() < 10000) testing_support::pump(5);
    chime_.stop_repeat();
    while (chime_.playing() && t.elapsed() < 10000) testing_support::pump(5);
    ASSERT_GE(beeper_.events.size(), 6u);
    EXPECT_EQ(Events(beeper_.events.begin(), beeper_.events.begin() + 6),
              (Events{tone1, tone2, off, tone1, tone2, off}));
    EXPECT_GE(waits_.handled, 5);  // four steps, one tick of Timer3
    EXPECT_EQ(waits_.waits(), 0);
}

// Stretched for a test, the tones and the repetition keep their proportions.
TEST_F(AlarmChimeTest, ATimeScaleStretchesTheTonesAndTheRepetition)
{
    chime_.set_time_scale(10);
    chime_.alarm_chime();
    chime_.start_repeat();
    EXPECT_EQ(chime_.steps().interval(), 3500);
    finish_chime(chime_);
    EXPECT_EQ(beeper_.tones, (Events{{698.46, 3500}, {587.33, 1800}}));
    EXPECT_EQ(chime_.timer3().interval(), 8000);
    chime_.stop_repeat();
}
