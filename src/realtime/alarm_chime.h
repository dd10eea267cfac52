#pragma once
// The two-tone alarm chime on the PC speaker, repeated by Timer3 every
// 800 ms while polls keep finding new violations.
//
// A chime is a sequence that a timer steps through: tone 1 at once, tone 2
// when tone 1's time is up, the speaker off when tone 2's is. No step
// waits or runs the event loop, so a chime that starts inside someone
// else's wait (Timer3 ticking while a job waits for the meter's reply)
// returns at once and that wait goes on as if no chime sounded.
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

    // Starts tone 1 and returns; tone 2 and the speaker's off follow on the
    // step timer. A chime asked for while one plays (a Timer3 tick or a
    // poll during it) is dropped: the one playing already sounds the alarm.
    void alarm_chime();
    // Silences the tone sounding now. A tone of the chime still to come
    // plays at its time, as the speaker's port switched off between a
    // chime's tones would have it.
    void speaker_off();
    bool playing() const { return step_ != Step::Idle; }

    // Timer3. The repetition starts once the chime playing now has ended
    // (at once when none plays): its first tick comes a whole interval
    // after that chime, never into its tones.
    QTimer& timer3() { return timer3_; }
    void start_repeat();
    void stop_repeat();
    bool repeating() const { return timer3_.isActive() || repeat_after_chime_; }

    // The timer that steps a chime from tone to tone.
    QTimer& steps() { return steps_; }
    // Tests stretch the tones and the repetition (1.0: as they are).
    void set_time_scale(double scale);

private:
    enum class Step { Idle, Tone1, Tone2 };
    void step();
    int scaled(int ms) const;
    Beeper* beeper() const;

    Beeper* beeper_;
    QTimer timer3_;
    QTimer steps_;
    Step step_ = Step::Idle;
    bool repeat_after_chime_ = false;
    double scale_ = 1.0;
};

}  // namespace realtime
