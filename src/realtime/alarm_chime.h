#pragma once
// The two-tone alarm chime on the PC speaker, repeated by Timer3 every
// 800 ms while polls keep finding new violations.
#include <QObject>
#include <QTimer>

class Beeper;

namespace realtime {

constexpr double kTone1Hz = 698.46;
constexpr int kTone1Ms = 350;
constexpr double kTone2Hz = 587.33;
constexpr int kTone2Ms = 180;
constexpr int kRepeatMs = 800;

class AlarmChime : public QObject {
    Q_OBJECT
public:
    // beeper null: app().beeper at each use (may be none: silence).
    explicit AlarmChime(QObject* parent = nullptr, Beeper* beeper = nullptr);

    // Plays tone 1, tone 2, then switches the speaker off; waits meanwhile
    // keeping the windows alive. A chime asked for while one plays (a Timer3
    // tick or a poll handled during the wait) is dropped: the one playing
    // already sounds the alarm. One asked for while the chime is held plays
    // from the event loop once the last hold ends.
    void alarm_chime();
    void speaker_off();
    bool playing() const { return playing_; }

    // While a hold stands the chime does not play: an inspection tick holds
    // it across its exchanges, so that no tone wait (its own alarm's or
    // Timer3's) runs inside the tick and keeps the next tick from its time.
    void hold() { ++holds_; }
    void end_hold();
    bool held() const { return holds_ > 0; }

    // Timer3.
    QTimer& timer3() { return timer3_; }
    void start_repeat() { timer3_.start(); }
    // Also drops a chime that a hold keeps back: the alarm it sounded is over.
    void stop_repeat()
    {
        timer3_.stop();
        pending_ = false;
    }
    bool repeating() const { return timer3_.isActive(); }

private:
    Beeper* beeper() const;
    Beeper* beeper_;
    QTimer timer3_;
    bool playing_ = false;
    int holds_ = 0;
    bool pending_ = false;  // asked for during a hold
};

}  // namespace realtime
