/*
 * Sounds tones by writing EV_SND events to a Linux input device. The constructor picks the device
 * once and keeps its descriptor until destruction; if none is found, fd_ stays -1 and sending does
 * nothing. tone() writes the frequency and starts a timer whose timeout writes 0, so a tone ends
 * by itself only while a Qt event loop runs.
 */
#include "platform/beeper.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool has_tone(int fd)
{
    unsigned long ev = 0;
    unsigned long snd = 0;
    // A successful EVIOCGBIT returns a byte count, so only a negative result is a failure.
    if (ioctl(fd, EVIOCGBIT(0, sizeof ev), &ev) < 0 || !(ev & (1UL << EV_SND))) return false;
    if (ioctl(fd, EVIOCGBIT(EV_SND, sizeof snd), &snd) < 0) return false;
    return (snd & (1UL << SND_TONE)) != 0;
}

int open_speaker(const QString& device)
{
    QStringList candidates;
    if (!device.isEmpty()) {
        candidates << device;
    } else {
        const QDir by_path(QStringLiteral("/dev/input/by-path"));
        // QDir lists device nodes only under QDir::System, as they are not regular files.
        for (const QString& n : by_path.entryList({QStringLiteral("*-pcspkr-event-spkr")}, QDir::System))
            candidates << by_path.filePath(n);
        const QDir input(QStringLiteral("/dev/input"));
        for (const QString& n : input.entryList({QStringLiteral("event*")}, QDir::System, QDir::Name))
            candidates << input.filePath(n);
    }
    for (const QString& c : candidates) {
        const int fd = ::open(QFile::encodeName(c).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) continue;
        if (has_tone(fd)) return fd;
        ::close(fd);
    }
    return -1;
}

}  // namespace

PcSpeakerBeeper::PcSpeakerBeeper(const QString& device) : fd_(open_speaker(device))
{
    end_.setSingleShot(true);
    end_.setTimerType(Qt::PreciseTimer);  // never before the tone's time
    QObject::connect(&end_, &QTimer::timeout, &end_, [this] { send(0); });
}

PcSpeakerBeeper::~PcSpeakerBeeper()
{
    if (fd_ >= 0) {
        send(0);
        ::close(fd_);
    }
}

void PcSpeakerBeeper::send(int hz)
{
    if (fd_ < 0) return;
    input_event ev{};
    ev.type = EV_SND;
    ev.code = SND_TONE;
    ev.value = hz;
    // A lost tone is no reason to stop the program: the result is ignored.
    [[maybe_unused]] auto n = ::write(fd_, &ev, sizeof ev);
}

void PcSpeakerBeeper::tone(double hz, int ms)
{
    if (fd_ < 0) return;
    // 440.6 is sent as 441; zero or a negative frequency is sent as 0, which is silence.
    send(hz > 0 ? static_cast<int>(std::lround(hz)) : 0);
    // Restarting the timer drops the previous tone's deadline, which would otherwise cut this tone
    // short.
    end_.start(std::max(0, ms));
}

void PcSpeakerBeeper::off()
{
    end_.stop();
    send(0);
}
