#pragma once
// The PC speaker. tone() starts a tone and returns at once: nothing waits
// for a tone, so a tone asked for inside someone else's wait (a meter
// reply's) never holds that wait up. Whoever plays a sequence of tones
// steps through it on a timer of its own.
#include <QString>
#include <QTimer>
#include <utility>
#include <vector>

class Beeper {
public:
    virtual ~Beeper() = default;
    // Sounds hz for ms milliseconds from now, then the speaker is quiet
    // again by itself; the next tone() or off() ends it sooner.
    virtual void tone(double hz, int ms) = 0;
    virtual void off() = 0;
};

// The Linux PC-speaker input device (EV_SND / SND_TONE). Without one, or
// without the right to write it, the beeper is silent.
class PcSpeakerBeeper final : public Beeper {
public:
    // An empty device picks /dev/input/by-path/*-pcspkr-event-spkr, else the
    // first event device that reports SND_TONE.
    explicit PcSpeakerBeeper(const QString& device = {});
    ~PcSpeakerBeeper() override;
    PcSpeakerBeeper(const PcSpeakerBeeper&) = delete;
    PcSpeakerBeeper& operator=(const PcSpeakerBeeper&) = delete;

    bool present() const { return fd_ >= 0; }
    void tone(double hz, int ms) override;
    void off() override;

private:
    void send(int hz);
    int fd_ = -1;
    // The device sounds a tone until told otherwise: this ends it on time.
    QTimer end_;
};

// Test backend: records every tone and every off, in order.
class RecordingBeeper final : public Beeper {
public:
    void tone(double hz, int ms) override
    {
        tones.emplace_back(hz, ms);
        events.emplace_back(hz, ms);
    }
    void off() override
    {
        ++offs;
        events.emplace_back(0.0, 0);
    }

    std::vector<std::pair<double, int>> tones;
    int offs = 0;
    // Tones and offs as they came; an off is {0, 0}.
    std::vector<std::pair<double, int>> events;
};
