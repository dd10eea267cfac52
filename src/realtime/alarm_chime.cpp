#include "realtime/alarm_chime.h"

#include "platform/app_state.h"
#include "platform/beeper.h"

#include <QTimer>

namespace realtime {

AlarmChime::AlarmChime(QObject* parent, Beeper* beeper) : QObject(parent), beeper_(beeper)
{
    timer3_.setObjectName(QStringLiteral("Timer3"));
    timer3_.setInterval(kRepeatMs);
    connect(&timer3_, &QTimer::timeout, this, &AlarmChime::alarm_chime);
}

Beeper* AlarmChime::beeper() const { return beeper_ ? beeper_ : app().beeper; }

void AlarmChime::alarm_chime()
{
    if (playing_)
        return;
    if (holds_ > 0) {
        pending_ = true;
        return;
    }
    playing_ = true;
    if (Beeper* b = beeper()) {
        b->tone(kTone1Hz, kTone1Ms);
        b->tone(kTone2Hz, kTone2Ms);
        b->off();
    }
    playing_ = false;
}

void AlarmChime::end_hold()
{
    if (holds_ > 0 && --holds_ == 0 && pending_) {
        // From the event loop, after the holder's own work: a tick that
        // falls due during the tones then polls inside their waits.
        QTimer::singleShot(0, this, [this] {
            if (!pending_ || holds_ > 0) return;  // dropped, or held again
            pending_ = false;
            alarm_chime();
        });
    }
}

void AlarmChime::speaker_off()
{
    if (Beeper* b = beeper())
        b->off();
}

}  // namespace realtime
