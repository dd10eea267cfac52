#include "realtime/alarm_chime.h"

#include "platform/app_state.h"
#include "platform/beeper.h"

#include <cmath>

namespace realtime {

AlarmChime::AlarmChime(QObject* parent, Beeper* beeper) : QObject(parent), beeper_(beeper)
{
    timer3_.setObjectName(QStringLiteral("Timer3"));
    timer3_.setInterval(kRepeatMs);
    connect(&timer3_, &QTimer::timeout, this, &AlarmChime::alarm_chime);
    steps_.setObjectName(QStringLiteral("chime_steps"));
    steps_.setSingleShot(true);
    steps_.setTimerType(Qt::PreciseTimer);  // a tone lasts at least its time
    connect(&steps_, &QTimer::timeout, this, &AlarmChime::step);
}

Beeper* AlarmChime::beeper() const { return beeper_ ? beeper_ : app().beeper; }

int AlarmChime::scaled(int ms) const { return static_cast<int>(std::lround(ms * scale_)); }

void AlarmChime::set_time_scale(double scale)
{
    scale_ = scale;
    timer3_.setInterval(scaled(kRepeatMs));
}

void AlarmChime::alarm_chime()
{
    if (playing())
        return;
    step_ = Step::Tone1;
    if (Beeper* b = beeper())
        b->tone(kTone1Hz, scaled(kTone1Ms));
    steps_.start(scaled(kTone1Ms));
}

void AlarmChime::step()
{
    // The beeper is looked up at each step: the one a chime began on may
    // have been replaced since.
    Beeper* b = beeper();
    if (step_ == Step::Tone1) {
        step_ = Step::Tone2;
        if (b) b->tone(kTone2Hz, scaled(kTone2Ms));
        steps_.start(scaled(kTone2Ms));
        return;
    }
    step_ = Step::Idle;
    if (b) b->off();
    if (repeat_after_chime_) {
        repeat_after_chime_ = false;
        timer3_.start();
    }
}

void AlarmChime::start_repeat()
{
    if (timer3_.isActive())
        return;  // already repeating: its beat stays as it is
    if (playing())
        repeat_after_chime_ = true;
    else
        timer3_.start();
}

void AlarmChime::stop_repeat()
{
    timer3_.stop();
    repeat_after_chime_ = false;
}

void AlarmChime::speaker_off()
{
    if (Beeper* b = beeper())
        b->off();
}

}  // namespace realtime
