#pragma once
// The PC speaker. tone() sounds for ms milliseconds and keeps the windows
// alive meanwhile (it waits like the other pauses, platform/wait.h).
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void tone(double hz, int ms) = 0;
    virtual void off() = 0;
};

// The Linux PC-speaker input device (EV_SND / SND_TONE). Without one, or
// without the right to write it, the beeper is silent and still waits.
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
};

// Test backend: records every tone; waits only when asked to.
class RecordingBeeper final : public Beeper {
public:
    explicit RecordingBeeper(bool wait = false) : wait_(wait) {}
    void tone(double hz, int ms) override;
    void off() override { ++offs; }

    std::vector<std::pair<double, int>> tones;
    int offs = 0;

private:
    bool wait_;
};
