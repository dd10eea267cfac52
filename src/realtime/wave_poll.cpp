#include "realtime/wave_poll.h"

#include "link/endpoint.h"
#include "link/register_map.h"
#include "platform/app_state.h"
#include "platform/dialogs.h"

#include <vector>

namespace realtime {

namespace {
constexpr const meter::RegisterBlock& kWaves = meter::blocks::wave_block;
constexpr int kSamples = kWaves.size;
constexpr int kPerRead = 120;  // five reads a channel; the fifth reads past it
}

bool poll_waves(meter::LinkEndpoint& ep, std::uint8_t station, const WavePollHost& host)
{
    const QString title = QStringLiteral("召测波形曲线:");
    auto say = [&](const QString& t) {
        if (host.status) host.status(t);
        if (!host.patrol && host.busy_text) host.busy_text(t);
    };
    if (host.set_task_title) host.set_task_title(title);
    say(title + QStringLiteral("请等待!"));

    // The failure exit: the status keeps its "请等待!", the dialog its
    // button for the user, and nothing is redrawn.
    auto stopped = [&](const QString& why) {
        if (!host.patrol && host.busy_stopped) host.busy_stopped(why);
        return false;
    };
    try {
        for (int ch = 0; ch < kWaves.members; ++ch) {
            for (int k = 0; k < 5; ++k) {
                meter::ReadResult r;
                for (;;) {
                    r = ep.TX(station, kWaves.address(ch, kPerRead * k), kWaves.tp, kPerRead);
                    ep.link().reset_failures();
                    if (r.ok && r.size() >= kPerRead)
                        break;
                    if (dialogs().message(QStringLiteral("召测波形曲线，失败！"), Buttons::RetryCancel,
                                          Icon::None, QStringLiteral("提示"))
                        != Answer::Retry)
                        return stopped(QString());
                }
                const int first = kPerRead * k;
                std::vector<float> samples;
                for (int j = 0; j < kPerRead && first + j < kSamples; ++j)
                    samples.push_back(static_cast<float>(r.values[static_cast<std::size_t>(j)]));
                if (host.set_samples) host.set_samples(ch, first, samples);
            }
        }
    } catch (const meter::LinkError& e) {
        stopped(e.text());
        dialogs().message(e.text());
        return false;
    }
    if (host.redraw) host.redraw();
    const QString done = title + QStringLiteral("成功!");
    if (host.status) host.status(done);
    if (!host.patrol && host.busy_finish) host.busy_finish(done);
    return true;
}

}  // namespace realtime
